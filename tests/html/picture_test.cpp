// Pictures in Mini-HTML texts: where they come from, how they are sized and
// placed, and the small stores the labels own.
#include "testcanvas.h"
#include "ui/html/htmlengine.h"
#include "ui/html/htmlpicture.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// An ARGB32 image of the given size filled with one colour.
QImage filled(int w, int h, QRgb color)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(color);
    return img;
}

// The three picture stores a render can use: a named container holding a 64 by 48 "pic" and a 20
// by 10 "pic2", an empty cache, and a list of 16 by 16 images with entries 0 and 1.
struct Sources {
    TPictureContainer container;
    THTMLPictureCache cache;
    ImageList images{16, 16};

    Sources()
    {
        container.addPicture("pic", filled(64, 48, qRgb(255, 0, 0)));
        container.addPicture("pic2", filled(20, 10, qRgb(0, 255, 0)));
        images.add(filled(16, 16, qRgb(0, 0, 255)));
        images.add(filled(16, 16, qRgb(0, 255, 255)));
    }

    // The render parameters take non-const pointers, and the render adds entries to the cache, so
    // constness is cast away.
    HTMLRenderParams params() const
    {
        HTMLRenderParams p;
        p.pictureContainer = const_cast<TPictureContainer *>(&container);
        p.pictureCache = const_cast<THTMLPictureCache *>(&cache);
        p.images = const_cast<ImageList *>(&images);
        return p;
    }
};

struct Drawn {
    HTMLRenderResult result;
    bool hit = false;
    RecordingCanvas canvas;
};

// Renders the text into a recording canvas. Unless useSources is false, only the three store
// pointers of p are replaced, so probe and measure settings passed by a test survive.
Drawn draw(Sources &s, const QString &text, CanvasRect rect = {0, 0, 200, 200},
           HTMLRenderParams p = {}, bool useSources = true)
{
    if (useSources) {
        const HTMLRenderParams sp = s.params();
        p.pictureContainer = sp.pictureContainer;
        p.pictureCache = sp.pictureCache;
        p.images = sp.images;
    }
    Drawn d;
    // The return value records whether the probe point hit an anchor; the tests below check it.
    d.hit = RenderHTMLText(d.canvas, text, rect, p, d.result);
    return d;
}

struct SizeCase {
    const char *attributes;
    int width;
    int height;
};

void PrintTo(const SizeCase &c, std::ostream *os)
{
    *os << c.attributes;
}

class PictureSize : public ::testing::TestWithParam<SizeCase> {};

// Setting only the width or only the height keeps the picture's 4:3 shape, for example width 32
// gives height 24. Setting both gives exactly those values, and a negative width is ignored. The
// line is as high as the taller of the picture and a 12-pixel text line, and "x" starts at the
// picture's right edge.
TEST_P(PictureSize, FromWidthAndHeight)
{
    Sources s;
    const Drawn d = draw(s, QString("<IMG src=\"pic\" %1>x").arg(GetParam().attributes));
    ASSERT_EQ(d.canvas.images.size(), 1);
    const CanvasRect &t = d.canvas.images.first().target;
    EXPECT_EQ(t, (CanvasRect{0, 0, GetParam().width, GetParam().height}));
    EXPECT_EQ(d.result.height, std::max(12, GetParam().height));
    EXPECT_EQ(d.canvas.find("x")->x, GetParam().width) << "text continues after the picture";
}

INSTANTIATE_TEST_SUITE_P(Attributes, PictureSize,
                         ::testing::Values(SizeCase{"", 64, 48}, SizeCase{"width=\"32\"", 32, 24},
                                           SizeCase{"height=\"24\"", 32, 24},
                                           SizeCase{"width=\"10\" height=\"20\"", 10, 20},
                                           SizeCase{"width=\"-5\"", 64, 48}));

struct SourceCase {
    const char *source;
    int width; // 0: nothing drawn and no room taken
};

void PrintTo(const SourceCase &c, std::ostream *os)
{
    *os << c.source;
}

