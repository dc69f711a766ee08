#pragma once

#include "app/d08_main.h"
#include "tests/driver/driver_fixture.h"
#include "ui/controls/messagedialogs.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

class TFormD08Info;
class TMessageForm;

namespace apptest {

// What the main window showed at one moment.
struct WindowState {
    int progressPosition = -1;
    int progressMaximum = -1;
    bool indicatorVisible = false;
    bool indicatorTurning = false;
    int indicatorHead = 0;
    bool runEnabled = false;
    bool closeEnabled = false;
    TColor runCaption = clNone;
    TColor closeCaption = clNone;
    bool onScreen = false; // the native window is mapped
    QString focus;         // the window's focus widget, by name
};

WindowState StateOf(TFormD08Main &form);

// One dialog as it opened: a notice (its label's lines) or a message dialog
// (its text and kind), the window's state at that moment, and whether the
// dialog had closed before the script acted on it.
struct ShownDialog {
    bool notice = false;
    QStringList lines;   // notice
    QString text;        // message dialog
    DialogKind kind{};   // message dialog
    WindowState atOpen;  // when it opened
    WindowState atClose; // when the script closed it
    bool closedByItself = false;
};

// Answers the modal dialogs the program opens, one scripted step per dialog
// in the order they appear. A dialog that finds no step is recorded as a test
// failure and closed, so that no test waits forever.
class DialogScript : public QObject {
    Q_OBJECT

public:
    using Step = std::function<void(QWidget *dialog)>;

    // The form, when given, is looked at whenever a dialog opens and closes.
    explicit DialogScript(TFormD08Main *form = nullptr);
    ~DialogScript() override;

    // Adds a step; it runs after the dialog has been open for delayMs.
    DialogScript &then(Step step, int delayMs = 0);
    // A step that expects the dialog to close by itself within a moment.
    DialogScript &thenExpectItClosesByItself();

    QList<ShownDialog> shown;
    int pending() const { return int(m_steps.size()); }

    // Steps.
    static Step clickOk();             // the notice's OK button
    static Step pressCloseBox();       // the title bar's close box
    static Step click(DialogButton b); // a message dialog's button

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Planned {
        Step step;
        int delayMs = 0;
        bool expectSelfClose = false;
    };
    void opened(QWidget *dialog);

    QPointer<TFormD08Main> m_form;
    QList<Planned> m_steps;
    QHash<QObject *, int> m_open; // open dialogs and their records
    QSet<int> m_acted;            // records whose step has run
};

// The site of a demo hotel database with the program's files, and the main
// window created on it (DIZ.ini defaults) with a fixed clock past the
// re-pricing moment. The window is shown by show() so that tests can plan
// the dialogs of the connect step first.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the window; the site's database is reachable unless changed.
    void createWindow();
    // Shows the window and waits until it is on screen and active.
    void showWindow();
    // The run log entries of the last run, from its separator on.
    QStringList lastRun() const;

    std::unique_ptr<drivertest::DemoSite> site;
    std::unique_ptr<drivertest::ScopedEnv> engineConfig;
    std::unique_ptr<TFormD08Main> form;
    QDateTime clock;
};

// Clicks a widget in its middle with the left button.
void ClickMiddle(QWidget *widget);

// The close box: the close request a window system sends, posted to the
// window's event queue.
void PostCloseBox(QWidget *window);

} // namespace apptest
