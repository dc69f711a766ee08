// The labels on a screen with two device pixels to a unit. The ratio is
// fixed when the application starts, so the checks run in a child process of
// this test program started with the scale factor set.
#include "labelhelpers.h"
#include "ui/html/advreflectionlabel.h"
#include "ui/html/htmlabel.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>
#include <memory>

namespace {

const char kChildVariable[] = "VELMORA_HIDPI_CHILD";

bool inChild()
{
    return qEnvironmentVariableIsSet(kChildVariable);
}

// Blocks of 2 x 2 device pixels whose pixels differ. A picture drawn at one
// pixel a unit and blown up has none: every unit is one flat block.
int detailedBlocks(const QImage &image, const QRect &units)
{
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = units.top(); y <= units.bottom(); ++y) {
        for (int x = units.left(); x <= units.right(); ++x) {
            if (2 * x + 1 >= img.width() || 2 * y + 1 >= img.height())
                continue;
            const QRgb a = img.pixel(2 * x, 2 * y);
            n += img.pixel(2 * x + 1, 2 * y) != a || img.pixel(2 * x, 2 * y + 1) != a ||
                 img.pixel(2 * x + 1, 2 * y + 1) != a;
        }
    }
    return n;
}

TEST(HighDpi, LabelsDrawAtTheScreensPixelRatio)
{
    if (inChild())
        GTEST_SKIP() << "this is the child";
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=HighDpiChild.*")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString out = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 2 tests"))) << out.toStdString();
}

class HighDpiChild : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!inChild())
            GTEST_SKIP() << "runs in the child process only";
        ASSERT_EQ(form->devicePixelRatio(), 2);
    }
    std::unique_ptr<QWidget> form{MakeForm(300, 60)};
};

TEST_F(HighDpiChild, OpaqueLabelIsSharp)
{
    auto *label = new THTMLabel(form.get());
    label->setGeometry(0, 0, 284, 40);
    label->setFont(TahomaPixels(21, true));
    label->setTransparent(false);
    label->setColor(clWhite);
    label->HTMLText().add("Velmora DA");
    const QImage shot = form->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(600, 120));
    EXPECT_GT(detailedBlocks(shot, QRect(0, 0, label->TextWidth(), label->TextHeight())), 20);
}

TEST_F(HighDpiChild, ReflectionIsSharp)
{
    auto *label = new TAdvReflectionLabel(form.get());
    label->setGeometry(0, 0, 284, 40);
    label->setFont(TahomaPixels(21, true));
    label->setTransparent(false);
    label->setColor(clWhite);
    label->HTMLText().add("Velmora DA");
    const QImage &reflection = label->Reflection();
    EXPECT_EQ(reflection.devicePixelRatio(), 2);
    EXPECT_EQ(reflection.size(), QSize(2 * label->TextWidth(), 2 * label->TextHeight()));
    // The first rows of the mirrored text, where the fade still shows it.
    EXPECT_GT(detailedBlocks(reflection, QRect(0, 0, label->TextWidth(), 12)), 20);
    // The fade follows the label's rows: device row 1 is row 0.5.
    EXPECT_EQ(qAlpha(reflection.pixel(0, 0)), 128);
    EXPECT_EQ(qAlpha(reflection.pixel(0, 1)), 125);
    EXPECT_EQ(qAlpha(reflection.pixel(0, 40)), 0);
}

} // namespace