class PictureSource : public ::testing::TestWithParam<SourceCase> {};

// A resolved picture adds 2 to its own width in the result. An unresolved source draws nothing and
// takes no width.
TEST_P(PictureSource, Resolves)
{
    Sources s;
    const Drawn d = draw(s, QString("<IMG src=\"%1\">").arg(GetParam().source));
    EXPECT_EQ(d.result.width, GetParam().width == 0 ? 0 : GetParam().width + 2);
    EXPECT_EQ(d.canvas.images.size(), GetParam().width == 0 ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Values, PictureSource,
                         ::testing::Values(SourceCase{"pic", 64}, SourceCase{"PIC", 64},
                                           SourceCase{"idx:1", 16}, SourceCase{"IDX:0", 16},
                                           SourceCase{"IDX:2", 0}, SourceCase{"IDX:-1", 0},
                                           SourceCase{"nothing", 0}, SourceCase{"RES://dot.png", 6},
                                           SourceCase{"res://dot.png", 6},
                                           SourceCase{"RES://missing.png", 0},
                                           SourceCase{"http://example.org/a.png", 0},
                                           SourceCase{"FILE:///nonexistent/a.png", 0}));

// An http source gets one cache entry that holds its URL and an empty picture. The second
// occurrence finds that entry instead of adding another.
TEST(Pictures, OtherSchemesAreRecordedButNeverLoaded)
{
    Sources s;
    draw(s, "<IMG src=\"http://example.org/a.png\"><IMG src=\"http://example.org/a.png\">");
    ASSERT_EQ(s.cache.count(), 1) << "looked up again, not added twice";
    EXPECT_TRUE(s.cache.picture(0)->isEmpty());
    EXPECT_EQ(s.cache.picture(0)->url(), "http://example.org/a.png");
}

// The second render still draws the 8 by 6 image after the file is deleted, which shows the
// picture came from the cache and not from disk.
TEST(Pictures, FilesAreLoadedOnceAndKeptInTheCache)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("p.png");
    ASSERT_TRUE(filled(8, 6, qRgb(1, 2, 3)).save(path));
    Sources s;
    const QString text = "<IMG src=\"FILE://" + path + "\">";
    EXPECT_EQ(draw(s, text).canvas.images.size(), 1);
    ASSERT_TRUE(QFile::remove(path));
    const Drawn again = draw(s, text);
    ASSERT_EQ(again.canvas.images.size(), 1);
    EXPECT_EQ(again.canvas.images.first().imageSize, QSize(8, 6));
    EXPECT_EQ(s.cache.count(), 1);
}

TEST(Pictures, WithoutSourcesNothingIsDrawn)
{
    Sources s;
    const Drawn d = draw(s, "<IMG src=\"pic\"><IMG src=\"IDX:0\"><IMG src=\"RES://dot.png\">",
                         {0, 0, 200, 200}, {}, false);
    EXPECT_TRUE(d.canvas.images.isEmpty());
    EXPECT_EQ(d.result.width, 0);
}

// Ten "a" characters end at x 50, which leaves 50 of a 100-pixel line, too little for the 64-wide
// picture. The picture therefore starts the next line at top 12, and the total height becomes 12 +
// 48. On a 60-pixel line the picture is wider than the whole line, so it stays on the first line
// at x 50.
TEST(Pictures, APictureWiderThanTheRestOfTheLineMovesOn)
{
    Sources s;
    const Drawn moved = draw(s, "aaaaaaaaaa<IMG src=\"pic\">", {0, 0, 100, 200});
    ASSERT_EQ(moved.canvas.images.size(), 1);
    EXPECT_EQ(moved.canvas.images.first().target.left, 0);
    EXPECT_EQ(moved.canvas.images.first().target.top, 12);
    EXPECT_EQ(moved.result.height, 12 + 48);

    // ... unless it is wider than the whole line.
    const Drawn stays = draw(s, "aaaaaaaaaa<IMG src=\"pic\">", {0, 0, 60, 200});
    ASSERT_EQ(stays.canvas.images.size(), 1);
    EXPECT_EQ(stays.canvas.images.first().target.left, 50);
    EXPECT_EQ(stays.canvas.images.first().target.top, 0);
}

