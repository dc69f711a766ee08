/*
 * Tests the message-dialog functions from start to finish. Each modal case first arms
 * whenDialogOpens, then calls AskDialog, AskDialogAt or ShowPlainMessage, which blocks inside the
 * dialog until the queued callback finds the active modal TMessageForm and answers it by key,
 * click or close box. Other cases build a form with CreateMessageDialog and inspect its buttons,
 * captions, icon, layout and clipboard text without showing it. Some cases change process-wide
 * state: the application title, the help handler, the headless flag and the message font. Each
 * such case sets that state back before it returns, so later cases start from the defaults.
 */
#include "ui/controls/messagedialogs.h"
#include "ui/controls/messageform.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The question text is shared by the clipboard case and the button-role case; its exact characters
// reappear in the expected clipboard dump.
const QString kServiceQuestion =
    QStringLiteral("Přejete si aplikaci Velmora DA Ruvaruvi 2022 přepnout do servisního režimu?");

// Runs `answer` on the dialog once it is up, while the caller waits in it.
void whenDialogOpens(std::function<void(TMessageForm *)> answer)
{
    // A zero-delay singleShot only queues the callback, so it runs once the caller has entered the
    // dialog's modal loop. Arming it after AskDialog would be too late, because AskDialog does not
    // return until the dialog is answered.
    QTimer::singleShot(0, [answer] {
        // qWaitFor spins the event loop until a modal widget is active. An ASSERT here returns
        // from this lambda only, not from the enclosing test.
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }));
        // qobject_cast yields null when the active modal window is some other kind of widget, and
        // the next assertion catches that.
        auto *form = qobject_cast<TMessageForm *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        // Waiting until the window is exposed lets focus settle before any key or click is sent.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
        answer(form);
    });
}

void pressKey(TMessageForm *form, int key, Qt::KeyboardModifiers mods = {})
{
    // Keys go to the focused widget, or to the form when nothing has focus, so default-button and
    // accelerator handling see them as a real keypress.
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : form;
    QTest::keyClick(target, Qt::Key(key), mods);
}

