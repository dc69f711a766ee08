// Saves renders of the controls for a person to look at:
// <build>/artifacts/controls/*.png.
#include "ui/controls/advprogress.h"
#include "ui/controls/circularprogress.h"
#include "ui/controls/glowbutton.h"
#include "ui/controls/messagedialogs.h"
#include "ui/controls/messageform.h"

#include <QDir>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

QString artifactDir()
{
    // Artifacts go under the directory named by the environment variable, or under the working
    // directory when it is unset or empty. mkpath creates the whole chain and also succeeds when
    // the directory already exists.
    const QByteArray root = qgetenv("VELMORA_BINARY_DIR");
    const QString base = root.isEmpty() ? QDir::currentPath() : QString::fromLocal8Bit(root);
    const QString dir = base + QStringLiteral("/artifacts/controls");
    QDir().mkpath(dir);
    return dir;
}

void save(const QImage &image, const QString &name)
{
    // Fails on a null grab or a failed write, naming the file in the message.
    ASSERT_FALSE(image.isNull()) << name.toStdString();
    const QString path = artifactDir() + QLatin1Char('/') + name + QStringLiteral(".png");
    ASSERT_TRUE(image.save(path)) << path.toStdString();
}

QFont tahoma(int pixels, bool bold = false)
{
    // Pixel sizes keep the text the same size in every render whatever the screen density.
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// Glow buttons put on the watched window change their looks at once, so
// that every picture shows a finished look.
class WithoutFades : public QObject {
protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        // ChildPolished arrives for each child as it is polished, which includes buttons created
        // in the test body after the filter is installed. Returning false lets the event go on as
        // usual.
        if (e->type() == QEvent::ChildPolished) {
            QObject *child = static_cast<QChildEvent *>(e)->child();
            if (auto *button = qobject_cast<TAdvCustomGlowButton *>(child))
                button->SetGlowInterval(0);
        }
        return false;
    }
};

// A button-face window holding the controls, as the program's windows are.
class Renders : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Moving the cursor far away keeps every button from starting in its hover look.
        QCursor::setPos(2000, 2000);
        window.installEventFilter(&withoutFades);
        QPalette pal = window.palette();
        pal.setColor(QPalette::Window, ToQColor(clBtnFace));
        window.setPalette(pal);
        // Without autoFillBackground, the button-face palette colour would not be painted behind
        // the controls.
        window.setAutoFillBackground(true);
        window.resize(620, 200);
    }
    QImage shotOf(QWidget *w, int margin = 6)
    {
        // The grab is taken from the window, not the control, so the margin captures any glow or
        // frame drawn outside the control's rectangle, along with the window's background.
        return window.grab(w->geometry().adjusted(-margin, -margin, margin, margin)).toImage();
    }

    WithoutFades withoutFades;
    QWidget window;
};

TEST_F(Renders, GlowButtonInEachLook)
{
    auto *button = new TAdvGlowButton(&window);
    button->move(20, 20);
    button->SetCaption(QStringLiteral("Konec"));
    button->setFont(tahoma(13));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Pointing at an empty spot gives the normal look before the first shot.
    QTest::mouseMove(&window, QPoint(400, 150));
    save(shotOf(button), QStringLiteral("glowbutton-normal"));

    QTest::mouseMove(button, QPoint(50, 20));
    save(shotOf(button), QStringLiteral("glowbutton-hot"));
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(50, 20));
    save(shotOf(button), QStringLiteral("glowbutton-pressed"));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(50, 20));
    // Releasing and moving away ensures the checked shot is neither hot nor pressed.
    QTest::mouseMove(&window, QPoint(400, 150));

    // bsCheck lets SetDown hold the button down. The style is set back to bsButton before the
    // focused and disabled shots.
    button->SetStyle(bsCheck);
    button->SetDown(true);
    save(shotOf(button), QStringLiteral("glowbutton-checked"));
    button->SetDown(false);
    button->SetStyle(bsButton);

    // The focus look only appears once the window is active.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    button->setFocus();
    save(shotOf(button), QStringLiteral("glowbutton-focused"));

    button->setEnabled(false);
    save(shotOf(button), QStringLiteral("glowbutton-disabled"));
}

