/*
 * Lets the window tests look at and steer the main form. StateOf takes a snapshot of the form's
 * progress bar, indicator, buttons, mapping and focus. DialogScript watches the whole application
 * for notice and message dialogs being shown. It records each one with the form's state, runs the
 * next queued step after that step's delay, and closes any dialog still visible three seconds
 * later as a failure. WindowTest sets up a demo site, the engine config variable, the executable
 * folder, the regional formats and a fixed clock. createWindow must run before showWindow, lastRun
 * or any use of form.
 */
#include "tests/app/window_fixture.h"

#include "app/d08_info.h"
#include "platform/appdir.h"
#include "platform/regional.h"
#include "ui/controls/advprogress.h"
#include "ui/controls/circularprogress.h"
#include "ui/controls/glowbutton.h"
#include "ui/controls/messageform.h"
#include "ui/html/dbhtmlabel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace apptest {

WindowState StateOf(TFormD08Main &form)
{
    WindowState s;
    s.progressPosition = form.AdvProgress1->Position();
    s.progressMaximum = form.AdvProgress1->Max();
    s.indicatorVisible = !form.AdvCircularProgress1->isHidden();
    s.indicatorTurning = form.AdvCircularProgress1->isTimerActive();
    s.indicatorHead = form.AdvCircularProgress1->head();
    s.runEnabled = form.AdvGlowButton1->isEnabled();
    s.closeEnabled = form.AdvGlowButton2->isEnabled();
    s.runCaption = form.AdvGlowButton1->FontColor();
    s.closeCaption = form.AdvGlowButton2->FontColor();
    // Needs a native window handle as well: a form that was never shown has none, so onScreen is
    // false.
    s.onScreen = form.windowHandle() && form.windowHandle()->isVisible();
    // Empty when no child holds focus, so tests can compare against an empty name.
    s.focus = form.focusWidget() ? form.focusWidget()->objectName() : QString();
    return s;
}

DialogScript::DialogScript(TFormD08Main *form) : m_form(form)
{
    // Installed on the application object, the filter sees events for every object, so dialogs
    // created anywhere in the program reach eventFilter; the destructor removes it because the
    // filter keeps this.
    qApp->installEventFilter(this);
}

DialogScript::~DialogScript()
{
    qApp->removeEventFilter(this);
}

DialogScript &DialogScript::then(Step step, int delayMs)
{
    // Steps are taken first-in-first-out by opened, one for each dialog shown, so the order of
    // then calls must match the order the program opens dialogs.
    m_steps.append({std::move(step), delayMs, false});
    return *this;
}

DialogScript &DialogScript::thenExpectItClosesByItself()
{
    // No callable: opened only arms the fail-safe, and the record stays unacted so its Hide sets
    // closedByItself.
    m_steps.append({{}, 0, true});
    return *this;
}

DialogScript::Step DialogScript::clickOk()
{
    return [](QWidget *dialog) {
        auto *info = qobject_cast<TFormD08Info *>(dialog);
        // ASSERT_NE inside a void lambda leaves only the lambda, so a wrong dialog type records a
        // fatal failure and skips the click.
        ASSERT_NE(info, nullptr) << "not a notice";
        ClickMiddle(info->AdvGlowButton2);
    };
}

DialogScript::Step DialogScript::pressCloseBox()
{
    return [](QWidget *dialog) {
        // Sent synchronously to the QWindow, the way a window system's close request arrives,
        // rather than calling close() on the widget.
        QCloseEvent close;
        QCoreApplication::sendEvent(dialog->windowHandle(), &close);
    };
}

DialogScript::Step DialogScript::click(DialogButton b)
{
    return [b](QWidget *dialog) {
        auto *message = qobject_cast<TMessageForm *>(dialog);
        ASSERT_NE(message, nullptr) << "not a message dialog";
        ASSERT_NE(message->button(b), nullptr);
        ClickMiddle(message->button(b));
    };
}

bool DialogScript::eventFilter(QObject *watched, QEvent *event)
{
    // Show reaches every widget; only the two dialog types are recorded, and each new Show of one
    // makes a fresh record.
    if (event->type() == QEvent::Show &&
        (qobject_cast<TFormD08Info *>(watched) || qobject_cast<TMessageForm *>(watched)))
        opened(static_cast<QWidget *>(watched));
    if (event->type() == QEvent::Hide && m_open.contains(watched)) {
        // take removes the entry, so a second Hide of the same dialog cannot set the flag again.
        const int index = m_open.take(watched);
        // Closed before its step could act: it closed by itself.
        if (!m_acted.contains(index))
            shown[index].closedByItself = true;
    }
    // Never consumes an event; every event still reaches its target.
    return false;
}

