#pragma once

#include "app/operator.h"

// How a run meets whoever runs it. Chosen once at start-up, by the command
// line, and fixed for the program's life.
enum class RunMode {
    Window,     // the window and its dialogs
    Unattended, // no operator: nothing waits, reports go to standard error
};

// The operator of a run that nobody attends: in front of the window's
// objects, it forwards what the window keeps (fields, buttons, status label,
// plain messages, the pump), drops the notices, and writes what the run has to
// tell to standard error, one report() per line.
class UnattendedOperator : public UpdateOperator {
public:
    explicit UnattendedOperator(UpdateOperator &window) : m_window(window) {}

    QString inputText(Input field) const override { return m_window.inputText(field); }
    void focusInput(Input field) override { m_window.focusInput(field); }
    void setProgressMaximum(int maximum) override { m_window.setProgressMaximum(maximum); }
    void setProgressPosition(int position) override { m_window.setProgressPosition(position); }
    void setIndicatorActive(bool active) override { m_window.setIndicatorActive(active); }
    void setButtonEnabled(Button button, bool enabled) override
    {
        m_window.setButtonEnabled(button, enabled);
    }
    void setButtonCaptionColor(Button button, TColor color) override
    {
        m_window.setButtonCaptionColor(button, color);
    }
    void setStatusText(const QString &text) override { m_window.setStatusText(text); }
    void setStatusHint(const QString &hint) override { m_window.setStatusHint(hint); }
    // Configuration problems and failed inputs are shown as the window shows
    // them (on standard error without a display).
    void showPlainMessage(const QString &text) override { m_window.showPlainMessage(text); }
    void processEvents() override { m_window.processEvents(); }

    // Nobody would read them, and nothing waits.
    void showNotice(NoticeKind, const QStringList &) override {}
    void showRunNotice(NoticeKind, const QStringList &, const std::function<void()> &) override {}

    void tell(const QString &message, const QString &reportLine) override;
    // The line on standard error, control characters made harmless.
    void report(const QString &line) override;
    void showLogPlace(const QString &path) override;

private:
    UpdateOperator &m_window;
};
