/*
 * Stands in for a real canvas in engine tests. It paints nothing and appends each draw call to a
 * public list (texts, fills, lines, images, clips) that tests inspect afterwards. Text metrics
 * come only from the font's height and bold flag, so test expectations can be computed by hand.
 */
#include "testcanvas.h"

#include <cstdlib>

CanvasFont TestFont()
{
    CanvasFont f;
    f.name = QStringLiteral("Test");
    f.height = 10;
    f.color = clBlack;
    return f;
}

RecordingCanvas::RecordingCanvas()
{
    setFont(TestFont());
    setBrushColor(clNone);
}

int RecordingCanvas::charWidth(const CanvasFont &f)
{
    // A height of 0 counts as 16, and a negative height counts by its absolute value. Height 10
    // gives 5 per character, or 6 in bold.
    const int h = f.height == 0 ? 16 : std::abs(f.height);
    return h / 2 + (f.bold ? 1 : 0);
}

int RecordingCanvas::cellHeight(const CanvasFont &f)
{
    const int h = f.height == 0 ? 16 : std::abs(f.height);
    // Height 10 gives 10 + 2 = 12; height 0 gives 16 + 4 = 20.
    return h + h / 4;
}

CanvasTextMetrics RecordingCanvas::metrics()
{
    const int h = font().height == 0 ? 16 : std::abs(font().height);
    CanvasTextMetrics m;
    // Ascent h plus descent h/4 equals cellHeight, so line metrics and recorded cells agree.
    m.ascent = h;
    m.descent = h / 4;
    m.averageCharWidth = charWidth(font());
    return m;
}

int RecordingCanvas::advance(const QString &text)
{
    // Every character has the same width: "abc" at height 10 is 3 * 5 = 15.
    return int(text.size()) * charWidth(font());
}

void RecordingCanvas::drawGlyphs(int x, int top, const QString &text)
{
    // The text may borrow the engine's buffer: keep a copy of its own.
    texts.append({x, top, QString(text.constData(), text.size()), font(),
                  brushClear() ? clNone : brushColor(), m_clipped});
}

void RecordingCanvas::fillSolid(const CanvasRect &r, TColor color)
{
    fills.append({r, color});
}

void RecordingCanvas::drawLine(int x1, int y1, int x2, int y2)
{
    lines.append({x1, y1, x2, y2, penColor()});
}

void RecordingCanvas::drawRectangle(const CanvasRect &r, bool fill, bool)
{
    // The outline flag is ignored. An unfilled shape is recorded with clNone, and rectangles and
    // ellipses land in the same list.
    fills.append({r, fill ? brushColor() : clNone});
}

void RecordingCanvas::drawEllipse(const CanvasRect &r, bool fill, bool)
{
    fills.append({r, fill ? brushColor() : clNone});
}

void RecordingCanvas::applyClip(const CanvasRect *clip)
{
    // The clipped flag stays until the next call, and each later text op takes it. A null clip
    // clears the flag without adding to clips.
    m_clipped = clip != nullptr;
    if (clip)
        clips.append(*clip);
}

void RecordingCanvas::paintImage(const CanvasRect &target, const QImage &image)
{
    images.append({target, image.size(), false});
}

void RecordingCanvas::paintTiled(const CanvasRect &target, const QImage &image)
{
    images.append({target, image.size(), true});
}

QString RecordingCanvas::drawnText() const
{
    QString s;
    // Ops are joined with no separator, so drawing "ab" then "c" reads "abc".
    for (const TextOp &t : texts)
        s += t.text;
    return s;
}

const RecordingCanvas::TextOp *RecordingCanvas::find(const QString &part) const
{
    for (const TextOp &t : texts) {
        // Matches within one op only, so a part spanning two ops is not found. The pointer is into
        // texts and becomes invalid when texts changes.
        if (t.text.contains(part))
            return &t;
    }
    return nullptr;
}

void RecordingCanvas::clearRecords()
{
    // Only the records are emptied; the font, brush and clipped flag keep their current values.
    texts.clear();
    fills.clear();
    lines.clear();
    images.clear();
    clips.clear();
}
