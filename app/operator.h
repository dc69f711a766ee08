#pragma once

#include "app/notices.h"
#include "platform/color.h"

#include <QString>
#include <QStringList>
#include <functional>

// Everything the update logic needs from the operator's side. The main window
// implements it with its real controls; the logic never touches a widget
// directly. All calls come from the GUI thread, in the order the run makes
// them, and none of them may throw.
//
// Without a display (the program switches headless dialogs on): the two calls
// that would wait for an operator, showNotice() and showPlainMessage(), write
// their text to standard error and return at once instead.
//
// The calls below the pure ones say what the run has to tell and leave how to
// the operator: their defaults are the window's way, and a run without a
// window (UnattendedOperator) overrides them, so that how a mode talks to
// whoever runs it lives in one class.
class UpdateOperator {
public:
    // The two visible input fields.
    enum class Input {
        FeeServiceNumber, // EditCisSluz, initially "801"
        FeePrice,         // EditCena, initially "50"
    };

    // The two buttons the run enables and disables.
    enum class Button {
        Run,   // AdvGlowButton1, "Spusť aktualizaci"
        Close, // AdvGlowButton2, "Konec"
    };

    virtual ~UpdateOperator() = default;

    // The field's current text exactly as typed (no trimming). Read anew for
    // every statement, so an edit made during a run takes effect at once.
    virtual QString inputText(Input field) const = 0;
    // Gives the field the keyboard focus; harmless while the window is hidden.
    virtual void focusInput(Input field) = 0;

    // The step progress bar AdvProgress1 (minimum 0).
    virtual void setProgressMaximum(int maximum) = 0;
    virtual void setProgressPosition(int position) = 0;
    // The circular indicator AdvCircularProgress1: true shows it and starts it
    // turning, false stops and hides it.
    virtual void setIndicatorActive(bool active) = 0;

    virtual void setButtonEnabled(Button button, bool enabled) = 0;
    // Caption font colour (clRed, clBlack).
    virtual void setButtonCaptionColor(Button button, TColor color) = 0;

    // The connection status label Label10.
    virtual void setStatusText(const QString &text) = 0;
    // The label's hint: what a short status leaves out; empty for none.
    virtual void setStatusHint(const QString &hint) = 0;

    // Shows the notice dialog of the given kind (2 reminder, 3 completion,
    // 4 connection failure) modally with these Mini-HTML lines as its label's
    // lines, and returns when it has been closed, however it was closed.
    virtual void showNotice(NoticeKind kind, const QStringList &lines) = 0;
    // A plain message box with one OK button; returns when it is closed.
    virtual void showPlainMessage(const QString &text) = 0;

    // The run's pump: lets the GUI thread process all pending events once, so
    // the window repaints and the animations advance. A request to close the
    // window that arrives here must only be noted: the run goes on to its end
    // (its last notice then closes by itself) and the program ends after
    // AdvGlowButton1Click has returned.
    virtual void processEvents() = 0;
    // The same pump while the run waits for a database call on its worker
    // thread, every few tens of milliseconds; the run's own pumps above are
    // the places where it may stop.
    virtual void processEventsWhileWaiting() { processEvents(); }

    // A notice of the run: beforeWaiting runs first when the notice is going
    // to wait for somebody (the run ends its transactions there), then
    // showNotice().
    virtual void showRunNotice(NoticeKind kind, const QStringList &lines,
                               const std::function<void()> &beforeWaiting);
    // Something the operator must read before the run goes on (a run that
    // stops, a problem to mend): message in a plain message box, or
    // reportLine for a run without a window.
    virtual void tell(const QString &message, const QString &reportLine);
    // A line for whoever watches a run without a window (the run waits, the
    // connection came back): the window shows the same on its status label, or
    // nothing, and drops it.
    virtual void report(const QString &line);
    // Where the run log goes when it is not beside the program; the path is
    // already free of control characters. The window puts it on the status
    // label and the whole sentence in the label's hint.
    virtual void showLogPlace(const QString &path);
};
