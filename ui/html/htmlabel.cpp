#include "ui/html/htmlabel.h"

#include "platform/canvaspainter.h"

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

bool THTMLabel::growsAlongX() const
{
    return m_autoSizing && (m_align == alNone || m_align == alLeft || m_align == alRight) &&
           (m_autoSizeType == asHorizontal || m_autoSizeType == asBoth);
}

bool THTMLabel::growsAlongY() const
{
    return m_autoSizing && (m_align == alNone || m_align == alTop || m_align == alBottom) &&
           (m_autoSizeType == asVertical || m_autoSizeType == asBoth);
}

// Sizes the label to its text and places the text vertically; painting
// draws the text where this put it.
void THTMLabel::layoutText()
{
    PainterCanvas canvas;
    prepareMeasuring(canvas);
    const QString text = GetDisplayText();
    const HTMLRenderParams measure = measuringParams();
    CanvasRect r = textArea();
    if (growsAlongX())
        r.right += kGrowRoom;
    if (growsAlongY())
        r.bottom += kGrowRoom;

    HTMLRenderResult size;
    if (m_autoSizing || m_vAlignment != tvaTop)
        PaintHTML(canvas, text, r, measure, size);
    int w = size.width;
    int h = size.height;
    if (m_autoSizing) {
        if (m_borderStyle == bsSingle) {
            w += 2 * m_borderWidth;
            h += 2 * m_borderWidth;
        }
        r.top += sizeToText(w, h);
    }
    if (m_vAlignment == tvaCenter)
        r.top += (height() - h) / 2;
    else if (m_vAlignment == tvaBottom)
        r.top = height() - h;
    m_textRect = r;

    HTMLRenderResult drawn;
    PaintHTML(canvas, text, r, measure, drawn);
    storeTextSize(drawn);
}

// Makes the label 6 pixels larger than its text (w x h with the border)
// along the axes it grows in; returns how far the text moves down inside it.
int THTMLabel::sizeToText(int w, int h)
{
    const int newWidth = growsAlongX() ? w + 6 : width();
    const int newHeight = growsAlongY() ? h + 6 : height();
    if (newWidth != width() || newHeight != height())
        resize(newWidth, newHeight);
    return m_vAlignment == tvaCenter ? 3 : m_vAlignment == tvaBottom ? 6 : 0;
}

void THTMLabel::paintEvent(QPaintEvent *)
{
    if (width() <= 0 || height() <= 0)
        return;
    // The window's backing store already composes the label off screen, at
    // the screen's pixel ratio.
    QPainter painter(this);
    PainterCanvas canvas(&painter);
    paintFrame(canvas);
    canvas.setBrushColor(m_color);
    HTMLRenderResult result;
    result.hoverRect = m_hoverRect;
    PaintHTML(canvas, GetDisplayText(), m_textRect, drawingParams(), result);
}