TEST_F(Renders, TheProgramsButtons)
{
    window.resize(620, 260);
    auto *run = new TAdvGlowButton(&window);
    run->setGeometry(56, 20, 481, 41);
    run->SetCaption(QStringLiteral("Spusť aktualizaci"));
    run->setFont(tahoma(16, true));
    run->SetFontColor(clRed);
    auto *quit = new TAdvGlowButton(&window);
    quit->setGeometry(208, 80, 174, 41);
    quit->SetCaption(QStringLiteral("Konec"));
    quit->setFont(tahoma(13));
    auto *service = new TAdvGlowButton(&window);
    service->setGeometry(0, 140, 90, 14);
    service->SetCaption(QStringLiteral("Servisní režim"));
    service->setFont(tahoma(11));
    auto *ok = new TAdvGlowButton(&window);
    ok->setGeometry(180, 180, 174, 41);
    ok->SetCaption(QStringLiteral("OK"));
    ok->setFont(tahoma(13));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    quit->setFocus(); // the main window opens with "Konec" focused
    QTest::mouseMove(&window, QPoint(600, 250));
    save(shotOf(run), QStringLiteral("program-run-button"));
    QTest::mouseMove(run, QPoint(200, 20));
    save(shotOf(run), QStringLiteral("program-run-button-hot"));
    QTest::mouseMove(&window, QPoint(600, 250));
    save(shotOf(quit), QStringLiteral("program-konec-focused"));
    // The small service button gets a narrower margin of 4 pixels.
    save(shotOf(service, 4), QStringLiteral("program-service-button"));
    save(shotOf(ok), QStringLiteral("program-notice-ok"));
    // With both large buttons disabled, the whole window is shown in its look while a run is in
    // progress.
    run->setEnabled(false);
    quit->setEnabled(false);
    save(window.grab().toImage(), QStringLiteral("program-buttons-during-run"));
}

TEST_F(Renders, RingAfterAFewTicksAndTheBar)
{
    auto *ring = new TAdvCircularProgress(&window);
    // So long an interval keeps the ring's own timer from firing during the test. Only the
    // explicit timerTick calls advance it, so the pictures are the same on every run.
    ring->SetInterval(1000000);
    ring->move(20, 20);
    auto *bar = new TAdvProgress(&window);
    bar->setGeometry(100, 40, 481, 17);
    bar->SetSmooth(true);
    bar->SetBarColor(clHighlight);
    bar->SetBkColor(clWindow);
    bar->SetMax(8);
    bar->SetPosition(3);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (int i = 0; i < 5; ++i)
        ring->timerTick();
    const QImage ringShot = shotOf(ring);
    save(ringShot, QStringLiteral("ring-after-5-ticks"));
    // A 4x nearest-neighbour enlargement keeps single pixels visible for inspection.
    save(ringShot.scaled(ringShot.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation),
         QStringLiteral("ring-after-5-ticks-x4"));
    for (int i = 0; i < 12; ++i)
        ring->timerTick();
    save(shotOf(ring), QStringLiteral("ring-after-17-ticks"));
    save(shotOf(bar), QStringLiteral("bar-3-of-8"));
}

