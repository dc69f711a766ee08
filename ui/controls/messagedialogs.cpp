/*
 * Supports the message dialogs. A table maps each button to its object name, caption and modal
 * result, and DefaultDialogResult picks the result Enter would give. The headless flag, the
 * application title and the help handler are process-wide settings. AskDialogAt either answers at
 * once on standard error or builds a TMessageForm, moves it and runs it modally, deleting it
 * afterwards. The other entry points all lead to AskDialogAt.
 */
#include "ui/controls/messagedialogs.h"

#include "ui/controls/messageform.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <cstdio>

namespace {

// These three are process-wide because they belong to the one program and its
// one operator, as the application object's name and style do.
bool g_headless = false;
QString g_applicationTitle;
DialogHelpHandler g_helpHandler;

// One row per button: its flag, its object name, its caption with "&" before the mnemonic letter,
// and the modal result a press returns. Help has mrNone because its press opens help instead of
// ending the dialog.
struct ButtonInfo {
    DialogButton button;
    const char *name;
    const char *caption;
    int result;
};

constexpr ButtonInfo kButtons[] = {
    {dbYes, "Yes", "&Yes", mrYes},
    {dbNo, "No", "&No", mrNo},
    {dbOK, "OK", "OK", mrOk},
    {dbCancel, "Cancel", "Cancel", mrCancel},
    {dbAbort, "Abort", "&Abort", mrAbort},
    {dbRetry, "Retry", "&Retry", mrRetry},
    {dbIgnore, "Ignore", "&Ignore", mrIgnore},
    {dbAll, "All", "&All", mrAll},
    {dbNoToAll, "NoToAll", "N&o to All", mrNoToAll},
    {dbYesToAll, "YesToAll", "Yes to &All", mrYesToAll},
    {dbHelp, "Help", "&Help", mrNone},
};

// A linear search; a value missing from the table gets the OK row, the third entry.
const ButtonInfo &info(DialogButton button)
{
    for (const ButtonInfo &i : kButtons) {
        if (i.button == button)
            return i;
    }
    return kButtons[2];
}

// Nobody can answer: say what would have been asked and what was chosen.
int answerHeadless(const QString &text, DialogKind kind, DialogButtons buttons)
{
    // Example: Yes|No gives mrYes, the result Enter would choose.
    const int result = DefaultDialogResult(buttons);
    const QString caption = kind == dkCustom ? ApplicationTitle() : DialogKindCaption(kind);
    QString out = caption + QStringLiteral(": ") + NormalisedLineBreaks(text) + QLatin1Char('\n');
    // Anything other than exactly OK, ignoring Help, counts as a question; a plain OK notice
    // prints only its text line.
    const bool question = (buttons & ~DialogButtons(dbHelp)) != DialogButtons(dbOK);
    if (question) {
        for (const ButtonInfo &i : kButtons) {
            // Reports the first button in table order whose result matches. Example: a
            // dkConfirmation with Yes|No|Cancel also writes "Confirm: answered Yes without an
            // operator".
            if ((buttons & i.button) && i.result == result && i.button != dbHelp) {
                out += caption + QStringLiteral(": answered ") +
                       QString::fromLatin1(i.caption).remove(QLatin1Char('&')) +
                       QStringLiteral(" without an operator\n");
                break;
            }
        }
    }
    const QByteArray bytes = out.toLocal8Bit();
    // Written in the local 8-bit encoding and flushed at once.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
    return result;
}

} // namespace

