#include "app/preflight_dialogs.h"

#include "ui/controls/messagedialogs.h"
#include "ui/controls/messageform.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <memory>

bool AskInDialog(const QString &question)
{
    return AskDialog(question, dkConfirmation, dbYes | dbNo, 0) == mrYes;
}

bool QuestionFitsScreen(const QString &question)
{
    // Without a display the question goes to standard error, whole.
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen || HeadlessDialogs())
        return true;
    const std::unique_ptr<TMessageForm> form(
        CreateMessageDialog(question, dkConfirmation, dbYes | dbNo));
    // The window system adds its title bar above the dialog's own height.
    const int titleBar = form->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, form.get());
    return form->height() + titleBar <= screen->availableGeometry().height();
}
