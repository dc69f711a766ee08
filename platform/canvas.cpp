/*
 * Holds the rules every Canvas shares, so subclasses only supply primitives such as metrics,
 * advance, drawGlyphs, fillSolid and applyClip. drawText first calls prepare, which strips prefix
 * characters and records which visible characters to underline, drops DT_EXPANDTABS when the text
 * has no tab, and shortens the text with an ellipsis. drawText then aligns the cell, clips if
 * needed, fills the background, draws the text and adds the underlines. Measuring and drawing both
 * place tab stops the same way (piecesWidth and drawPieces), so measured and drawn widths agree.
 * The clip stack m_clips is shared state: each pushClip must be matched by a popClip.
 */
#include "platform/canvas.h"

#include "platform/muldiv.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// Larger characters are of no use on a label and only cost time and memory.
constexpr int kMaxFontPixels = 1000;
// What a zero height gets: a readable default rather than nothing.
constexpr int kDefaultFontPixels = 16;

} // namespace

// Edges that would cross are collapsed, so disjoint rectangles give an empty rectangle rather than
// a negative size: {0,0,10,10} with {20,0,30,10} gives left 20 and right 20.
CanvasRect CanvasRect::intersected(const CanvasRect &o) const
{
    CanvasRect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
                 std::min(bottom, o.bottom)};
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

QRect CanvasRect::toQRect() const
{
    return QRect(left, top, right - left, bottom - top);
}

