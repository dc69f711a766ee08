// libFuzzer target: any bytes as a Mini-HTML text, laid out and drawn into a
// small image with pictures at hand. The first two bytes choose the inputs.
#include "platform/canvaspainter.h"
#include "platform/fonts.h"
#include "ui/html/anchormap.h"
#include "ui/html/htmlengine.h"
#include "ui/html/htmlmarkup.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Created once in LLVMFuzzerInitialize and shared by every input, so each run draws the same two
// pictures.
TPictureContainer *g_container = nullptr;
ImageList *g_images = nullptr;

// The anchor map a measuring layout records answers a point as a layout with
// the probe there does; a probe above the text has a map of its own.
void checkAnchorMap(Canvas &canvas, const QString &text, const CanvasRect &rect, HTMLRenderParams p,
                    int x, int y)
{
    AnchorMap map;
    HTMLRenderParams recording = p;
    // A probe at -(1 << 24) lies far to the left of any text, so the recording layout is not
    // steered by the real point.
    recording.probeX = -(1 << 24);
    // A point above the rect gets a probe above it too (probeY = probeX), since such points have
    // their own map; any other point is probed at rect.top.
    recording.probeY = y < rect.top ? recording.probeX : rect.top;
    recording.anchorMap = &map;
    HTMLRenderResult ignored;
    RenderHTMLText(canvas, text, rect, recording, ignored);
    // With no answer for the point there is nothing to compare.
    const std::optional<HTMLHitAnswer> answer = map.answer(x, y, {});
    if (!answer)
        return;
    p.probeX = x;
    p.probeY = y;
    HTMLRenderResult probed;
    // The same text and params as the recording, except the probe sits at the point itself.
    const bool over = RenderHTMLText(canvas, text, rect, p, probed);
    // Any difference aborts, which libFuzzer reports as a crash with this input.
    if (answer->over != over || answer->anchorValue != probed.anchorValue ||
        answer->mouseAnchor != probed.mouseAnchor || answer->hoverRect != probed.hoverRect)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Set before the QApplication is made, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "html_fuzz";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
    RegisterApplicationFonts();
    QImage picture(24, 16, QImage::Format_ARGB32);
    picture.fill(qRgb(200, 30, 30));
    g_container = new TPictureContainer;
    g_container->addPicture(QStringLiteral("pic"), picture);
    g_images = new ImageList(16, 16);
    g_images->add(picture);
    g_images->add(picture);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    // Example: options 0x8B gives UTF-8 text, no wrap, measure only, hoverAnchor (139 >> 3) & 3 =
    // 1, lineSpacing 3 - 1 = 2 and probeY 139 % 40 = 19.
    const unsigned options = data[0];
    // Width runs from 10 to 159, so the rect's right edge, 2 + width, stays inside the 170-pixel
    // image.
    const int width = 10 + data[1] % 150;
    const char *bytes = reinterpret_cast<const char *>(data + 2);
    const qsizetype length = qsizetype(size - 2);
    const QString text =
        options & 0x80 ? QString::fromUtf8(bytes, length) : QString::fromLatin1(bytes, length);

    HTMLRenderParams p;
    p.wordWrap = !(options & 0x01);
    p.measureOnly = options & 0x02;
    p.hoverStyling = options & 0x04;
    p.hoverAnchor = int((options >> 3) & 0x03);
    p.hoverBackground = options & 0x20 ? clYellow : clNone;
    p.hoverTextColor = options & 0x40 ? clRed : clNone;
    // Reuses bits 0 and 1, so the spacing is -1 to 2.
    p.lineSpacing = int(options & 0x03) - 1;
    p.probeX = width / 2;
    p.probeY = int(options % 40);
    p.pictureContainer = g_container;
    p.images = g_images;

    QImage image(170, 90, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    PainterCanvas canvas(&painter);
    CanvasFont font;
    font.height = 13;
    canvas.setFont(font);
    canvas.setBrushColor(clBtnFace);
    HTMLRenderResult result;
    RenderHTMLText(canvas, text, {2, 2, 2 + width, 88}, p, result);
    if (p.measureOnly) {
        checkAnchorMap(canvas, text, {2, 2, 2 + width, 88}, p, p.probeX, p.probeY);
        // x steps across the rect in sevenths; y runs -2..20, so y below 2 lies above the rect's
        // top and takes the other map.
        checkAnchorMap(canvas, text, {2, 2, 2 + width, 88}, p, 2 + width * (options & 7) / 7,
                       int(options % 23) - 2);
    }
    painter.end();

    // The results are not used; the calls only run the parsers on the same input.
    StripHTMLTags(text);
    ParseHTMLColor(text.left(12));
    return 0;
}
