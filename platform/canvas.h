#pragma once

#include "platform/color.h"

#include <QString>
#include <QVector>

class QFont;
class QImage;
class QRect;

// Text drawing flags of Canvas::drawText. The values are those of the classic
// single-call text drawing service the layout code was written against, so a
// flag set read from old code or a layout table means the same thing here.
enum : unsigned {
    DT_TOP = 0x0,
    DT_LEFT = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_VCENTER = 0x4,
    DT_BOTTOM = 0x8,
    DT_SINGLELINE = 0x20,
    DT_EXPANDTABS = 0x40,
    DT_NOCLIP = 0x100,
    DT_EXTERNALLEADING = 0x200,
    DT_CALCRECT = 0x400,
    DT_NOPREFIX = 0x800,
    DT_END_ELLIPSIS = 0x8000,
};

// A rectangle with exclusive right and bottom edges.
struct CanvasRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr int width() const { return right - left; }
    constexpr int height() const { return bottom - top; }
    constexpr bool isEmpty() const { return right <= left || bottom <= top; }
    constexpr bool operator==(const CanvasRect &) const = default;

    CanvasRect translated(int dx, int dy) const
    {
        return {left + dx, top + dy, right + dx, bottom + dy};
    }
    CanvasRect intersected(const CanvasRect &o) const;
    QRect toQRect() const;
    static CanvasRect fromQRect(const QRect &r);
};

// The font of a canvas. The height is the character height in pixels without
// internal leading; the cell a line of text takes is taller.
struct CanvasFont {
    QString name = QStringLiteral("Tahoma");
    int height = 16;
    TColor color = clWindowText;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int orientation = 0; // tenths of a degree, counter-clockwise

    bool operator==(const CanvasFont &) const = default;

    // Size in points at 96 pixels per inch, rounded as the classic services do.
    int size() const;
    void setSize(int points);

    QFont toQFont() const;
    static CanvasFont fromQFont(const QFont &font, TColor color = clWindowText);
};

// Metrics of the current font: the cell is ascent + descent high.
struct CanvasTextMetrics {
    int ascent = 0;
    int descent = 0;
    int externalLeading = 0;
    int averageCharWidth = 0;
    int height() const { return ascent + descent; }
};

// A drawing surface with a current font, brush and pen. Subclasses supply the
// few primitives below; the text drawing rules (prefix characters, tabs,
// ellipsis, alignment, opaque background, clipping) live here once so that
// every canvas lays out text the same way.
class Canvas {
public:
    virtual ~Canvas();

    const CanvasFont &font() const { return m_font; }
    void setFont(const CanvasFont &font);
    void setFontColor(TColor color);

    // The brush is solid in brushColor() or clear. Setting clNone clears it.
    TColor brushColor() const { return m_brushColor; }
    bool brushClear() const { return m_brushClear; }
    void setBrushColor(TColor color);
    void setBrushClear(bool clear) { m_brushClear = clear; }

    TColor penColor() const { return m_penColor; }
    int penWidth() const { return m_penWidth; }
    void setPenColor(TColor color) { m_penColor = color; }
    void setPenWidth(int width) { m_penWidth = width < 1 ? 1 : width; }

    int pixelsPerInch() const { return m_pixelsPerInch; }
    void setPixelsPerInch(int ppi) { m_pixelsPerInch = ppi > 0 ? ppi : 96; }

    // Height of a line of text in the current font (the cell height).
    int textHeight(const QString &text);
    // Advance width of the text in the current font, without prefix rules.
    int textWidth(const QString &text);

    // Draws one line of text into r, or with DT_CALCRECT only sets r.right and
    // r.bottom to what drawing would take. Returns the text height. `box`, when
    // given, receives the cell the text was drawn in.
    int drawText(const QString &text, CanvasRect &r, unsigned flags, CanvasRect *box = nullptr);
    // Draws the text with its cell's top-left corner at (x, y).
    void textOut(int x, int y, const QString &text);

    // Fills r with the brush; nothing when the brush is clear.
    void fillRect(const CanvasRect &r);
    // Outline with the pen, interior with the brush (unless clear).
    void rectangle(const CanvasRect &r);
    void ellipse(const CanvasRect &r);
    void moveTo(int x, int y);
    // Draws from the pen position to (x, y), not including (x, y).
    void lineTo(int x, int y);
    int penX() const { return m_penX; }
    int penY() const { return m_penY; }

    // Clipping nests: each push intersects with the current clip.
    void pushClip(const CanvasRect &r);
    void popClip();
    bool hasClip() const { return !m_clips.isEmpty(); }

    void drawImage(int x, int y, const QImage &image);
    void stretchDrawImage(const CanvasRect &r, const QImage &image);
    // Repeats the image from r's top-left corner until r is covered.
    void tileImage(const CanvasRect &r, const QImage &image);

    // Fills r in a colour, ignoring brush and pen.
    virtual void fillSolid(const CanvasRect &r, TColor color) = 0;

    // Finishes drawing a canvas may have held back to do in one go.
    virtual void flush() {}

protected:
    virtual CanvasTextMetrics metrics() = 0;
    virtual int advance(const QString &text) = 0;
    // Draws text in the current font with its cell's top-left corner at (x, top),
    // rotated about that point by the font's orientation. No background. The
    // text may borrow its characters from the caller: copy it to keep it.
    virtual void drawGlyphs(int x, int top, const QString &text) = 0;
    virtual void drawLine(int x1, int y1, int x2, int y2) = 0;
    virtual void drawRectangle(const CanvasRect &r, bool fill, bool outline) = 0;
    virtual void drawEllipse(const CanvasRect &r, bool fill, bool outline) = 0;
    virtual void applyClip(const CanvasRect *clip) = 0;
    virtual void paintImage(const CanvasRect &target, const QImage &image) = 0;
    virtual void paintTiled(const CanvasRect &target, const QImage &image) = 0;
    virtual void fontChanged() {}

    const CanvasRect *currentClip() const { return m_clips.isEmpty() ? nullptr : &m_clips.last(); }

private:
    struct PreparedText;
    PreparedText prepare(const QString &text, unsigned flags, int maxWidth);
    int piecesWidth(const QString &visible, unsigned flags);
    void drawPieces(int x, int top, const QString &visible, unsigned flags);

    CanvasFont m_font;
    TColor m_brushColor = clWhite;
    bool m_brushClear = false;
    TColor m_penColor = clBlack;
    int m_penWidth = 1;
    int m_penX = 0;
    int m_penY = 0;
    int m_pixelsPerInch = 96;
    QVector<CanvasRect> m_clips;
};
