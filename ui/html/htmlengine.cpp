// The line driver: lays a text out line by line, each line measured first and
// then drawn over exactly the markup the measuring took.
#include "ui/html/htmlengine.h"

#include "ui/html/anchormap.h"
#include "ui/html/htmlbreak.h"
#include "ui/html/htmlline.h"
#include "ui/html/htmlmarkup.h"

#include <algorithm>
#include <utility>

using namespace htmlline;

namespace {

// What a call changes on the canvas and gives back at its end.
class SavedCanvas {
public:
    explicit SavedCanvas(Canvas &canvas)
        : m_canvas(canvas), m_brush(canvas.brushColor()), m_brushClear(canvas.brushClear()),
          m_pen(canvas.penColor()), m_penWidth(canvas.penWidth())
    {
    }
    TColor brush() const { return m_brushClear ? clNone : m_brush; }
    void restore()
    {
        m_canvas.setBrushColor(m_brushClear ? clNone : m_brush);
        m_canvas.setPenColor(m_pen);
        m_canvas.setPenWidth(m_penWidth);
    }

private:
    Canvas &m_canvas;
    TColor m_brush;
    bool m_brushClear;
    TColor m_pen;
    int m_penWidth;
};

// One call of RenderHTMLText: the text still to lay out, where the next line
// goes, and the state each of the two passes carries from line to line.
class TextLayout {
public:
    TextLayout(Canvas &canvas, const QString &text, const CanvasRect &rect,
               const HTMLRenderParams &params, HTMLRenderResult &result)
        : m_ctx(canvas, params, result), m_canvas(canvas), m_params(params), m_result(result),
          m_lineRect(rect)
    {
        m_ctx.rect = rect;
        m_ctx.baseFont = canvas.font();
        m_measureState.font = m_ctx.baseFont;
        m_drawState = m_measureState;
        const HTMLPreparedText prepared = PrepareHTMLText(text, params.wordWrap);
        m_ctx.flags = prepared.flags;
        m_text = prepared.text;
        m_lineSpacing = ClampHTMLCoordinate(params.lineSpacing);
    }

    // Lays out (and draws) every line that fits; true when the probe is over
    // an anchor.
    bool run(TColor entryBrush)
    {
        m_ctx.entryBrushColor = entryBrush;
        m_canvas.setBrushColor(clNone);
        m_result.width = 0;
        m_result.height = 0;
        m_result.anchorCount = 0;
        m_result.mouseAnchor = -1;
        m_result.plainText.clear();

        bool hit = false;
        while (m_pos < m_text.size()) {
            if (layOutLine())
                hit = true;
            if (m_stopped)
                break;
        }
        finish();
        return hit;
    }

private:
    // One line: measured, aligned, drawn. True when the probe is on it.
    bool layOutLine()
    {
        m_canvas.setFont(m_measureState.font);
        const int g = m_canvas.textHeight(kGh);
        HTMLLine line;
        line.height = g;
        line.offsetValue = m_ctx.carriedOffset;
        skipBlanks();

        const QString markup = measureLine(line);
        line.height = sat(static_cast<long long>(line.height) + m_lineSpacing);
        const CanvasRect drawRect = alignedRect(line);
        drawLine(line, markup, drawRect);

        const bool hit = probeOnLine(line, drawRect);
        if (m_params.anchorMap) {
            const auto [top, bottom] = probeBand(line, drawRect);
            m_params.anchorMap->lineEnded(top, bottom);
        }
        m_ctx.carriedOffset = line.offsetValue;
        const long long advance = lineAdvance(line);
        m_lineRect.top = sat(m_lineRect.top + advance);
        m_result.height = sat(m_result.height + advance);
        m_stopped = static_cast<long long>(m_lineRect.top) + g > m_ctx.rect.bottom;
        return hit;
    }

    // A line starts without the blanks around the rest of the text.
    void skipBlanks()
    {
        m_text.truncate(HTMLLengthWithoutTrailingBlanks(m_text));
        m_pos = std::min(m_text.size(), m_pos + HTMLLeadingBlanks(QStringView(m_text).mid(m_pos)));
    }

