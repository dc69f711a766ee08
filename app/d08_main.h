#pragma once

#include "app/d08_objects.h"
#include "app/operator.h"
#include "app/update_driver.h"

#include <QString>
#include <array>
#include <optional>

// The main window's state and handlers without any widgets: it holds the
// window's objects, keeps what its controls would show, and answers the update
// logic's calls. Messages and notices appear in standard dialogs, or on
// standard error when there is no display. The visible main window takes its
// place with the same handlers and objects.
class TFormD08Main : public D08MainObjects, public UpdateOperator {
public:
    TFormD08Main();

    // Handlers.
    void FormCreate();          // right after construction
    void FormShow();            // the connect step
    void AdvGlowButton1Click(); // the update run
    void AdvGlowButton2Click(); // "Konec": ends the program's event loop
    void AdvGlowButton5Click(); // the service-mode question

    // What the Yes answer to the service-mode question does.
    void EnterServiceMode();

    // Interactive mode: there is no window to show, so this runs the show
    // handler and lets the event loop end at once.
    void show();

    UpdateDriver &driver() { return m_driver; }

    // What the controls hold.
    void setInputText(Input field, const QString &text);
    std::optional<Input> focusedInput() const { return m_focus; }
    int progressMaximum() const { return m_progressMaximum; }
    int progressPosition() const { return m_progressPosition; }
    bool indicatorActive() const { return m_indicatorActive; }
    bool buttonEnabled(Button button) const { return m_buttonEnabled[index(button)]; }
    TColor buttonCaptionColor(Button button) const { return m_captionColor[index(button)]; }
    QString statusText() const { return m_statusText; }
    // The heading's first line; "Servisní režim !!!" in service mode.
    QString headingText() const { return m_headingText; }

    // UpdateOperator.
    QString inputText(Input field) const override;
    void focusInput(Input field) override;
    void setProgressMaximum(int maximum) override;
    void setProgressPosition(int position) override;
    void setIndicatorActive(bool active) override;
    void setButtonEnabled(Button button, bool enabled) override;
    void setButtonCaptionColor(Button button, TColor color) override;
    void setStatusText(const QString &text) override;
    void showNotice(int kind, const QStringList &lines) override;
    void showPlainMessage(const QString &text) override;
    void processEvents() override;

protected:
    // Asks a yes/no question; true for yes. Without a display the question
    // goes to standard error and the answer is no.
    virtual bool askYesNo(const QString &text);

private:
    static std::size_t index(Button button) { return button == Button::Run ? 0 : 1; }

    UpdateDriver m_driver;
    QString m_cisSluz = QStringLiteral("801");
    QString m_cena = QStringLiteral("50");
    std::optional<Input> m_focus;
    int m_progressMaximum = 100;
    int m_progressPosition = 0;
    bool m_indicatorActive = false;
    std::array<bool, 2> m_buttonEnabled{true, true};
    std::array<TColor, 2> m_captionColor{clBlack, clBlack};
    QString m_statusText;
    QString m_headingText;
};