void DialogScript::opened(QWidget *dialog)
{
    ShownDialog record;
    if (auto *info = qobject_cast<TFormD08Info *>(dialog)) {
        record.notice = true;
        record.lines = info->DBHTMLabel1->HTMLText().lines();
    } else if (auto *message = qobject_cast<TMessageForm *>(dialog)) {
        record.text = message->Message();
        record.kind = message->Kind();
    }
    // m_form is a QPointer, so the snapshot is skipped when no form was given or it has been
    // destroyed.
    if (m_form)
        record.atOpen = StateOf(*m_form);
    // The record's position in shown, used as the key in m_open and m_acted.
    const int index = int(shown.size());
    shown.append(record);
    m_open.insert(dialog, index);

    // guard turns null if the dialog is deleted, so the delayed lambdas below never touch a freed
    // widget.
    QPointer<QWidget> guard(dialog);
    // Whatever happens, no dialog is left open for long.
    auto failSafe = [guard](const char *why) {
        // The timer's context is the dialog, so the timer is dropped if the dialog is destroyed
        // first.
        QTimer::singleShot(3000, guard, [guard, why] {
            if (guard && guard->isVisible()) {
                ADD_FAILURE() << why;
                QCloseEvent close;
                QCoreApplication::sendEvent(guard->windowHandle(), &close);
            }
        });
    };

    // With no step left, the dialog is marked acted so its Hide is not read as closing by itself,
    // and it is closed on the next event-loop turn rather than inside its own Show.
    if (m_steps.isEmpty()) {
        ADD_FAILURE() << "unexpected dialog: "
                      << (record.notice ? record.lines.join(u' ') : record.text).toStdString();
        m_acted.insert(index);
        QTimer::singleShot(0, dialog, [guard] {
            if (guard && guard->isVisible()) {
                QCloseEvent close;
                QCoreApplication::sendEvent(guard->windowHandle(), &close);
            }
        });
        return;
    }
    const Planned planned = m_steps.takeFirst();
    if (planned.expectSelfClose) {
        failSafe("the dialog did not close by itself");
        return;
    }
    // The delay counts from the Show. If the dialog is already hidden when the timer fires,
    // nothing runs, and its Hide has already marked it closedByItself.
    QTimer::singleShot(planned.delayMs, dialog, [this, index, guard, planned, failSafe] {
        if (!guard || !guard->isVisible())
            return;
        // Marked acted before the step runs, because a step can hide the dialog synchronously and
        // eventFilter must already see it as acted.
        m_acted.insert(index);
        // The snapshot is taken before the step, so atClose shows the window while the dialog is
        // still up.
        if (m_form)
            shown[index].atClose = StateOf(*m_form);
        planned.step(guard);
        failSafe("the scripted step left the dialog open");
    });
}

void WindowTest::SetUp()
{
    site = std::make_unique<drivertest::DemoSite>();
    ASSERT_TRUE(site->ok()) << site->error().toStdString();
    // Points DBENGINE_INI at the site's config until TearDown resets the guard, after the form is
    // gone.
    engineConfig = std::make_unique<drivertest::ScopedEnv>(
        "DBENGINE_INI", QFile::encodeName(site->engineConfigPath()));
    setExecutableDirOverride(site->dir());
    // Fixed date and time formats and a '.' decimal separator, so shown text does not depend on
    // the host's locale.
    regional::setCurrent({QStringLiteral("d.M.yyyy"), QStringLiteral("HH:mm:ss"), u'.'});
    SetHeadlessDialogs(false);
    // The fixed clock createWindow hands to the driver; a test may change it later.
    clock = QDateTime(QDate(2021, 12, 31), QTime(16, 0));
}

void WindowTest::TearDown()
{
    // The form is destroyed before the environment and folder overrides are undone.
    form.reset();
    // Released notices go with the next turn of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    engineConfig.reset();
    setExecutableDirOverride(QString());
    regional::resetToSystem();
}

void WindowTest::createWindow()
{
    form = std::make_unique<TFormD08Main>();
    // The lambda reads the member at each call, so a test that changes clock after createWindow is
    // seen by the driver.
    form->driver().setClock([this] { return clock; });
}

void WindowTest::showWindow()
{
    form->show();
    // An ASSERT here returns only from showWindow; the calling test keeps running unless it checks
    // HasFatalFailure.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
}

QStringList WindowTest::lastRun() const
{
    const QStringList all = site->logEntries();
    // The separator is 63 hyphens. For the log [a, sep, b, sep, c], the last run is [sep, c]; with
    // no separator, the whole log is returned.
    const qsizetype start = all.lastIndexOf(QString(63, u'-'));
    return start < 0 ? all : all.mid(start);
}

void ClickMiddle(QWidget *widget)
{
    // Widget coordinates: a 75x23 button is clicked at (37, 11).
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

void PostCloseBox(QWidget *window)
{
    // Posted, not sent: the queue owns the event, and the close happens at the next event
    // processing, after the caller returns.
    QCoreApplication::postEvent(window->windowHandle(), new QCloseEvent);
}

} // namespace apptest
