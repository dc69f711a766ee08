// The labels on a screen with two device pixels to a unit. The ratio is
// fixed when the application starts, so the checks run in a child process of
// this test program started with the scale factor set.
#include "labelhelpers.h"
#include "tests/support/child_tests.h"
#include "ui/html/advreflectionlabel.h"
#include "ui/html/htmlabel.h"

#include <QPainter>
#include <QRawFont>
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

// The ink centre of every letter, left to right, in device pixels: letters
// are told apart by the blank columns between them. Black and red ink both
// take the green away.
QList<double> LetterCentres(const QImage &image)
{
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    QList<double> centres;
    double weight = 0, moment = 0;
    for (int x = 0; x <= img.width(); ++x) {
        int ink = 0;
        for (int y = 0; x < img.width() && y < img.height(); ++y)
            ink += 255 - qGreen(img.pixel(x, y));
        if (ink > 0) {
            weight += ink;
            moment += (x + 0.5) * ink;
        } else if (weight > 0) {
            centres << moment / weight;
            weight = moment = 0;
        }
    }
    return centres;
}

TEST(HighDpi, LabelsDrawAtTheScreensPixelRatio)
{
    if (inChild())
        GTEST_SKIP() << "this is the child";
    ExpectChildTestsPass(QStringLiteral("HighDpiChild.*"),
                         {{QString::fromLatin1(kChildVariable), QStringLiteral("1")},
                          {QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2")},
                          {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")}},
                         120000);
}

class HighDpiChild : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!inChild())
            GTEST_SKIP() << "runs in the child process only";
        ASSERT_EQ(form->devicePixelRatio(), 2);
    }
    // A label of the heading's size and font, opaque white, with this text.
    template <class Label> Label *headingLabel(const char *html)
    {
        auto *label = new Label(form.get());
        label->setGeometry(0, 0, 284, 40);
        label->setFont(TahomaPixels(21, true));
        label->setTransparent(false);
        label->setColor(clWhite);
        label->HTMLText().add(html);
        return label;
    }
    std::unique_ptr<QWidget> form{MakeForm(300, 60)};
};

TEST_F(HighDpiChild, OpaqueLabelIsSharp)
{
    auto *label = headingLabel<THTMLabel>("Velmora DA");
    const QImage shot = form->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(600, 120));
    EXPECT_GT(detailedBlocks(shot, QRect(0, 0, label->TextWidth(), label->TextHeight())), 20);
}

TEST_F(HighDpiChild, ReflectionIsSharp)
{
    auto *label = headingLabel<TAdvReflectionLabel>("Velmora DA");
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

// Whole units between the letters were two device pixels off here and there
// ("Velm ora", "Ruvaru vi"). Each letter now stands where the font's own
// spacing puts it from the first letter of its word, as a letter drawn alone
// at that place does.
TEST_F(HighDpiChild, HeadingLettersKeepTheFontsSpacing)
{
    auto *label = headingLabel<TAdvReflectionLabel>(
        "<B>Velmora <FONT color=\"#FF0000\">DA Ruvaruvi 2022</FONT></B>");
    label->setReflectionSize(0);
    const QImage shot = form->grab(QRect(0, 0, 284, 30)).toImage();
    const QList<double> heading = LetterCentres(shot);
    ASSERT_EQ(heading.size(), 21) << "one ink patch a letter";

    const QFont font = TahomaPixels(21, true);
    const QRawFont raw = QRawFont::fromFont(font);
    struct Word {
        QString text;
        qsizetype first; // its first letter among the heading's
    };
    for (const Word &word :
         {Word{QStringLiteral("Velmora"), 0}, Word{QStringLiteral("Ruvaruvi"), 9}}) {
        SCOPED_TRACE(word.text.toStdString());
        // The word letter by letter at the font's own advances.
        QImage alone(568, 60, QImage::Format_RGB32);
        alone.setDevicePixelRatio(2);
        alone.fill(Qt::white);
        {
            QPainter painter(&alone);
            painter.setFont(font);
            painter.setPen(Qt::black);
            const QVector<quint32> glyphs = raw.glyphIndexesForString(word.text);
            const QVector<QPointF> advances =
                raw.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
            qreal x = 10;
            for (qsizetype i = 0; i < word.text.size(); ++i) {
                painter.drawText(QPointF(x, 22), word.text.mid(i, 1));
                x += advances[i].x();
            }
        }
        const QList<double> expected = LetterCentres(alone);
        ASSERT_EQ(expected.size(), word.text.size());
        for (qsizetype i = 1; i < word.text.size(); ++i) {
            const double drawn = heading[word.first + i] - heading[word.first];
            EXPECT_NEAR(drawn, expected[i] - expected[0], 0.75)
                << "letter " << i << " '" << word.text.at(i).toLatin1() << "'";
        }
    }
}

} // namespace