QString NormalisedLineBreaks(QString text)
{
    // The pairs are replaced before lone CRs. Doing lone CRs first would turn one CR LF into two
    // LFs.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QString DialogKindCaption(DialogKind kind)
{
    switch (kind) {
    case dkWarning:
        return QStringLiteral("Warning");
    case dkError:
        return QStringLiteral("Error");
    case dkInformation:
        return QStringLiteral("Information");
    case dkConfirmation:
        return QStringLiteral("Confirm");
    case dkCustom:
        break;
    }
    // dkCustom, and any value outside the enum, take the application title.
    return ApplicationTitle();
}

QString DialogButtonName(DialogButton button)
{
    return QString::fromLatin1(info(button).name);
}

QString DialogButtonCaption(DialogButton button)
{
    return QString::fromLatin1(info(button).caption);
}

int DialogButtonResult(DialogButton button)
{
    return info(button).result;
}

int DefaultDialogResult(DialogButtons buttons)
{
    // OK, then Yes, then Retry, the same order defaultButtonOf uses in the form, so a headless
    // answer matches Enter. Example: Abort|Retry|Ignore gives mrRetry. No|Cancel has none of the
    // three and falls to the first present button in left-to-right order, giving mrNo. Help alone
    // gives mrNone.
    for (DialogButton preferred : {dbOK, dbYes, dbRetry}) {
        if (buttons & preferred)
            return DialogButtonResult(preferred);
    }
    for (DialogButton b : kAllDialogButtons) {
        if ((buttons & b) && b != dbHelp)
            return DialogButtonResult(b);
    }
    return mrNone;
}

void SetHeadlessDialogs(bool on)
{
    g_headless = on;
}

bool HeadlessDialogs()
{
    return g_headless;
}

bool IsHeadlessPlatform()
{
    const QString platform = QGuiApplication::platformName();
    // These are Qt platform plugin names.
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

QString ApplicationTitle()
{
    // An empty title counts as unset.
    if (!g_applicationTitle.isEmpty())
        return g_applicationTitle;
    QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (name.isEmpty())
        name = QCoreApplication::applicationName();
    // Example: "REPORT.EXE" is cut to "REPORT" and becomes "Report"; a one-character name is left
    // as it is.
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

void SetApplicationTitle(const QString &title)
{
    g_applicationTitle = title;
}

void SetDialogHelpHandler(DialogHelpHandler handler)
{
    g_helpHandler = std::move(handler);
}

void ShowDialogHelp(int helpContext, const QString &helpFile)
{
    if (g_helpHandler)
        g_helpHandler(helpContext, helpFile);
    else
        QApplication::beep();
}

TMessageForm *CreateMessageDialog(const QString &text, DialogKind kind, DialogButtons buttons)
{
    // The active window, possibly null, becomes the parent; the caller still deletes the form.
    return new TMessageForm(text, kind, buttons, QApplication::activeWindow());
}

int AskDialogAt(const QString &text, DialogKind kind, DialogButtons buttons, int helpContext, int x,
                int y, const QString &helpFile)
{
    // Checked before any widget is created, so no display is needed.
    if (g_headless)
        return answerHeadless(text, kind, buttons);
    // A QPointer yields null if the form is deleted elsewhere during exec, which makes the guard's
    // delete a no-op.
    QPointer<TMessageForm> form = CreateMessageDialog(text, kind, buttons);
    // Freed on every way out, also when showing it fails.
    struct Release {
        QPointer<TMessageForm> &form;
        ~Release() { delete form.data(); }
    } release{form};
    form->SetHelpContext(helpContext);
    form->SetHelpFile(helpFile);
    // Each coordinate is applied on its own; a negative one keeps the centred value set by the
    // constructor.
    if (x >= 0)
        form->move(x, form->y());
    if (y >= 0)
        form->move(form->x(), y);
    // Returns the value passed to done(): a button's result, or mrCancel through reject.
    return form->exec();
}

int AskDialog(const QString &text, DialogKind kind, DialogButtons buttons, int helpContext)
{
    return AskDialogAt(text, kind, buttons, helpContext, -1, -1);
}

void ShowPlainMessage(const QString &text)
{
    // dkCustom gives no icon and the application title as caption.
    AskDialogAt(text, dkCustom, dbOK, 0, -1, -1);
}

void ShowExceptionMessage(const QString &message)
{
    AskDialog(message, dkError, dbOK, 0);
}