TEST_F(Renders, GlowButtonVariants)
{
    window.resize(520, 200);
    // Three buttons in one group, with left, middle and right positions, form a segmented row; the
    // middle one starts down.
    const TButtonPosition positions[] = {bpLeft, bpMiddle, bpRight};
    const char *captions[] = {"Den", "&Týden", "Měsíc"};
    for (int i = 0; i < 3; ++i) {
        auto *b = new TAdvGlowButton(&window);
        b->setGeometry(10 + i * 80, 10, 80, 28);
        b->SetPosition(positions[i]);
        b->SetCaption(QString::fromUtf8(captions[i]));
        b->SetGroupIndex(1);
        b->setFont(tahoma(12));
        if (i == 1)
            b->SetDown(true);
    }
    auto *drop = new TAdvGlowButton(&window);
    drop->setGeometry(270, 10, 110, 28);
    drop->SetCaption(QStringLiteral("Možnosti"));
    drop->SetDropDownButton(true);
    drop->setFont(tahoma(12));

    QPixmap icon(16, 16);
    icon.fill(Qt::transparent);
    {
        // The painter is created inside braces so it ends before the pixmap is handed to the
        // buttons.
        QPainter p(&icon);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0, 120, 215));
        p.setPen(Qt::NoPen);
        p.drawEllipse(1, 1, 14, 14);
    }
    auto *pictured = new TAdvGlowButton(&window);
    pictured->setGeometry(10, 60, 120, 41);
    pictured->SetCaption(QStringLiteral("Uložit"));
    pictured->SetPicture(icon);
    pictured->setFont(tahoma(12));
    auto *top = new TAdvGlowButton(&window);
    top->setGeometry(140, 50, 80, 60);
    top->SetCaption(QStringLiteral("Tisk"));
    top->SetPicture(icon);
    top->SetLayout(blGlyphTop);
    top->setFont(tahoma(12));
    auto *noted = new TAdvGlowButton(&window);
    noted->setGeometry(230, 50, 180, 60);
    noted->SetCaption(QStringLiteral("Aktualizace"));
    noted->SetNotes({QStringLiteral("Ceny poplatku"), QStringLiteral("od 1.1.2022")});
    noted->SetPicture(icon);
    noted->setFont(tahoma(12));
    auto *wrapped = new TAdvGlowButton(&window);
    wrapped->setGeometry(420, 50, 90, 60);
    // The doubled backslash passes a literal backslash and n to SetCaption, not a newline.
    wrapped->SetCaption(QStringLiteral("Dva\\nřádky"));
    wrapped->setFont(tahoma(12));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Only the top 120 rows hold controls.
    save(window.grab(QRect(0, 0, 520, 120)).toImage(), QStringLiteral("glowbutton-variants"));
}

// The dialog's client area under a plain title strip carrying its caption.
QImage framedDialog(TMessageForm *form)
{
    // grab covers only the client area, so a 24-pixel title strip and a one-pixel grey border are
    // drawn around it by hand.
    const QImage client = form->grab().toImage();
    const int strip = 24;
    QImage out(client.width() + 2, client.height() + strip + 1, QImage::Format_RGB32);
    out.fill(QColor(100, 100, 100));
    QPainter p(&out);
    p.fillRect(QRect(1, 1, client.width(), strip - 1), QColor(153, 180, 209));
    p.setPen(Qt::black);
    p.setFont(form->font());
    // The title leaves 40 pixels on the right, where the close mark goes in the last 24.
    p.drawText(QRect(8, 1, client.width() - 40, strip - 1), Qt::AlignVCenter | Qt::AlignLeft,
               form->windowTitle());
    p.drawText(QRect(client.width() - 24, 1, 20, strip - 1), Qt::AlignCenter, QStringLiteral("✕"));
    p.drawImage(1, strip, client);
    return out;
}

TEST_F(Renders, TheProgramsDialogs)
{
    const QString alias =
        QStringLiteral("AliasName = KVT_TEST\n\rUser name = SYSDBA\n\rPassword = m");
    // Each dialog is shown without a modal loop, grabbed, and destroyed by its unique_ptr, so no
    // answer is needed.
    std::unique_ptr<TMessageForm> plain(CreateMessageDialog(alias, dkCustom, dbOK));
    plain->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(plain.get()));
    save(framedDialog(plain.get()), QStringLiteral("dialog-alias-diagnostic"));

    std::unique_ptr<TMessageForm> validation(CreateMessageDialog(
        QStringLiteral("Nesprávně vyplněné pole \"Nastavit cenu na\""), dkCustom, dbOK));
    validation->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(validation.get()));
    save(framedDialog(validation.get()), QStringLiteral("dialog-validation"));

    std::unique_ptr<TMessageForm> question(CreateMessageDialog(
        QStringLiteral("Přejete si aplikaci Velmora DA Ruvaruvi 2022 přepnout do servisního "
                       "režimu?"),
        dkWarning, dbYes | dbNo));
    question->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(question.get()));
    save(framedDialog(question.get()), QStringLiteral("dialog-service-mode-question"));
}

} // namespace
