#include "ui/html/advreflectionlabel.h"

#include "platform/canvaspainter.h"
#include "ui/controls/messagedialogs.h"

#include <QPainter>
#include <cmath>
#include <stdexcept>

TAdvReflectionLabel::TAdvReflectionLabel(QWidget *parent) : HTMLLabelBase(parent)
{
    QFont f = font();
    f.setPixelSize(16); // 12 points
    f.setBold(true);
    QWidget::setFont(f);
    resize(185, 40);
    m_rebuild = true;
}

TAdvReflectionLabel::~TAdvReflectionLabel() = default;

QString TAdvReflectionLabel::GetDisplayText()
{
    return m_lines.joined(QString());
}

void TAdvReflectionLabel::TextChanged()
{
    m_cache.clearPictures();
    relayout();
}

void TAdvReflectionLabel::fontChanged()
{
    relayout();
}

void TAdvReflectionLabel::imagesChanged()
{
    relayout();
}

// Every change of text, font, size or pictures draws the text off screen,
// mirrors it and keeps both; painting then draws the reflection and the text.
void TAdvReflectionLabel::layoutText()
{
    m_rebuild = true;
    try {
        const QImage surface = renderText();
        if (surface.isNull() || m_textHeight <= 0) {
            m_reflection = QImage();
            m_rebuild = false;
            return;
        }
        BuildReflection(surface);
    } catch (const std::exception &e) {
        // The label goes on without a reflection; the failure is reported as
        // any other the window does not handle.
        m_reflection = QImage();
        ShowExceptionMessage(QString::fromLocal8Bit(e.what()));
    }
}

void TAdvReflectionLabel::setReflectionSize(int size)
{
    if (m_reflectionSize == size)
        return;
    m_reflectionSize = size;
    relayout();
}

void TAdvReflectionLabel::setReflectionAxis(int axis)
{
    if (m_reflectionAxis == axis)
        return;
    m_reflectionAxis = axis;
    update();
}

void TAdvReflectionLabel::setReflectionOpacityStart(int opacity)
{
    setOpacity(m_opacityStart, opacity);
}

void TAdvReflectionLabel::setReflectionOpacityEnd(int opacity)
{
    setOpacity(m_opacityEnd, opacity);
}

// Values outside 0..255 are ignored; a new one rebuilds the reflection from
// the text as last drawn at once.
void TAdvReflectionLabel::setOpacity(int &field, int opacity)
{
    if (opacity < 0 || opacity > 255 || opacity == field)
        return;
    field = opacity;
    if (!m_capture.isNull())
        BuildReflection(m_capture);
    update();
}

bool TAdvReflectionLabel::buttonFollowsAnchor(Qt::MouseButton) const
{
    return true;
}

void TAdvReflectionLabel::AnchorClick(const QString &anchor)
{
    if (!openLinkTarget(anchor) && OnAnchorClick)
        OnAnchorClick(this, anchor);
}

// The text alone as the label draws it, at the screen's pixel ratio; keeps
// the size of the text.
QImage TAdvReflectionLabel::renderText()
{
    const qreal dpr = devicePixelRatioF();
    QImage surface(size() * dpr, QImage::Format_ARGB32_Premultiplied);
    if (surface.isNull())
        return surface;
    surface.setDevicePixelRatio(dpr);
    surface.fill(Qt::transparent);
    QPainter painter(&surface);
    PainterCanvas canvas(&painter);
    const CanvasRect r = paintFrame(canvas);
    canvas.setBrushColor(m_color);
    HTMLRenderParams params = measuringParams();
    params.measureOnly = false;
    HTMLRenderResult result;
    PaintHTML(canvas, GetDisplayText(), r, params, result);
    storeTextSize(result);
    return surface;
}

void TAdvReflectionLabel::paintEvent(QPaintEvent *)
{
    if (width() <= 0 || height() <= 0)
        return;
    QPainter painter(this);
    PainterCanvas canvas(&painter);
    const CanvasRect r = paintFrame(canvas);
    canvas.setBrushColor(m_color);
    if (!m_rebuild && !m_reflection.isNull()) {
        canvas.flush();
        painter.drawImage(QPointF(m_reflectionX, m_textHeight + m_reflectionAxis), m_reflection);
    }
    HTMLRenderResult result;
    result.hoverRect = m_hoverRect;
    PaintHTML(canvas, GetDisplayText(), r, drawingParams(), result);
}

// Opacity of the reflection at a row (in the label's units) below its top.
int TAdvReflectionLabel::rowOpacity(double row) const
{
    const int n = m_reflectionSize;
    if (row >= n)
        return 0;
    const int opacity = int(std::lround((n - row) / n * m_opacityStart + row / n * m_opacityEnd));
    return std::clamp(opacity, 0, 255);
}

void TAdvReflectionLabel::BuildReflection(const QImage &drawn)
{
    m_rebuild = false;
    QString layout = GetDisplayText();
    layout.remove(QLatin1Char(' '));
    layout = layout.toLower();
    int x = 0;
    if (layout.contains(QLatin1StringView("align=\"center\"")))
        x = (width() - m_textWidth) / 2;
    else if (layout.contains(QLatin1StringView("align=\"right\"")))
        x = width() - m_textWidth;
    m_reflectionX = x;

    // Nothing beyond the label's own surface was drawn, so nothing beyond it
    // is captured. The capture keeps the surface's pixel ratio: sizes here
    // are in the label's units, the pixels are the surface's.
    const qreal dpr = drawn.devicePixelRatio();
    const int w = std::min(m_textWidth, int(drawn.width() / dpr));
    const int h = std::min(m_textHeight, int(drawn.height() / dpr));
    if (w <= 0 || h <= 0) {
        m_reflection = QImage();
        return;
    }
    const QRect pixels(qRound(x * dpr), 0, qRound(w * dpr), qRound(h * dpr));
    const QImage capture = drawn.copy(pixels).convertToFormat(QImage::Format_ARGB32);
    QImage reflection(pixels.size(), QImage::Format_ARGB32);
    if (capture.isNull() || reflection.isNull())
        throw std::runtime_error("Could not allocate memory for reflection Label");
    reflection.setDevicePixelRatio(dpr);
    if (&drawn != &m_capture)
        m_capture = drawn;
    const QImage flipped = capture.mirrored(false, true);
    reflection.fill(0);

    for (int i = 0; i < reflection.height(); ++i) {
        const int opacity = rowOpacity(i / dpr);
        if (opacity == 0)
            continue;
        const auto *src = reinterpret_cast<const QRgb *>(flipped.constScanLine(i));
        auto *dst = reinterpret_cast<QRgb *>(reflection.scanLine(i));
        for (int j = 0; j < reflection.width(); ++j) {
            const int alpha = qAlpha(src[j]);
            if (alpha == 0)
                continue;
            dst[j] = qRgba(qRed(src[j]), qGreen(src[j]), qBlue(src[j]),
                           int(std::lround(opacity / 255.0 * alpha)));
        }
    }
    m_reflection = reflection;
}
