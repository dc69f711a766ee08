#pragma once

#include "platform/canvas.h"

#include <QFont>
#include <QFontMetrics>
#include <vector>

class QPainter;

// A canvas over a QPainter. Without a painter it only measures, which is what
// hit testing and sizing need outside a paint event.
class PainterCanvas : public Canvas {
public:
    explicit PainterCanvas(QPainter *painter = nullptr);
    ~PainterCanvas() override;

    QPainter *painter() const { return m_painter; }

    void fillSolid(const CanvasRect &r, TColor color) override;

protected:
    CanvasTextMetrics metrics() override;
    int advance(const QString &text) override;
    void drawGlyphs(int x, int top, const QString &text) override;
    void drawLine(int x1, int y1, int x2, int y2) override;
    void drawRectangle(const CanvasRect &r, bool fill, bool outline) override;
    void drawEllipse(const CanvasRect &r, bool fill, bool outline) override;
    void applyClip(const CanvasRect *clip) override;
    void paintImage(const CanvasRect &target, const QImage &image) override;
    void paintTiled(const CanvasRect &target, const QImage &image) override;
    void fontChanged() override { m_current = nullptr; }

private:
    struct FontEntry {
        CanvasFont key; // colour and orientation ignored
        QFont font;
        QFontMetrics fontMetrics;
        CanvasTextMetrics metrics;
    };
    FontEntry &current();
    CanvasRect deviceBounds() const;

    QPainter *m_painter;
    std::vector<FontEntry> m_fonts;
    FontEntry *m_current = nullptr;
};

// Cell metrics of a font as the classic text services report them: ascent and
// descent from the font's own line-spacing table rather than its typographic
// values, so that accents above capitals stay inside the cell.
CanvasTextMetrics MeasureFontCell(const QFont &font);
