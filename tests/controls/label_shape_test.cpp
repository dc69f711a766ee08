// The plain label and the shape behind the main window's controls: the size
// the label takes, where its text lands, and where the shape's outline lies.
#include "ui/controls/label.h"
#include "ui/controls/shape.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// The label on a white ground, as the window shows it.
QImage Rendered(TLabel &label)
{
    QImage image(label.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The first and last column holding a pixel that is not white; -1 for none.
std::pair<int, int> InkColumns(const QImage &image)
{
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

TEST(Label, AutoSizeTakesTheTextsExtentAndFollowsCaptionAndFont)
{
    TLabel label;
    label.SetCaption(QStringLiteral("Database connect OK"));
    const QSize small = label.size();
    EXPECT_EQ(small, label.textExtent());
    EXPECT_EQ(small.width(), label.fontMetrics().horizontalAdvance(label.Caption()));

    QFont larger = label.font();
    larger.setPixelSize(40);
    label.setFont(larger);
    EXPECT_EQ(label.size(), label.textExtent());
    EXPECT_GT(label.height(), small.height());

    label.SetCaption(QStringLiteral("OK"));
    EXPECT_EQ(label.size(), label.textExtent());
}

TEST(Label, WithoutAutoSizeTheTextIsAlignedInsideItsOwnSize)
{
    struct Case {
        TLabel::TAlignment alignment;
        const char *name;
    };
    const Case cases[] = {
        {TLabel::taLeftJustify, "left"},
        {TLabel::taRightJustify, "right"},
        {TLabel::taCenter, "centre"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TLabel label;
        label.SetAutoSize(false);
        label.resize(300, 20);
        label.SetFontColor(clBlack);
        label.SetCaption(QStringLiteral("MMM"));
        label.SetAlignment(c.alignment);
        ASSERT_EQ(label.size(), QSize(300, 20)); // the caption did not resize it
        const auto [first, last] = InkColumns(Rendered(label));
        ASSERT_GE(first, 0);
        const int leftGap = first;
        const int rightGap = label.width() - 1 - last;
        // A glyph's side bearing leaves a pixel or two of its cell blank.
        switch (c.alignment) {
        case TLabel::taLeftJustify:
            EXPECT_LE(leftGap, 3);
            EXPECT_GT(rightGap, 200);
            break;
        case TLabel::taRightJustify:
            EXPECT_LE(rightGap, 3);
            EXPECT_GT(leftGap, 200);
            break;
        case TLabel::taCenter:
            EXPECT_NEAR(leftGap, rightGap, 3);
            break;
        }
    }
}

TEST(Shape, OutlineLiesInsideTheBoundsAroundTheFill)
{
    TShape shape;
    shape.resize(20, 10);
    shape.SetBrushColor(clWhite);
    shape.SetPenColor(clBlack);
    shape.SetPenWidth(2);
    const QImage image = shape.grab().toImage();
    const QRgb black = qRgb(0, 0, 0);
    const QRgb white = qRgb(255, 255, 255);
    // Two pixels of outline at every edge, the fill from the third on.
    for (const QPoint corner : {QPoint(0, 0), QPoint(1, 1), QPoint(19, 9), QPoint(18, 8),
                                QPoint(19, 0), QPoint(0, 9), QPoint(10, 0), QPoint(10, 9)})
        EXPECT_EQ(image.pixel(corner), black) << corner.x() << "," << corner.y();
    for (const QPoint inside : {QPoint(2, 2), QPoint(17, 7), QPoint(10, 5)})
        EXPECT_EQ(image.pixel(inside), white) << inside.x() << "," << inside.y();
}

TEST(Shape, APenWidthBelowZeroDrawsNoOutline)
{
    TShape shape;
    shape.resize(8, 8);
    shape.SetBrushColor(clWhite);
    shape.SetPenWidth(-3);
    EXPECT_EQ(shape.PenWidth(), 0);
    const QImage image = shape.grab().toImage();
    for (const QPoint p : {QPoint(0, 0), QPoint(7, 7), QPoint(4, 4)})
        EXPECT_EQ(image.pixel(p), qRgb(255, 255, 255));
}

} // namespace