    // The first pass: takes the line's markup from the text.
    QString measureLine(HTMLLine &line)
    {
        const qsizetype before = m_pos;
        m_ctx.collectPlainText = true;
        const QString markup = RenderHTMLLine(m_ctx, m_measureState, line, m_text, m_pos,
                                              HTMLLineMode::Measure, m_lineRect, false);
        if (m_pos == before && m_pos < m_text.size())
            ++m_pos; // every line takes something; never loop on the same text
        m_measureState.font = m_canvas.font();
        return markup;
    }

    static long long lineAdvance(const HTMLLine &line)
    {
        return static_cast<long long>(line.height) + line.subscriptExtra + line.superscriptExtra;
    }

    // Where the line is drawn: aligned, indented, as high as the line.
    CanvasRect alignedRect(const HTMLLine &line) const
    {
        CanvasRect r = m_lineRect;
        const long long free = static_cast<long long>(r.right) - r.left - line.width;
        if (m_ctx.alignment == HTMLAlignment::Right) {
            if (static_cast<long long>(m_lineRect.right) - line.width > r.left)
                r.left = sat(static_cast<long long>(r.right) - line.width);
        } else if (m_ctx.alignment == HTMLAlignment::Center) {
            if (free > 0)
                r.left = sat(r.left + free / 2);
        }
        r.left = sat(static_cast<long long>(r.left) + m_ctx.indent);
        r.bottom = sat(m_lineRect.top + lineAdvance(line));
        return r;
    }

    // The second pass over exactly the markup the first one took.
    void drawLine(HTMLLine &line, const QString &markup, const CanvasRect &drawRect)
    {
        // When only measuring with the probe above the text, the second
        // pass could find no anchor and would repeat the first pass's widths.
        if (m_params.measureOnly && m_params.probeY < m_ctx.rect.top)
            return;
        m_canvas.setFont(m_drawState.font);
        line.offsetValue = m_ctx.carriedOffset;
        qsizetype markupPos = 0;
        m_ctx.collectPlainText = false;
        RenderHTMLLine(m_ctx, m_drawState, line, markup, markupPos,
                       m_params.measureOnly ? HTMLLineMode::Measure : HTMLLineMode::Draw, drawRect,
                       true);
        m_drawState.font = m_canvas.font();
    }

    bool probeOnLine(const HTMLLine &line, const CanvasRect &drawRect) const
    {
        if (line.pictureHit)
            return true;
        if (!line.textHit)
            return false;
        const auto [top, bottom] = probeBand(line, drawRect);
        return m_params.probeY > top && m_params.probeY < bottom;
    }

    // Where on a line a probe over an anchor's text counts, both ends left out.
    std::pair<long long, long long> probeBand(const HTMLLine &line,
                                              const CanvasRect &drawRect) const
    {
        const long long h = m_canvas.textHeight(kGh);
        const long long bottom = static_cast<long long>(drawRect.bottom) - line.imageRaise;
        return {bottom - h, bottom};
    }

    void finish()
    {
        m_canvas.flush();
        m_result.anchorCount = std::max(m_measureState.anchorCounter, m_drawState.anchorCounter);
        m_canvas.setFont(m_ctx.baseFont);
        if (m_result.height == 0)
            m_result.height = m_canvas.textHeight(kGh);
    }

    HTMLRenderContext m_ctx;
    Canvas &m_canvas;
    const HTMLRenderParams &m_params;
    HTMLRenderResult &m_result;
    HTMLTextState m_measureState;
    HTMLTextState m_drawState;
    QString m_text;
    qsizetype m_pos = 0;
    CanvasRect m_lineRect;
    int m_lineSpacing = 0;
    bool m_stopped = false;
};

} // namespace

bool RenderHTMLText(Canvas &canvas, const QString &text, const CanvasRect &rect,
                    const HTMLRenderParams &params, HTMLRenderResult &result)
{
    SavedCanvas saved(canvas);
    TextLayout layout(canvas, text, rect, params, result);
    const bool hit = layout.run(saved.brush());
    saved.restore();
    return hit;
}
