#pragma once

#include "ui/controls/modalresult.h"

#include <QFlags>
#include <QString>
#include <functional>

class TMessageForm;

// The kind of a message dialog: its window caption and icon.
enum DialogKind { dkWarning, dkError, dkInformation, dkConfirmation, dkCustom };

// The buttons of a message dialog, in their order from left to right.
enum DialogButton {
    dbYes = 0x001,
    dbNo = 0x002,
    dbOK = 0x004,
    dbCancel = 0x008,
    dbAbort = 0x010,
    dbRetry = 0x020,
    dbIgnore = 0x040,
    dbAll = 0x080,
    dbNoToAll = 0x100,
    dbYesToAll = 0x200,
    dbHelp = 0x400
};
Q_DECLARE_FLAGS(DialogButtons, DialogButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(DialogButtons)

// Every button in left-to-right order.
inline constexpr DialogButton kAllDialogButtons[] = {
    dbYes, dbNo, dbOK, dbCancel, dbAbort, dbRetry, dbIgnore, dbAll, dbNoToAll, dbYesToAll, dbHelp};

// A notice with an "OK" button and the application title as its caption,
// centred on the screen. Returns when it is closed.
void ShowPlainMessage(const QString &text);

// Asks a question and returns the modal result of the button chosen (mrYes,
// mrNo, ...), mrCancel when closed with the close box. Centred on the screen.
int AskDialog(const QString &text, DialogKind kind, DialogButtons buttons, int helpContext = 0);

// As AskDialog, with the window's left edge at x when x >= 0 and its top at
// y when y >= 0; centred when both are negative.
int AskDialogAt(const QString &text, DialogKind kind, DialogButtons buttons, int helpContext, int x,
                int y, const QString &helpFile = QString());

// Builds the dialog without showing it; the caller owns it.
TMessageForm *CreateMessageDialog(const QString &text, DialogKind kind, DialogButtons buttons);

// With headless dialogs on, a dialog that would wait for an operator writes
// its caption and text to standard error and returns at once what Enter
// would have chosen. Off by default; a program without a display turns it on.
void SetHeadlessDialogs(bool on);
bool HeadlessDialogs();
// True on the window-less platforms (offscreen, minimal).
bool IsHeadlessPlatform();

// The result a dialog with these buttons gives when Enter is pressed at once:
// the default button's, else the first button's; mrNone without buttons.
int DefaultDialogResult(DialogButtons buttons);

// The caption of dkCustom dialogs: the title set by the program, else the
// executable's name without folder, cut at the first "." and lowercased
// after its first character.
QString ApplicationTitle();
void SetApplicationTitle(const QString &title);

// Receives the Help button's presses; without one Help only beeps.
using DialogHelpHandler = std::function<void(int helpContext, const QString &helpFile)>;
void SetDialogHelpHandler(DialogHelpHandler handler);
void ShowDialogHelp(int helpContext, const QString &helpFile);

// Reports a failure nobody caught the way the windowing layer would: an
// error dialog with the failure's text.
void ShowExceptionMessage(const QString &message);

// Line breaks may come as CR LF, LF CR or either alone; each becomes one LF.
QString NormalisedLineBreaks(QString text);

QString DialogKindCaption(DialogKind kind);
QString DialogButtonName(DialogButton button);
QString DialogButtonCaption(DialogButton button);
int DialogButtonResult(DialogButton button);