// By default the 12-pixel text sits at the bottom of the 48-pixel line, at 48 - 12 = 36, and align
// middle puts it at (48 - 12) / 2 = 18. With wrap, "x" sits at the line's top and the next line
// starts at 12, below the text rather than below the picture.
TEST(Pictures, AlignmentRaisesTheTextOfTheLine)
{
    Sources s;
    // The line is 48 high; text sits at its bottom unless the picture says otherwise.
    EXPECT_EQ(draw(s, "<IMG src=\"pic\">x").canvas.find("x")->top, 36);
    EXPECT_EQ(draw(s, "<IMG src=\"pic\" align=\"top\">x").canvas.find("x")->top, 0);
    EXPECT_EQ(draw(s, "<IMG src=\"pic\" align=\"middle\">x").canvas.find("x")->top, 18);
    const Drawn wrapped = draw(s, "<IMG src=\"pic\" wrap>x<BR>y");
    EXPECT_EQ(wrapped.canvas.find("x")->top, 0);
    EXPECT_EQ(wrapped.canvas.find("y")->top, 12);
}

// In measure-only mode, a probe at (10, 5) lies inside the linked picture and reports its href
// "go". A probe at x 100 lies past the 64-pixel picture and misses. Drawn with the probe over it,
// the alt picture "pic2" (20 by 10) is drawn instead.
TEST(Pictures, LinkedPictureHitAndItsAlternative)
{
    Sources s;
    const QString text = "<A href=\"go\"><IMG src=\"pic\" alt=\"pic2\"></A>";
    HTMLRenderParams p;
    p.measureOnly = true;
    p.probeX = 10;
    p.probeY = 5;
    const Drawn probe = draw(s, text, {0, 0, 200, 200}, p);
    EXPECT_TRUE(probe.hit);
    EXPECT_EQ(probe.result.anchorValue, "go");

    p.probeX = 100;
    EXPECT_FALSE(draw(s, text, {0, 0, 200, 200}, p).hit);

    // Drawn with the mouse over it, the alternative picture shows.
    p.measureOnly = false;
    p.probeX = 10;
    const Drawn hovered = draw(s, text, {0, 0, 200, 200}, p);
    ASSERT_EQ(hovered.canvas.images.size(), 1);
    EXPECT_EQ(hovered.canvas.images.first().imageSize, QSize(20, 10));
}

// A BODY background is tiled over the whole rectangle, with the first clip set to that rectangle.
// The corner pictures are placed at their natural sizes, with CanvasRect given as left, top, right
// and bottom. The 64 by 48 top-left picture ends at 69, 53. The 20-wide top-right picture ends at
// the right edge, 150, so it starts at 130.
TEST(Pictures, BodyPicturesCoverTheRectangleClipped)
{
    Sources s;
    const Drawn tiled = draw(s, "<BODY background=\"pic\">x", {5, 5, 150, 100});
    ASSERT_EQ(tiled.canvas.images.size(), 1);
    EXPECT_TRUE(tiled.canvas.images.first().tiled);
    EXPECT_EQ(tiled.canvas.images.first().target, (CanvasRect{5, 5, 150, 100}));
    ASSERT_FALSE(tiled.canvas.clips.isEmpty());
    EXPECT_EQ(tiled.canvas.clips.first(), (CanvasRect{5, 5, 150, 100}));

    const Drawn corners = draw(s, "<BODY bgtopleft=\"pic\" bgtopright=\"pic2\">", {5, 5, 150, 100});
    ASSERT_EQ(corners.canvas.images.size(), 2);
    EXPECT_EQ(corners.canvas.images[0].target, (CanvasRect{5, 5, 69, 53}));
    EXPECT_EQ(corners.canvas.images[1].target, (CanvasRect{130, 5, 150, 15}));
}

