#include "platform/canvaspainter.h"

#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <QRawFont>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <list>
#include <vector>

namespace {

// Fonts whose data the program keeps; the least recently used goes first.
// A label uses a handful; the cap only matters for texts that keep asking
// for new sizes and faces.
constexpr size_t kFontCacheLimit = 32;
// Characters whose glyph and advance a font keeps.
constexpr int kGlyphCacheLimit = 4096;

CanvasFont metricsKey(const CanvasFont &f)
{
    CanvasFont k = f;
    k.color = 0;
    k.orientation = 0;
    return k;
}

} // namespace

struct PainterCanvas::FontData {
    struct Glyph {
        enum State : quint8 { Unknown, Present, Missing };
        quint32 index = 0;
        int advance = 0; // whole pixels: what layouts measure
        qreal exact = 0; // as the font designs it
        State state = Unknown;
    };
    // Latin scripts up to the extended letters are looked up directly.
    static constexpr char16_t kDirectGlyphs = 0x250;

    explicit FontData(const CanvasFont &k)
        : key(k), font(k.toQFont()), fontMetrics(font), metrics(MeasureFontCell(font)),
          raw(QRawFont::fromFont(font))
    {
        // Glyphs are placed one by one only when the font file itself has the
        // asked style; a slant or weight the font engine makes up is left to
        // Qt's own text drawing.
        direct = raw.isValid() && (!k.bold || raw.weight() >= QFont::DemiBold) &&
                 (!k.italic || raw.style() != QFont::StyleNormal);
    }

    // The glyph of a character, looked up once; null when the font lacks it.
    const Glyph *glyph(char16_t c)
    {
        Glyph *slot = nullptr;
        if (c < kDirectGlyphs) {
            slot = &latin[c];
            if (slot->state != Glyph::Unknown)
                return slot->state == Glyph::Present ? slot : nullptr;
        } else {
            auto it = others.find(c);
            if (it != others.end())
                return it->state == Glyph::Present ? &*it : nullptr;
            if (others.size() >= kGlyphCacheLimit)
                others.clear();
            slot = &*others.insert(c, Glyph());
        }
        slot->state = Glyph::Missing;
        const QChar qc(c);
        int count = 1;
        if (QChar::isSurrogate(c) || !raw.glyphIndexesForChars(&qc, 1, &slot->index, &count) ||
            count != 1 || (slot->index == 0 && c >= 0x20))
            return nullptr;
        QPointF advance;
        raw.advancesForGlyphIndexes(&slot->index, &advance, 1);
        slot->exact = advance.x();
        slot->advance = qRound(slot->exact);
        slot->state = Glyph::Present;
        return slot;
    }

    // Width of the text, or false when a character needs Qt's font fallback.
    bool widthOf(const QString &text, int *width)
    {
        if (!direct)
            return false;
        int sum = 0;
        const QChar *chars = text.constData();
        for (qsizetype i = 0; i < text.size(); ++i) {
            const Glyph *g = glyph(chars[i].unicode());
            if (!g)
                return false;
            sum += g->advance;
        }
        *width = sum;
        return true;
    }

    // Appends the text's glyphs placed from x on; false (and nothing
    // appended) when a character needs Qt's font fallback. The text ends
    // where its whole-pixel advances end. On a device with more than one
    // pixel to a unit the glyphs inside it stand where the font's own
    // advances put them, to the device's pixel: whole units would shift
    // each glyph by up to a unit, which such a device shows as uneven gaps.
    bool appendGlyphs(const QString &text, int x, qreal pixelRatio, QVector<quint32> &indexes,
                      QVector<QPointF> &positions, int *end)
    {
        if (!direct)
            return false;
        const qsizetype start = indexes.size();
        const QChar *chars = text.constData();
        const bool fine = pixelRatio > 1;
        qreal exactX = x;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const Glyph *g = glyph(chars[i].unicode());
            if (!g) {
                indexes.resize(start);
                positions.resize(start);
                return false;
            }
            indexes.append(g->index);
            positions.append(
                QPointF(fine ? std::round(exactX * pixelRatio) / pixelRatio : qreal(x), 0));
            x += g->advance;
            exactX += g->exact;
        }
        *end = x;
        return true;
    }

    CanvasFont key; // colour and orientation ignored
    QFont font;
    QFontMetrics fontMetrics;
    CanvasTextMetrics metrics;
    QRawFont raw;
    bool direct = false;
    Glyph latin[kDirectGlyphs];
    QHash<char16_t, Glyph> others;
};