CanvasRect CanvasRect::fromQRect(const QRect &r)
{
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

int CanvasFont::size() const
{
    // At 96 pixels per inch, a height of 16 pixels gives 12 points.
    return MulDiv(height, 72, 96);
}

void CanvasFont::setSize(int points)
{
    // Sizes beyond any font stay within a million pixels.
    height = MulDiv(std::clamp(points, -750000, 750000), 96, 72);
}

QFont CanvasFont::toQFont() const
{
    QFont f(name);
    // The sign of the height is ignored, and zero gets the default. The result is then clamped, so
    // -2000 becomes 1000 pixels.
    int px = height == 0 ? kDefaultFontPixels : std::abs(height);
    f.setPixelSize(std::clamp(px, 1, kMaxFontPixels));
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setStrikeOut(strikeOut);
    return f;
}

CanvasFont CanvasFont::fromQFont(const QFont &font, TColor color)
{
    CanvasFont f;
    f.name = font.family();
    // A font set in points is converted at 96 pixels per inch and rounded half up: 10 points gives
    // 13.33 + 0.5, which is 13 pixels.
    if (font.pixelSize() > 0)
        f.height = font.pixelSize();
    else
        f.height = int(font.pointSizeF() * 96.0 / 72.0 + 0.5);
    f.color = color;
    f.bold = font.bold();
    f.italic = font.italic();
    f.underline = font.underline();
    f.strikeOut = font.strikeOut();
    return f;
}

Canvas::~Canvas() = default;

void Canvas::setFont(const CanvasFont &font)
{
    if (font == m_font)
        return;
    // Colour and orientation are not metrics. A change to only those updates m_font without
    // calling fontChanged.
    const bool metricsChange = font.name != m_font.name || font.height != m_font.height ||
                               font.bold != m_font.bold || font.italic != m_font.italic ||
                               font.underline != m_font.underline ||
                               font.strikeOut != m_font.strikeOut;
    m_font = font;
    if (metricsChange)
        fontChanged();
}

void Canvas::setFontColor(TColor color)
{
    m_font.color = color;
}

void Canvas::setBrushColor(TColor color)
{
    // The old brush colour is kept, so setBrushClear(false) brings it back.
    if (color == clNone) {
        m_brushClear = true;
        return;
    }
    m_brushColor = color;
    m_brushClear = false;
}

// The text is ignored: every string, the empty one included, gets the cell height.
int Canvas::textHeight(const QString &)
{
    return metrics().height();
}

int Canvas::textWidth(const QString &text)
{
    return text.isEmpty() ? 0 : advance(text);
}

struct Canvas::PreparedText {
    QString visible;
    QVector<int> underlined; // indexes into visible
    int width = 0;
    unsigned flags = 0; // without DT_EXPANDTABS when there is no tab
};

int Canvas::piecesWidth(const QString &visible, unsigned flags)
{
    if (!(flags & DT_EXPANDTABS))
        return textWidth(visible);
    // Tab stops fall every eight average character widths, with at least 1 so the division cannot
    // be by zero. A tab always moves to the next stop: with a stop of 56, "ab" 14 wide is followed
    // by a tab that moves x to 56, and a tab at exactly 56 moves it to 112.
    const int tab = std::max(1, metrics().averageCharWidth * 8);
    int x = 0;
    qsizetype start = 0;
    while (true) {
        const qsizetype t = visible.indexOf(QLatin1Char('\t'), start);
        x += textWidth(visible.mid(start, t < 0 ? -1 : t - start));
        if (t < 0)
            break;
        x = (x / tab + 1) * tab;
        start = t + 1;
    }
    return x;
}

Canvas::PreparedText Canvas::prepare(const QString &text, unsigned flags, int maxWidth)
{
    PreparedText p;
    // Most runs have neither prefix characters nor tabs: one look at each
    // character settles it.
    bool prefixes = false;
    bool tabs = false;
    for (const QChar c : text) {
        prefixes |= c == QLatin1Char('&');
        tabs |= c == QLatin1Char('\t');
    }
    if (!tabs)
        flags &= ~unsigned(DT_EXPANDTABS);
    p.flags = flags;
    // "&&" gives a literal & that is not underlined, and "&F" underlines F. For example, "&File &&
    // Exit" becomes "File & Exit" with index 0 underlined.
    if ((flags & DT_NOPREFIX) || !prefixes) {
        p.visible = text;
    } else {
        p.visible.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c != QLatin1Char('&')) {
                p.visible.append(c);
                continue;
            }
            if (i + 1 >= text.size())
                break; // a lone prefix at the end marks nothing
            if (text.at(i + 1) != QLatin1Char('&'))
                p.underlined.append(int(p.visible.size()));
            p.visible.append(text.at(i + 1));
            ++i;
        }
    }
    p.width = piecesWidth(p.visible, flags);
    if ((flags & DT_END_ELLIPSIS) && p.width > maxWidth) {
        const QString dots = QStringLiteral("...");
        const int dotsWidth = textWidth(dots);
        // Longest prefix that still fits beside the dots.
        qsizetype lo = 0, hi = p.visible.size();
        while (lo < hi) {
            const qsizetype mid = (lo + hi + 1) / 2;
            if (piecesWidth(p.visible.left(mid), flags) + dotsWidth <= maxWidth)
                lo = mid;
            else
                hi = mid - 1;
        }
        p.visible = p.visible.left(lo) + dots;
        // Underlined characters that were cut away lose their mark, and the dots are never
        // underlined.
        p.underlined.erase(std::remove_if(p.underlined.begin(), p.underlined.end(),
                                          [lo](int i) { return i >= lo; }),
                           p.underlined.end());
        // The width is measured again with the dots, so alignment uses the shortened text.
        p.width = piecesWidth(p.visible, flags);
    }
    return p;
}

void Canvas::drawPieces(int x, int top, const QString &visible, unsigned flags)
{
    if (!(flags & DT_EXPANDTABS)) {
        drawGlyphs(x, top, visible);
        return;
    }
    const int tab = std::max(1, metrics().averageCharWidth * 8);
    int dx = 0;
    qsizetype start = 0;
    while (true) {
        const qsizetype t = visible.indexOf(QLatin1Char('\t'), start);
        const QString piece = visible.mid(start, t < 0 ? -1 : t - start);
        // Two tabs in a row leave an empty piece, which is not drawn but still moves the position
        // to the next stop.
        if (!piece.isEmpty())
            drawGlyphs(x + dx, top, piece);
        dx += textWidth(piece);
        if (t < 0)
            break;
        dx = (dx / tab + 1) * tab;
        start = t + 1;
    }
}

