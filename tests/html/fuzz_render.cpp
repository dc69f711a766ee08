// libFuzzer target: any bytes as a Mini-HTML text, laid out and drawn into a
// small image with pictures at hand. The first two bytes choose the inputs.
#include "platform/canvaspainter.h"
#include "platform/fonts.h"
#include "ui/html/htmlengine.h"
#include "ui/html/htmlmarkup.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstddef>
#include <cstdint>

namespace {

TPictureContainer *g_container = nullptr;
ImageList *g_images = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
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
    const unsigned options = data[0];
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
    painter.end();

    StripHTMLTags(text);
    ParseHTMLColor(text.left(12));
    return 0;
}
