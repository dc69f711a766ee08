#include "ui/html/htmlabel.h"

#include "platform/canvaspainter.h"

#include <QImage>
#include <QPainter>

namespace {
// Room a measuring call gets along an axis the label may still grow in.
constexpr int kGrowRoom = 65535;
} // namespace

THTMLabel::THTMLabel(QWidget *parent) : HTMLLabelBase(parent)
{
    resize(120, 40);
}

THTMLabel::~THTMLabel() = default;

void THTMLabel::paintEvent(QPaintEvent *)
{
    if (width() <= 0 || height() <= 0)
        return;
    QPainter widgetPainter(this);
    QImage buffer;
    QPainter bufferPainter;
    QPainter *painter = &widgetPainter;
    if (!m_transparent) {
        // An opaque label is composed off screen and copied in one go.
        buffer = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        if (buffer.isNull())
            return;
        buffer.fill(Qt::transparent);
        bufferPainter.begin(&buffer);
        painter = &bufferPainter;
    }
    PainterCanvas canvas(painter);
    CanvasRect r = paintFrame(canvas);
    const QString text = GetDisplayText();
    canvas.setBrushColor(m_color);
    HTMLRenderParams params = drawingParams();

    const bool alongX = m_autoSizing &&
                        (m_align == alNone || m_align == alLeft || m_align == alRight) &&
                        (m_autoSizeType == asHorizontal || m_autoSizeType == asBoth);
    const bool alongY = m_autoSizing &&
                        (m_align == alNone || m_align == alTop || m_align == alBottom) &&
                        (m_autoSizeType == asVertical || m_autoSizeType == asBoth);
    if (alongX)
        r.right += kGrowRoom;
    if (alongY)
        r.bottom += kGrowRoom;

    int w = 0;
    int h = 0;
    if (m_autoSizing || m_vAlignment != tvaTop) {
        HTMLRenderParams measure = params;
        measure.measureOnly = true;
        HTMLRenderResult size;
        PaintHTML(canvas, text, r, measure, size);
        w = size.width;
        h = size.height;
    }
    if (m_autoSizing) {
        if (m_vAlignment == tvaCenter)
            r.top += 3;
        else if (m_vAlignment == tvaBottom)
            r.top += 6;
        if (m_borderStyle == bsSingle) {
            w += 2 * m_borderWidth;
            h += 2 * m_borderWidth;
        }
        const int newWidth = alongX ? w + 6 : width();
        const int newHeight = alongY ? h + 6 : height();
        if (newWidth != width() || newHeight != height())
            resize(newWidth, newHeight);
    }
    if (m_vAlignment == tvaCenter)
        r.top += (height() - h) / 2;
    else if (m_vAlignment == tvaBottom)
        r.top = height() - h;

    HTMLRenderResult result;
    result.hoverRect = m_hoverRect;
    PaintHTML(canvas, text, r, params, result);
    storeTextSize(result);

    if (!m_transparent) {
        bufferPainter.end();
        widgetPainter.drawImage(0, 0, buffer);
    }
}