namespace {

// Process-wide because building a font's data costs more than most of the
// text drawn with it, and every canvas of the program draws the same fonts.
// Most recently used first; a canvas still drawing with an evicted font keeps
// its own reference.
using FontCache = std::list<std::shared_ptr<PainterCanvas::FontData>>;

FontCache &fontCache()
{
    // Never destroyed: its Qt objects must not outlive the application.
    static auto *cache = new FontCache;
    return *cache;
}

std::shared_ptr<PainterCanvas::FontData> cachedFont(const CanvasFont &key)
{
    FontCache &cache = fontCache();
    const auto hit =
        std::find_if(cache.begin(), cache.end(), [&key](const auto &e) { return e->key == key; });
    if (hit != cache.end()) {
        cache.splice(cache.begin(), cache, hit);
        return cache.front();
    }
    cache.push_front(std::make_shared<PainterCanvas::FontData>(key));
    while (cache.size() > kFontCacheLimit)
        cache.pop_back();
    return cache.front();
}

} // namespace

size_t CachedFontCount()
{
    return fontCache().size();
}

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

PainterCanvas::~PainterCanvas()
{
    flush();
}

PainterCanvas::FontData &PainterCanvas::current()
{
    if (m_current)
        return *m_current;
    m_current = cachedFont(metricsKey(font()));
    return *m_current;
}

CanvasTextMetrics PainterCanvas::metrics()
{
    return current().metrics;
}

int PainterCanvas::advance(const QString &text)
{
    FontData &f = current();
    int width = 0;
    if (f.widthOf(text, &width))
        return width;
    return f.fontMetrics.horizontalAdvance(text);
}

void PainterCanvas::flush()
{
    if (m_indexes.isEmpty())
        return;
    QGlyphRun run;
    run.setRawFont(m_batchFont->raw);
    run.setGlyphIndexes(m_indexes);
    run.setPositions(m_positions);
    run.setUnderline(m_batchFont->key.underline);
    run.setStrikeOut(m_batchFont->key.strikeOut);
    m_painter->setPen(ToQColor(m_batchColor));
    m_painter->drawGlyphRun(QPointF(m_batchX, m_batchBaseline), run);
    m_indexes.clear();
    m_positions.clear();
    m_batchFont.reset();
}

void PainterCanvas::drawGlyphs(int x, int top, const QString &text)
{
    if (!m_painter)
        return;
    FontData &f = current();
    const int baseline = top + f.metrics.ascent;
    if (font().orientation == 0 && f.direct) {
        const bool continues = m_batchFont == m_current && m_batchColor == font().color &&
                               m_batchBaseline == baseline && m_batchEnd == x;
        if (!continues) {
            flush();
            m_batchFont = m_current;
            m_batchColor = font().color;
            m_batchX = x;
            m_batchBaseline = baseline;
        }
        int end = 0;
        if (f.appendGlyphs(text, x - m_batchX, pixelRatio(), m_indexes, m_positions, &end)) {
            m_batchEnd = m_batchX + end;
            return;
        }
    }
    flush();
    m_painter->setPen(ToQColor(font().color));
    m_painter->setFont(f.font);
    if (font().orientation == 0) {
        m_painter->drawText(QPoint(x, baseline), text);
        return;
    }
    m_painter->save();
    m_painter->translate(x, top);
    m_painter->rotate(-font().orientation / 10.0);
    m_painter->drawText(QPoint(0, f.metrics.ascent), text);
    m_painter->restore();
}

void PainterCanvas::fillSolid(const CanvasRect &r, TColor color)
{
    if (!m_painter || r.isEmpty() || color == clNone)
        return;
    flush();
    m_painter->fillRect(r.toQRect(), ToQColor(color));
}

void PainterCanvas::drawLine(int x1, int y1, int x2, int y2)
{
    if (!m_painter || penColor() == clNone)
        return;
    flush();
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
    flush();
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
    flush();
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
    flush();
    if (clip)
        m_painter->setClipRect(clip->toQRect());
    else
        m_painter->setClipping(false);
}

void PainterCanvas::paintImage(const CanvasRect &target, const QImage &image)
{
    if (!m_painter)
        return;
    flush();
    if (target.width() == image.width() && target.height() == image.height())
        m_painter->drawImage(QPoint(target.left, target.top), image);
    else
        m_painter->drawImage(target.toQRect(), image);
}

qreal PainterCanvas::pixelRatio() const
{
    const QPaintDevice *d = m_painter ? m_painter->device() : nullptr;
    return d ? d->devicePixelRatioF() : 1;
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
    flush();
    // Only the part on the device is worth covering; a rectangle grown for
    // measuring may reach far beyond it.
    const CanvasRect visible = target.intersected(deviceBounds());
    if (visible.isEmpty())
        return;
    const QPoint offset((visible.left - target.left) % image.width(),
                        (visible.top - target.top) % image.height());
    m_painter->drawTiledPixmap(visible.toQRect(), QPixmap::fromImage(image), offset);
}
