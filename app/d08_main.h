#pragma once

#include "app/d08_objects.h"
#include "app/operator.h"
#include "app/settings.h"
#include "app/update_driver.h"

#include <QWidget>
#include <optional>

class QLineEdit;
class TAdvCircularProgress;
class TAdvGlowButton;
class TAdvProgress;
class TAdvReflectionLabel;
class TLabel;
class TShape;

// The program's only window: the parameters of the update, the connection
// status, the progress of a run, the run, "Konec" and service-mode buttons,
// and the objects the update logic works with. It implements the operator
// interface with its real controls and dialogs.
class TFormD08Main : public QWidget, public D08MainObjects, public UpdateOperator {
    Q_OBJECT

public:
    // Lays out the controls and runs FormCreate with the settings read at
    // start-up (without them, FormCreate reads the DIZ.ini beside the
    // program). mode: how the update logic meets its operator; unattended it
    // talks to the window through UnattendedOperator.
    explicit TFormD08Main(QWidget *parent = nullptr,
                          std::optional<DizSettings> settings = std::nullopt,
                          RunMode mode = RunMode::Window);
    ~TFormD08Main() override;

    // Controls, in the order of the window's design (the rectangle first, so
    // that it lies behind the labels and fields drawn over it).
    TShape *Shape1;
    TAdvReflectionLabel *AdvReflectionLabel1; // the heading
    TLabel *Label1;
    TLabel *Label10; // connection status
    TLabel *Label11;
    TLabel *Label14;
    QLineEdit *EditCisSluz; // fee service number
    TLabel *Label15;
    TLabel *Label13;
    QLineEdit *EditCena; // fee price in Kč
    TLabel *Label17;
    TAdvCircularProgress *AdvCircularProgress1;
    TAdvGlowButton *AdvGlowButton1; // "Spusť aktualizaci", the run button
    TAdvProgress *AdvProgress1;     // step progress of a run
    TAdvGlowButton *AdvGlowButton2; // "Konec"
    TAdvGlowButton *AdvGlowButton5; // "Servisní režim"

    // Handlers.
    void FormCreate();          // creation: service flag, run caption, DIZ.ini
    void FormShow();            // being shown: the connect step, "Konec" focused
    void AdvGlowButton1Click(); // the update run
    void AdvGlowButton2Click(); // "Konec": closes the window
    void AdvGlowButton5Click(); // the service-mode question

    UpdateDriver &driver() { return m_driver; }

    // True while the update run is going on.
    bool runInProgress() const { return m_running; }
    // True once the window was asked to close during a run; it closes when
    // the run has returned.
    bool closeRequested() const { return m_closeRequested; }

    // UpdateOperator.
    QString inputText(Input field) const override;
    void focusInput(Input field) override;
    void setProgressMaximum(int maximum) override;
    void setProgressPosition(int position) override;
    void setIndicatorActive(bool active) override;
    void setButtonEnabled(Button button, bool enabled) override;
    void setButtonCaptionColor(Button button, TColor color) override;
    void setStatusText(const QString &text) override;
    void setStatusHint(const QString &hint) override;
    void showNotice(NoticeKind kind, const QStringList &lines) override;
    void showPlainMessage(const QString &text) override;
    void processEvents() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    TAdvGlowButton *button(Button which) const;

    UpdateDriver m_driver;
    bool m_running = false;
    bool m_closeRequested = false;
};
