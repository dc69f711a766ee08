#include "ui/html/advreflectionlabel.h"

#include "platform/canvaspainter.h"

#include <QPainter>
#include <QtDebug>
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

void TAdvReflectionLabel::scheduleRebuild()
{
    m_rebuild = true;
    update();
}

void TAdvReflectionLabel::TextChanged()
{
    m_cache.clearPictures();
    scheduleRebuild();
}

void TAdvReflectionLabel::fontChanged()
{
    scheduleRebuild();
}

void TAdvReflectionLabel::imagesChanged()
{
    scheduleRebuild();
}

void TAdvReflectionLabel::resizeEvent(QResizeEvent *e)
{
    scheduleRebuild();
    HTMLLabelBase::resizeEvent(e);
}

void TAdvReflectionLabel::setReflectionSize(int size)
{
    if (m_reflectionSize == size)
        return;
    m_reflectionSize = size;
    scheduleRebuild();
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
    if (opacity < 0 || opacity > 255 || opacity == m_opacityStart)
        return;
    m_opacityStart = opacity;
    if (!m_capture.isNull())
        BuildReflection(m_capture);
    update();
}

void TAdvReflectionLabel::setReflectionOpacityEnd(int opacity)
{
    if (opacity < 0 || opacity > 255 || opacity == m_opacityEnd)
        return;
    m_opacityEnd = opacity;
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

QImage TAdvReflectionLabel::renderSurface(bool withReflection)
{
    QImage surface(size(), QImage::Format_ARGB32_Premultiplied);
    if (surface.isNull())
        return surface;
    surface.fill(Qt::transparent);
    QPainter painter(&surface);
    PainterCanvas canvas(&painter);
    const CanvasRect r = paintFrame(canvas);
    const QString text = GetDisplayText();
    canvas.setBrushColor(m_color);
    if (withReflection)
        painter.drawImage(m_reflectionX, m_textHeight + m_reflectionAxis, m_reflection);
    HTMLRenderResult result;
    result.hoverRect = m_hoverRect;
    PaintHTML(canvas, text, r, drawingParams(), result);
    storeTextSize(result);
    return surface;
}

void TAdvReflectionLabel::paintEvent(QPaintEvent *)
{
    if (width() <= 0 || height() <= 0)
        return;
    // A pending rebuild draws the text alone, mirrors it, and draws again
    // with the new reflection under the text.
    QImage surface = renderSurface(!m_rebuild && !m_reflection.isNull());
    if (surface.isNull())
        return;
    if (m_rebuild && m_textHeight > 0) {
        try {
            BuildReflection(surface);
        } catch (const std::exception &e) {
            // The paint is given up; the label stays without a reflection.
            qWarning("%s", e.what());
            return;
        }
        surface = renderSurface(!m_reflection.isNull());
    }
    QPainter painter(this);
    painter.drawImage(0, 0, surface);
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
    // is captured.
    const int w = std::min(m_textWidth, drawn.width());
    const int h = std::min(m_textHeight, drawn.height());
    if (w <= 0 || h <= 0) {
        m_reflection = QImage();
        return;
    }
    const QImage capture = drawn.copy(x, 0, w, h).convertToFormat(QImage::Format_ARGB32);
    QImage reflection(w, h, QImage::Format_ARGB32);
    if (capture.isNull() || reflection.isNull())
        throw std::runtime_error("Could not allocate memory for reflection Label");
    if (&drawn != &m_capture)
        m_capture = drawn;
    const QImage flipped = capture.mirrored(false, true);
    reflection.fill(0);

    const int n = m_reflectionSize;
    for (int i = 0; i < h; ++i) {
        int opacity = 0;
        if (i < n)
            opacity =
                int(std::lround(double(n - i) / n * m_opacityStart + double(i) / n * m_opacityEnd));
        opacity = std::clamp(opacity, 0, 255);
        if (opacity == 0)
            continue;
        const auto *src = reinterpret_cast<const QRgb *>(flipped.constScanLine(i));
        auto *dst = reinterpret_cast<QRgb *>(reflection.scanLine(i));
        for (int j = 0; j < w; ++j) {
            const int alpha = qAlpha(src[j]);
            if (alpha == 0)
                continue;
            dst[j] = qRgba(qRed(src[j]), qGreen(src[j]), qBlue(src[j]),
                           int(std::lround(opacity / 255.0 * alpha)));
        }
    }
    m_reflection = reflection;
}
