#include "app/d08_info.h"

#include "app/formsetup.h"
#include "app/headless.h"
#include "app/notices.h"
#include "platform/canvaspainter.h"
#include "ui/controls/glowbutton.h"
#include "ui/controls/messagedialogs.h"
#include "ui/html/dbhtmlabel.h"
#include "ui/html/htmlengine.h"

#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

namespace {
const QString kNoticeTitle = QStringLiteral("Velmora DIZ 2019");
constexpr int kLabelHeight = 137;
constexpr int kDialogHeight = 227;
constexpr int kOkTop = 171;
} // namespace

TFormD08Info::TFormD08Info(QWidget *parent)
    : QDialog(parent, FixedWindowFlags(Qt::Dialog)), DBHTMLabel1(new TDBHTMLabel(this)),
      AdvGlowButton2(new TAdvGlowButton(this))
{
    setObjectName(QStringLiteral("FormD08Info"));
    setWindowTitle(kNoticeTitle);
    SetUpFormSurface(this);
    setFixedSize(540, 227);

    DBHTMLabel1->setObjectName(QStringLiteral("DBHTMLabel1"));
    DBHTMLabel1->setGeometry(8, 16, 514, 137);
    DBHTMLabel1->setFont(TahomaCanvasFont(19));
    DBHTMLabel1->setTransparent(true);
    DBHTMLabel1->setLineWidth(0);
    DBHTMLabel1->setSelectFontColor(clBlack);

    AdvGlowButton2->setObjectName(QStringLiteral("AdvGlowButton2"));
    AdvGlowButton2->setGeometry(180, 171, 174, 41);
    AdvGlowButton2->setFont(TahomaPixels(13));
    AdvGlowButton2->SetCaption(QStringLiteral("OK"));
    connect(AdvGlowButton2, &TAdvGlowButton::OnClick, this, &TFormD08Info::AdvGlowButton2Click);

    CentreOnScreen(this);
}

void TFormD08Info::SetLines(const QStringList &lines)
{
    DBHTMLabel1->HTMLText().clear();
    for (const QString &line : lines)
        DBHTMLabel1->HTMLText().add(line);
    FitToText();
}

int TFormD08Info::NeededTextHeight()
{
    PainterCanvas canvas; // no painter: measures only
    canvas.setFont(DBHTMLabel1->Font());
    HTMLRenderParams params;
    params.measureOnly = true;
    HTMLRenderResult result;
    const CanvasRect unbounded{0, 0, DBHTMLabel1->width(), 1 << 20};
    RenderHTMLText(canvas, DBHTMLabel1->GetDisplayText(), unbounded, params, result);
    return result.height;
}

void TFormD08Info::FitToText()
{
    // The designed size holds unless the text needs more: with the fonts at
    // hand the connection-failure notice wraps one line and would otherwise
    // lose its last lines below the label.
    const int extra = qMax(0, NeededTextHeight() - kLabelHeight);
    DBHTMLabel1->resize(DBHTMLabel1->width(), kLabelHeight + extra);
    AdvGlowButton2->move(AdvGlowButton2->x(), kOkTop + extra);
    setFixedSize(width(), kDialogHeight + extra);
    CentreOnScreen(this);
}

void TFormD08Info::AdvGlowButton2Click()
{
    close();
}

void TFormD08Info::keyPressEvent(QKeyEvent *event)
{
    // Neither key has a button here: the dialog waits for OK or the close box.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ShowNoticeLines(const QStringList &lines, QWidget *owner, bool closeAtOnce)
{
    if (HeadlessDialogs()) {
        WriteToStandardError(NoticePlainText(lines));
        return;
    }
    QPointer<TFormD08Info> dialog = new TFormD08Info(owner);
    dialog->SetLines(lines);
    if (closeAtOnce)
        QTimer::singleShot(0, dialog, &QDialog::close);
    dialog->exec();
    // Released at once, not at the next turn of the event loop: until then
    // it could still be the active window, and a dialog opened meanwhile
    // would take it as its owner and vanish with it.
    delete dialog.data();
    if (owner && owner->isVisible())
        owner->activateWindow();
}