int Canvas::drawText(const QString &text, CanvasRect &r, unsigned flags, CanvasRect *drawn)
{
    const CanvasTextMetrics m = metrics();
    const int h = m.height();
    const PreparedText p = prepare(text, flags, r.width());
    // The measurement uses the text after prefix and ellipsis handling, limited by r's incoming
    // width. Nothing is drawn or filled.
    if (flags & DT_CALCRECT) {
        r.right = r.left + p.width;
        r.bottom = r.top + h + ((flags & DT_EXTERNALLEADING) ? m.externalLeading : 0);
        return h;
    }
    int x = r.left;
    // Text wider than r centres to the left of r.left: a 120-pixel text in a 100-pixel rectangle
    // starts 10 pixels before it, and the clip below then trims it.
    if (flags & DT_CENTER)
        x = r.left + (r.width() - p.width) / 2;
    else if (flags & DT_RIGHT)
        x = r.right - p.width;
    int top = r.top;
    if (flags & DT_BOTTOM)
        top = r.bottom - h;
    else if (flags & DT_VCENTER)
        top = r.top + (r.height() - h) / 2;

    const CanvasRect box{x, top, x + p.width, top + h};
    if (drawn)
        *drawn = box;
    // A clip is pushed only when the cell reaches outside r, which avoids a clip change in the
    // common case.
    const bool clip = !(flags & DT_NOCLIP) && (box.left < r.left || box.top < r.top ||
                                               box.right > r.right || box.bottom > r.bottom);
    if (clip)
        pushClip(r);
    // A rotated font gets no background, because box is the unrotated cell.
    if (!m_brushClear && m_font.orientation == 0)
        fillSolid(box, m_brushColor);
    if (m_font.color != clNone && !p.visible.isEmpty()) {
        drawPieces(x, top, p.visible, p.flags);
        for (int i : p.underlined) {
            // The underline's start is measured on the visible text before the character, tabs
            // included. The bar is one pixel high, one pixel below the baseline.
            const int x0 = x + piecesWidth(p.visible.left(i), p.flags);
            const int x1 = x0 + textWidth(p.visible.mid(i, 1));
            const int y = top + m.ascent + 1;
            fillSolid({x0, y, x1, y + 1}, m_font.color);
        }
    }
    if (clip)
        popClip();
    return h;
}

void Canvas::textOut(int x, int y, const QString &text)
{
    if (!m_brushClear && m_font.orientation == 0)
        fillSolid({x, y, x + textWidth(text), y + textHeight(text)}, m_brushColor);
    if (m_font.color != clNone && !text.isEmpty())
        drawGlyphs(x, y, text);
}

void Canvas::fillRect(const CanvasRect &r)
{
    if (!m_brushClear)
        fillSolid(r, m_brushColor);
}

void Canvas::rectangle(const CanvasRect &r)
{
    drawRectangle(r, !m_brushClear, true);
}

void Canvas::ellipse(const CanvasRect &r)
{
    drawEllipse(r, !m_brushClear, true);
}

void Canvas::moveTo(int x, int y)
{
    m_penX = x;
    m_penY = y;
}

void Canvas::lineTo(int x, int y)
{
    // The pen moves to (x, y) whatever drawLine drew.
    drawLine(m_penX, m_penY, x, y);
    m_penX = x;
    m_penY = y;
}

void Canvas::pushClip(const CanvasRect &r)
{
    // Each entry stores the intersection with the entry below it, so a pop restores the outer clip
    // exactly.
    m_clips.append(m_clips.isEmpty() ? r : m_clips.last().intersected(r));
    applyClip(&m_clips.last());
}

void Canvas::popClip()
{
    // A pop with no clip pushed is ignored.
    if (m_clips.isEmpty())
        return;
    m_clips.removeLast();
    // After the last pop, currentClip is null, which tells applyClip to remove clipping.
    applyClip(currentClip());
}

void Canvas::drawImage(int x, int y, const QImage &image)
{
    if (image.isNull())
        return;
    // The image is drawn at its natural size; stretchDrawImage and tileImage instead skip an empty
    // target.
    paintImage({x, y, x + image.width(), y + image.height()}, image);
}

void Canvas::stretchDrawImage(const CanvasRect &r, const QImage &image)
{
    if (image.isNull() || r.isEmpty())
        return;
    paintImage(r, image);
}

void Canvas::tileImage(const CanvasRect &r, const QImage &image)
{
    if (image.isNull() || r.isEmpty())
        return;
    paintTiled(r, image);
}
