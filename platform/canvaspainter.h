#pragma once

#include "platform/canvas.h"

#include <QPointF>
#include <QVector>
#include <cstddef>
#include <memory>

class QFont;
class QPainter;

// A canvas over a QPainter. Without a painter it only measures, which is what
// hit testing and sizing need outside a paint event.
//
// Text is measured and placed with whole-pixel advances per character, the
// same for measuring and drawing, so that a run drawn where the layout put it
// ends exactly where the layout expects. On a device with more pixels to a
// unit, the glyphs inside a run keep the font's own spacing.
class PainterCanvas : public Canvas {
public:
    explicit PainterCanvas(QPainter *painter = nullptr);
    ~PainterCanvas() override;

    QPainter *painter() const { return m_painter; }

    void fillSolid(const CanvasRect &r, TColor color) override;
    void flush() override;

    struct FontData;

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
    void fontChanged() override { m_current.reset(); }

private:
    FontData &current();
    CanvasRect deviceBounds() const;
    // Device pixels to a unit of the painter's device; 1 without a painter.
    qreal pixelRatio() const;

    QPainter *m_painter;
    std::shared_ptr<FontData> m_current;

    // Runs that continue one another in the same font and colour are drawn
    // as one glyph run: a line of words costs one call instead of one a word.
    std::shared_ptr<FontData> m_batchFont;
    TColor m_batchColor = clNone;
    int m_batchX = 0;
    int m_batchBaseline = 0;
    int m_batchEnd = 0;
    QVector<quint32> m_indexes;
    QVector<QPointF> m_positions;
};

// Cell metrics of a font: ascent and descent from the font's own line-spacing
// table rather than its typographic values, so that accents above capitals
// stay inside the cell and lines are as high as the program's layouts expect.
CanvasTextMetrics MeasureFontCell(const QFont &font);

// Number of fonts whose data the canvases keep, for checks on the cache's bound.
size_t CachedFontCount();