// Each row pairs a dialog with one way of answering it and the expected modal result. The table
// shows the rules: Escape takes the cancel role (OK when alone, No for Yes/No, Cancel for
// OK/Cancel). The close box gives mrCancel whatever the buttons are. Enter takes the default
// button, or the first button when none is default, as with Abort/Ignore.
TEST(MessageDialogs, AnswersByKeyAndCloseBox)
{
    struct Case {
        const char *name;
        DialogKind kind;
        DialogButtons buttons;
        std::function<void(TMessageForm *)> answer;
        int result;
    };
    auto enter = [](TMessageForm *f) { pressKey(f, Qt::Key_Return); };
    auto escape = [](TMessageForm *f) { pressKey(f, Qt::Key_Escape); };
    auto closeBox = [](TMessageForm *f) { f->close(); };
    const Case cases[] = {
        {"notice, Enter", dkCustom, dbOK, enter, mrOk},
        {"notice, Escape", dkCustom, dbOK, escape, mrOk},
        {"notice, close box", dkCustom, dbOK, closeBox, mrCancel},
        {"question, Enter takes Yes", dkWarning, dbYes | dbNo, enter, mrYes},
        {"question, Escape takes No", dkWarning, dbYes | dbNo, escape, mrNo},
        {"question, close box", dkWarning, dbYes | dbNo, closeBox, mrCancel},
        {"question, Alt+N", dkWarning, dbYes | dbNo,
         [](TMessageForm *f) { pressKey(f, Qt::Key_N, Qt::AltModifier); }, mrNo},
        {"question, No clicked", dkWarning, dbYes | dbNo,
         [](TMessageForm *f) { f->button(dbNo)->click(); }, mrNo},
        {"OK and Cancel, Escape takes Cancel", dkConfirmation, dbOK | dbCancel, escape, mrCancel},
        {"Retry and Ignore, Enter takes Retry", dkError, dbRetry | dbIgnore, enter, mrRetry},
        {"No default button: Enter takes the first", dkInformation, dbAbort | dbIgnore, enter,
         mrAbort},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        whenDialogOpens(c.answer);
        // The final 0 is the help context. The next check confirms that no modal window is left
        // once the answer has closed the dialog.
        EXPECT_EQ(AskDialog(QStringLiteral("Text"), c.kind, c.buttons, 0), c.result);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST(MessageDialogs, PlainMessageReturnsOnEnterAndEscape)
{
    // ShowPlainMessage returns nothing, so seen is what proves the callback ran for each of the
    // two keys.
    for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
        bool seen = false;
        whenDialogOpens([&](TMessageForm *f) {
            seen = true;
            EXPECT_EQ(f->Kind(), dkCustom);
            EXPECT_EQ(f->windowTitle(), ApplicationTitle());
            // A plain message is dkCustom, so it has no icon label and takes the application title
            // as its caption.
            EXPECT_EQ(f->imageLabel(), nullptr);
            pressKey(f, key);
        });
        ShowPlainMessage(QStringLiteral("AliasName = KVT2"));
        EXPECT_TRUE(seen);
    }
}

TEST(MessageDialogs, ButtonsInOrderWithNamesCaptionsResultsAndFlags)
{
    // Every flag is set so the form lays out the whole row. The rows give the expected
    // left-to-right order, and lastX checks that each button sits right of the one before it.
    DialogButtons all;
    for (DialogButton b : kAllDialogButtons)
        all |= b;
    std::unique_ptr<TMessageForm> form(CreateMessageDialog(QStringLiteral("x"), dkWarning, all));
    struct Row {
        DialogButton button;
        const char *name;
        const char *caption;
        int result;
    } rows[] = {
        {dbYes, "Yes", "&Yes", 6},
        {dbNo, "No", "&No", 7},
        {dbOK, "OK", "OK", 1},
        {dbCancel, "Cancel", "Cancel", 2},
        {dbAbort, "Abort", "&Abort", 3},
        {dbRetry, "Retry", "&Retry", 4},
        {dbIgnore, "Ignore", "&Ignore", 5},
        {dbAll, "All", "&All", 8},
        {dbNoToAll, "NoToAll", "N&o to All", 9},
        {dbYesToAll, "YesToAll", "Yes to &All", 10},
        {dbHelp, "Help", "&Help", 0},
    };
    int lastX = -1;
    for (const Row &r : rows) {
        QPushButton *b = form->button(r.button);
        ASSERT_NE(b, nullptr) << r.name;
        EXPECT_EQ(b->objectName(), QString::fromLatin1(r.name));
        EXPECT_EQ(b->text(), QString::fromLatin1(r.caption));
        // DialogButtonResult maps a flag to its modal result, for example dbYes to 6 and dbHelp to
        // 0.
        EXPECT_EQ(DialogButtonResult(r.button), r.result) << r.name;
        EXPECT_GT(b->x(), lastX) << r.name;
        lastX = b->x();
    }
    // With every button present, OK is the default and Cancel the cancel button. In the Yes/No
    // question below, those roles pass to Yes and No.
    EXPECT_EQ(form->defaultButton(), form->button(dbOK));
    EXPECT_TRUE(form->button(dbOK)->isDefault());
    EXPECT_EQ(form->cancelButton(), form->button(dbCancel));

    std::unique_ptr<TMessageForm> question(
        CreateMessageDialog(kServiceQuestion, dkWarning, dbYes | dbNo));
    EXPECT_EQ(question->defaultButton(), question->button(dbYes));
    EXPECT_EQ(question->cancelButton(), question->button(dbNo));
    EXPECT_EQ(question->button(dbOK), nullptr);
}

TEST(MessageDialogs, CaptionsAndIconsByKind)
{
    struct Case {
        DialogKind kind;
        QString caption;
        bool icon;
    } cases[] = {
        {dkWarning, QStringLiteral("Warning"), true},
        {dkError, QStringLiteral("Error"), true},
        {dkInformation, QStringLiteral("Information"), true},
        {dkConfirmation, QStringLiteral("Confirm"), true},
        {dkCustom, ApplicationTitle(), false},
    };
    // Only dkCustom has no icon and uses the application title. Every other kind gets a fixed
    // caption word and a 32x32 label named Image holding a non-null pixmap.
    for (const Case &c : cases) {
        std::unique_ptr<TMessageForm> form(CreateMessageDialog(QStringLiteral("t"), c.kind, dbOK));
        EXPECT_EQ(form->windowTitle(), c.caption);
        ASSERT_EQ(form->imageLabel() != nullptr, c.icon) << c.caption.toStdString();
        if (c.icon) {
            EXPECT_EQ(form->imageLabel()->objectName(), QStringLiteral("Image"));
            EXPECT_EQ(form->imageLabel()->size(), QSize(32, 32));
            EXPECT_FALSE(form->imageLabel()->pixmap().isNull());
        }
        EXPECT_EQ(form->messageLabel()->objectName(), QStringLiteral("Message"));
    }
}

TEST(MessageDialogs, ApplicationTitleComesFromTheExecutable)
{
    // The test binary is controls_tests: cut at no dot, first letter kept.
    EXPECT_EQ(ApplicationTitle(), QStringLiteral("controls_tests"));
    // An explicit title replaces the derived one. The empty string set afterwards restores the
    // state the other cases expect.
    SetApplicationTitle(QStringLiteral("Velmora"));
    EXPECT_EQ(ApplicationTitle(), QStringLiteral("Velmora"));
    SetApplicationTitle(QString());
}

TEST(MessageDialogs, LayoutFollowsTheDialogFont)
{
    std::unique_ptr<TMessageForm> form(CreateMessageDialog(QString(), dkWarning, dbYes | dbNo));
    const QFontMetrics fm(form->font());
    // u is the average letter width over the 52 letters and v is the font height. mulDiv scales
    // dialog units with rounding. Example: with u=6 and v=13, a button is lround(14*13/8)=23
    // pixels tall and at least lround(50*6/4)=75 wide, and Yes and No are 6 pixels apart.
    const int u = fm.horizontalAdvance(
                      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                  52;
    const int v = fm.height();
    auto mulDiv = [](int a, int b, int c) { return int(std::lround(double(a) * b / c)); };
    QPushButton *yes = form->button(dbYes);
    QPushButton *no = form->button(dbNo);
    EXPECT_EQ(yes->height(), mulDiv(14, v, 8));
    EXPECT_GE(yes->width(), mulDiv(50, u, 4));
    EXPECT_EQ(no->x() - yes->x(), yes->width() + mulDiv(4, u, 4));
    // An empty text still leaves the 32-pixel icon row above the buttons.
    EXPECT_EQ(yes->y(), 32 + mulDiv(8, v, 8) + mulDiv(10, v, 8));
    // The icon sits one 8-unit margin in from the top-left corner. The form's height adds the same
    // margin below the buttons.
    EXPECT_EQ(form->imageLabel()->pos(), QPoint(mulDiv(8, u, 4), mulDiv(8, v, 8)));
    EXPECT_EQ(form->height(), yes->y() + yes->height() + mulDiv(8, v, 8));
    // The buttons are centred.
    EXPECT_NEAR(yes->x() - 0, form->width() - (no->x() + no->width()), 1);
}

TEST(MessageDialogs, CaptionWidthsAreMeasuredOncePerButtonKind)
{
    // The first form measures its captions in the normal font. The second is built after the font
    // is shrunk to 4 pixels, yet its Yes to All button must still be at least as wide as the
    // normal caption plus 8.
    const QFont normal = QApplication::font("QMessageBoxLabel");
    std::unique_ptr<TMessageForm> first(
        CreateMessageDialog(QStringLiteral("a"), dkCustom, dbYesToAll | dbNoToAll));
    const int captionWidth =
        QFontMetrics(first->font()).horizontalAdvance(QStringLiteral("Yes to All")) + 8;

    // With a tiny font the remembered width still holds the buttons open.
    QFont tiny = normal;
    tiny.setPixelSize(4);
    QApplication::setFont(tiny, "QMessageBoxLabel");
    std::unique_ptr<TMessageForm> second(
        CreateMessageDialog(QStringLiteral("a"), dkCustom, dbYesToAll | dbNoToAll));
    // The normal font is restored before any assertion runs, so a failure here cannot leave the
    // tiny font in place for later cases.
    QApplication::setFont(normal, "QMessageBoxLabel");
    ASSERT_EQ(second->font().pixelSize(), 4);
    EXPECT_GE(second->button(dbYesToAll)->width(), captionWidth);
}

TEST(MessageDialogs, LongTextWrapsAtHalfTheScreen)
{
    // Sixty repeated words are far wider than half the primary screen, so the text must wrap. The
    // label's width ends within 60 pixels under that limit, and its height exceeds two lines.
    const int half = QGuiApplication::primaryScreen()->geometry().width() / 2;
    QString text;
    for (int i = 0; i < 60; ++i)
        text += QStringLiteral("slovo ");
    std::unique_ptr<TMessageForm> form(CreateMessageDialog(text, dkCustom, dbOK));
    const QLabel *label = form->messageLabel();
    EXPECT_LE(label->width(), half);
    EXPECT_GT(label->width(), half - 60);
    EXPECT_GT(label->height(), 2 * QFontMetrics(form->font()).height());
    // The label follows the icon when there is one.
    std::unique_ptr<TMessageForm> warn(CreateMessageDialog(text, dkWarning, dbOK));
    // When an icon is present, the message label starts to the right of the 32-pixel icon.
    EXPECT_GT(warn->messageLabel()->x(), warn->imageLabel()->x() + 32);
}

TEST(MessageDialogs, AliasDiagnosticLinesBreakOnce)
{
    // Each \n\r pair becomes one line break, so the label shows exactly three lines of one font
    // height each. Message() keeps the raw text.
    const QString text = QStringLiteral("AliasName = KVT2\n\rUser name = SYSDBA\n\rPassword = m");
    std::unique_ptr<TMessageForm> form(CreateMessageDialog(text, dkCustom, dbOK));
    EXPECT_EQ(form->messageLabel()->text(),
              QStringLiteral("AliasName = KVT2\nUser name = SYSDBA\nPassword = m"));
    EXPECT_EQ(form->messageLabel()->height(), 3 * QFontMetrics(form->font()).height());
    EXPECT_EQ(form->Message(), text); // as given, for the clipboard
}

TEST(MessageDialogs, CtrlCCopiesTheDialogText)
{
    // Clearing first ensures that the text checked afterwards came from the Ctrl+C.
    QGuiApplication::clipboard()->clear();
    whenDialogOpens([](TMessageForm *f) {
        pressKey(f, Qt::Key_C, Qt::ControlModifier);
        EXPECT_TRUE(f->isVisible()); // copying does not close it
        pressKey(f, Qt::Key_Escape);
    });
    EXPECT_EQ(AskDialog(kServiceQuestion, dkWarning, dbYes | dbNo), mrNo);
    // The expected dump has four blocks, each framed by 27 dashes with CRLF line ends: the
    // caption, the text, and the button captions without ampersands, each caption preceded by
    // three spaces.
    const QString dashes(27, QLatin1Char('-'));
    const QString expected = dashes + "\r\nWarning\r\n" + dashes + "\r\n" + kServiceQuestion +
                             "\r\n" + dashes + "\r\n   Yes   No\r\n" + dashes + "\r\n";
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);

    // Buttons are dumped in the dialog's fixed order, not the order in which the flags were
    // combined.
    std::unique_ptr<TMessageForm> form(
        CreateMessageDialog(QStringLiteral("a"), dkInformation, dbNoToAll | dbYesToAll | dbOK));
    EXPECT_TRUE(
        form->clipboardText().contains(QStringLiteral("\r\n   OK   No to All   Yes to All\r\n")));
}

TEST(MessageDialogs, PlacedAtTheGivenEdges)
{
    whenDialogOpens([](TMessageForm *f) {
        EXPECT_EQ(f->pos().x(), 40);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        EXPECT_NEAR(f->pos().y(), screen.height() / 2 - f->height() / 2, 1);
        EXPECT_EQ(f->HelpContext(), 12);
        EXPECT_EQ(f->HelpFile(), QStringLiteral("help.txt"));
        f->button(dbOK)->click();
    });
    // The arguments are help context 12, x 40, y -1 and the help file. The callback finds x at 40
    // and y centred on the primary screen, so -1 leaves that axis centred.
    EXPECT_EQ(AskDialogAt(QStringLiteral("t"), dkInformation, dbOK, 12, 40, -1,
                          QStringLiteral("help.txt")),
              mrOk);
}

TEST(MessageDialogs, HelpButtonCallsTheHandlerAndStaysOpen)
{
    int context = -1;
    // The help button calls this handler with the dialog's help context, 77 here, and leaves the
    // dialog open. The handler is cleared at the end so that no later case calls into this test's
    // captured variable.
    SetDialogHelpHandler([&](int c, const QString &) { context = c; });
    whenDialogOpens([&](TMessageForm *f) {
        f->button(dbHelp)->click();
        EXPECT_TRUE(f->isVisible());
        f->button(dbOK)->click();
    });
    EXPECT_EQ(AskDialog(QStringLiteral("t"), dkInformation, dbOK | dbHelp, 77), mrOk);
    EXPECT_EQ(context, 77);
    SetDialogHelpHandler(nullptr);
}

TEST(MessageDialogs, HeadlessDialogsAnswerAtOnceOnStandardError)
{
    EXPECT_FALSE(HeadlessDialogs());
    // With headless dialogs on, AskDialog returns at once with the default choice. It writes
    // "Kind: text" to standard error and, as the cases show, adds a line naming the answer for
    // every row except the lone OK.
    SetHeadlessDialogs(true);
    struct Case {
        DialogKind kind;
        DialogButtons buttons;
        int result;
        const char *expected;
    } cases[] = {
        {dkWarning, dbYes | dbNo, mrYes,
         "Warning: Q?\nWarning: answered Yes without an operator\n"},
        {dkError, dbAbort | dbRetry | dbIgnore, mrRetry,
         "Error: Q?\nError: answered Retry without an operator\n"},
        {dkConfirmation, dbNo | dbCancel, mrNo,
         "Confirm: Q?\nConfirm: answered No without an operator\n"},
        {dkInformation, dbOK, mrOk, "Information: Q?\n"},
    };
    for (const Case &c : cases) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(AskDialog(QStringLiteral("Q?"), c.kind, c.buttons), c.result);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.expected);
    }
    ::testing::internal::CaptureStderr();
    // A plain message is prefixed with the application title, and each \n\r is folded to one
    // newline.
    ShowPlainMessage(QStringLiteral("AliasName = kvt\n\rUser name = "));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              ApplicationTitle().toStdString() + ": AliasName = kvt\nUser name = \n");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    SetHeadlessDialogs(false);
}

TEST(MessageDialogs, DefaultResults)
{
    // The priorities seen here: OK beats Yes, Yes beats No, Retry beats Ignore, and Help is never
    // chosen. No usable button gives mrNone.
    EXPECT_EQ(DefaultDialogResult(dbOK), mrOk);
    EXPECT_EQ(DefaultDialogResult(dbYes | dbNo | dbOK), mrOk);
    EXPECT_EQ(DefaultDialogResult(dbNo | dbYes), mrYes);
    EXPECT_EQ(DefaultDialogResult(dbIgnore | dbRetry), mrRetry);
    EXPECT_EQ(DefaultDialogResult(dbHelp | dbIgnore), mrIgnore);
    EXPECT_EQ(DefaultDialogResult(dbHelp), mrNone);
    EXPECT_EQ(DefaultDialogResult({}), mrNone);
}

} // namespace
