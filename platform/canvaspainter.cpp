#include "platform/canvaspainter.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <QRawFont>
#include <algorithm>

namespace {

// Fonts a long text can switch between; beyond this the cache starts afresh.
constexpr size_t kFontCacheLimit = 64;

CanvasFont metricsKey(const CanvasFont &f)
{
    CanvasFont k = f;
    k.color = 0;
    k.orientation = 0;
    return k;
}

} // namespace

CanvasTextMetrics MeasureFontCell(const QFont &font)
{
    const QFontMetrics fm(font);
    CanvasTextMetrics m;
    m.ascent = fm.ascent();
    m.descent = fm.descent();
    m.externalLeading = std::max(0, fm.leading());
    m.averageCharWidth = fm.averageCharWidth();
    const QRawFont raw = QRawFont::fromFont(font);
    if (raw.isValid() && raw.unitsPerEm() > 0) {
        const QByteArray os2 = raw.fontTable("OS/2");
        if (os2.size() >= 78) {
            auto u16 = [&os2](int at) { return (uchar(os2[at]) << 8) | uchar(os2[at + 1]); };
            const qreal scale = raw.pixelSize() / raw.unitsPerEm();
            const int ascent = qRound(u16(74) * scale);
            const int descent = qRound(u16(76) * scale);
            if (ascent > 0 && descent >= 0) {
                m.ascent = ascent;
                m.descent = descent;
            }
        }
    }
    return m;
}

PainterCanvas::PainterCanvas(QPainter *painter) : m_painter(painter) {}

PainterCanvas::~PainterCanvas() = default;

PainterCanvas::FontEntry &PainterCanvas::current()
{
    if (m_current)
        return *m_current;
    const CanvasFont key = metricsKey(font());
    for (FontEntry &e : m_fonts) {
        if (e.key == key) {
            m_current = &e;
            return e;
        }
    }
    if (m_fonts.size() >= kFontCacheLimit)
        m_fonts.clear();
    const QFont qf = key.toQFont();
    m_fonts.push_back(FontEntry{key, qf, QFontMetrics(qf), MeasureFontCell(qf)});
    m_current = &m_fonts.back();
    return *m_current;
}

CanvasTextMetrics PainterCanvas::metrics()
{
    return current().metrics;
}

int PainterCanvas::advance(const QString &text)
{
    return current().fontMetrics.horizontalAdvance(text);
}

void PainterCanvas::drawGlyphs(int x, int top, const QString &text)
{
    if (!m_painter)
        return;
    FontEntry &e = current();
    m_painter->setFont(e.font);
    m_painter->setPen(ToQColor(font().color));
    if (font().orientation == 0) {
        m_painter->drawText(QPoint(x, top + e.metrics.ascent), text);
        return;
    }
    m_painter->save();
    m_painter->translate(x, top);
    m_painter->rotate(-font().orientation / 10.0);
    m_painter->drawText(QPoint(0, e.metrics.ascent), text);
    m_painter->restore();
}

void PainterCanvas::fillSolid(const CanvasRect &r, TColor color)
{
    if (!m_painter || r.isEmpty() || color == clNone)
        return;
    m_painter->fillRect(r.toQRect(), ToQColor(color));
}

void PainterCanvas::drawLine(int x1, int y1, int x2, int y2)
{
    if (!m_painter || penColor() == clNone)
        return;
    m_painter->setRenderHint(QPainter::Antialiasing, false);
    m_painter->setPen(QPen(ToQColor(penColor()), penWidth()));
    // The end point itself is not drawn; straight lines stop one pixel short.
    if (y1 == y2 && x1 != x2)
        x2 += x2 > x1 ? -1 : 1;
    else if (x1 == x2 && y1 != y2)
        y2 += y2 > y1 ? -1 : 1;
    else if (x1 == x2 && y1 == y2)
        return;
    m_painter->drawLine(x1, y1, x2, y2);
}

void PainterCanvas::drawRectangle(const CanvasRect &r, bool fill, bool outline)
{
    if (!m_painter || r.isEmpty())
        return;
    if (fill)
        fillSolid(r, brushColor());
    if (outline && penColor() != clNone) {
        const QColor c = ToQColor(penColor());
        const int w = penWidth();
        if (w == 1) {
            fillSolid({r.left, r.top, r.right, r.top + 1}, penColor());
            fillSolid({r.left, r.bottom - 1, r.right, r.bottom}, penColor());
            fillSolid({r.left, r.top, r.left + 1, r.bottom}, penColor());
            fillSolid({r.right - 1, r.top, r.right, r.bottom}, penColor());
        } else {
            m_painter->setRenderHint(QPainter::Antialiasing, false);
            m_painter->setPen(QPen(c, w, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            m_painter->setBrush(Qt::NoBrush);
            m_painter->drawRect(QRect(r.left, r.top, r.width() - 1, r.height() - 1));
        }
    }
}

void PainterCanvas::drawEllipse(const CanvasRect &r, bool fill, bool outline)
{
    if (!m_painter || r.isEmpty())
        return;
    m_painter->save();
    m_painter->setRenderHint(QPainter::Antialiasing, true);
    m_painter->setBrush(fill ? QBrush(ToQColor(brushColor())) : QBrush(Qt::NoBrush));
    if (outline && penColor() != clNone)
        m_painter->setPen(QPen(ToQColor(penColor()), penWidth()));
    else
        m_painter->setPen(Qt::NoPen);
    m_painter->drawEllipse(QRectF(r.left + 0.5, r.top + 0.5, r.width() - 1, r.height() - 1));
    m_painter->restore();
}

void PainterCanvas::applyClip(const CanvasRect *clip)
{
    if (!m_painter)
        return;
    if (clip)
        m_painter->setClipRect(clip->toQRect());
    else
        m_painter->setClipping(false);
}

void PainterCanvas::paintImage(const CanvasRect &target, const QImage &image)
{
    if (!m_painter)
        return;
    if (target.width() == image.width() && target.height() == image.height())
        m_painter->drawImage(QPoint(target.left, target.top), image);
    else
        m_painter->drawImage(target.toQRect(), image);
}

CanvasRect PainterCanvas::deviceBounds() const
{
    const QPaintDevice *d = m_painter ? m_painter->device() : nullptr;
    if (!d)
        return {};
    return {0, 0, d->width(), d->height()};
}

void PainterCanvas::paintTiled(const CanvasRect &target, const QImage &image)
{
    if (!m_painter)
        return;
    // Only the part on the device is worth covering; a rectangle grown for
    // measuring may reach far beyond it.
    const CanvasRect visible = target.intersected(deviceBounds());
    if (visible.isEmpty())
        return;
    const QPoint offset((visible.left - target.left) % image.width(),
                        (visible.top - target.top) % image.height());
    m_painter->drawTiledPixmap(visible.toQRect(), QPixmap::fromImage(image), offset);
}