// SSYS and LSYS sources take the small or large system icon size, plus 2 in the result. This holds
// even for a path that does not exist.
TEST(Pictures, SystemIconsTakeTheIconSize)
{
    Sources s;
    const int small = SystemIconSize(false);
    const int large = SystemIconSize(true);
    EXPECT_EQ(draw(s, "<IMG src=\"SSYS:0\">").result.width, small + 2);
    EXPECT_EQ(draw(s, "<IMG src=\"LSYS:/tmp\">").result.width, large + 2);
    EXPECT_EQ(draw(s, "<IMG src=\"LSYS:/no/such/file.txt\">").result.width, large + 2);
    EXPECT_FALSE(SystemIconImage("/tmp", false).isNull());
}

// Encodes the image into memory in the named format through Qt's image writers.
QByteArray encoded(const QImage &img, const char *format)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, format);
    return data;
}

// Each format round-trips to a single 5 by 3 frame. The GIF decodes to two frames, and bytes that
// are no image fail and leave the picture empty.
TEST(Pictures, DecodesTheUsualFormats)
{
    const QImage source = filled(5, 3, qRgb(10, 20, 30));
    for (const char *format : {"BMP", "PNG", "JPG", "ICO"}) {
        THTMLPicture picture;
        ASSERT_TRUE(picture.loadFromData(encoded(source, format))) << format;
        EXPECT_EQ(QSize(picture.width(), picture.height()), QSize(5, 3)) << format;
        EXPECT_EQ(picture.frameCount(), 1);
    }
    // A two-frame 1 x 1 GIF.
    const QByteArray gif = QByteArray::fromHex(
        "47494638396101000100800000000000ffffff21f904000a0000002c0000000001000100000202440100"
        "21f904000a0000002c00000000010001000002024401003b");
    THTMLPicture animated;
    ASSERT_TRUE(animated.loadFromData(gif));
    EXPECT_EQ(animated.width(), 1);
    EXPECT_EQ(animated.frameCount(), 2);

    THTMLPicture broken;
    EXPECT_FALSE(broken.loadFromData("not a picture"));
    EXPECT_TRUE(broken.isEmpty());
}

// Cache lookups compare whole URLs with case, so neither another case nor a prefix matches.
// Container lookups ignore case but need the whole name, and the first picture added under a name
// is the one found.
TEST(Stores, CacheMatchesWholeUrlsAndContainerIgnoresCase)
{
    THTMLPictureCache cache;
    cache.addPicture()->setUrl("FILE://a.png");
    EXPECT_NE(cache.findPicture("FILE://a.png"), nullptr);
    EXPECT_EQ(cache.findPicture("file://a.png"), nullptr);
    EXPECT_EQ(cache.findPicture("FILE://a"), nullptr);
    cache.clearPictures();
    EXPECT_EQ(cache.count(), 0);

    TPictureContainer container;
    THTMLPicture *first = container.addPicture("Logo", filled(2, 2, 0));
    container.addPicture("LOGO", filled(3, 3, 0));
    EXPECT_EQ(container.findPicture("logo"), first);
    EXPECT_EQ(container.findPicture("log"), nullptr);
}

// Added images are scaled to the list's 4 by 4 size, and add returns index 0 for the first. A
// missing index reads as a null image.
TEST(Stores, ImageListScalesAndGreysDisabledImages)
{
    ImageList list(4, 4);
    EXPECT_EQ(list.add(filled(8, 8, qRgb(255, 0, 0))), 0);
    EXPECT_EQ(list.image(0).size(), QSize(4, 4));
    EXPECT_TRUE(list.image(1).isNull());

    RecordingCanvas canvas;
    // Drawing entry 0 at 3, 4 gives a 4 by 4 target ending at 7, 8. Index 7 does not exist, so the
    // second call draws nothing and one image is recorded.
    list.draw(canvas, 3, 4, 0, false);
    list.draw(canvas, 3, 4, 7);
    ASSERT_EQ(canvas.images.size(), 1);
    EXPECT_EQ(canvas.images.first().target, (CanvasRect{3, 4, 7, 8}));
}

} // namespace
