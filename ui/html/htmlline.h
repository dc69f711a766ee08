#pragma once

// Inside the Mini-HTML engine: what its line driver, line passes, tags and
// gradient share. Only the engine's own files include this; the rest of the
// program uses htmlengine.h and htmlgradient.h.

#include "platform/canvas.h"
#include "ui/html/htmlengine.h"

#include <QString>
#include <algorithm>

namespace htmlline {

// Sums of coordinates stay within this range, whatever the markup says.
constexpr long long kSumLimit = 1LL << 30;

inline int sat(long long v)
{
    return int(std::clamp(v, -kSumLimit, kSumLimit));
}

// The text whose height is a line's height.
inline const QString kGh = QStringLiteral("gh");

inline TColor brushOf(const Canvas &canvas)
{
    return canvas.brushClear() ? clNone : canvas.brushColor();
}

enum class HTMLAlignment { Left, Right, Center };

// The state tags change while a text is processed. Each of the two passes
// over a line keeps its own copy, so that measuring a line does not disturb
// the drawing of the one before.
struct HTMLTextState {
    CanvasFont font;
    bool inAnchor = false;
    QString anchorValue;
    int anchorCounter = 0;
    int listLevel = 0;
    int imageCounter = 0;
    bool shadow = false;
    bool subscript = false;
    bool superscript = false;
    bool errorMark = false;
    bool hidden = false;
    int rotation = 0; // degrees; 0 when the unrotated font is selected
    // Drawing only: brush colours to return to.
    TColor savedFontBackground = clNone;
    TColor savedHighlightFont = clNone;
    TColor savedHighlightBrush = clNone;
    TColor savedParagraphBrush = clNone;
    TColor savedAnchorBrush = clNone;
    bool paragraphBackground = false;
    TColor paragraphColor = clNone;
    TColor paragraphColorTo = clNone; // clNone: a plain fill
};

// What both passes over one line share.
struct HTMLLine {
    int width = 0;
    int height = 0;
    int subscriptExtra = 0;
    int superscriptExtra = 0;
    int imageRaise = 0;
    int offsetValue = 0; // x of an OF tag, carried to the next line
    bool textHit = false;
    bool pictureHit = false;
};

enum class HTMLLineMode { Measure, Draw };

// What lives for one call of RenderHTMLText.
struct HTMLRenderContext {
    HTMLRenderContext(Canvas &c, const HTMLRenderParams &p, HTMLRenderResult &r)
        : canvas(c), params(p), result(r)
    {
    }
    Canvas &canvas;
    const HTMLRenderParams &params;
    HTMLRenderResult &result;
    CanvasRect rect;    // the call's rectangle
    unsigned flags = 0; // text drawing flags
    CanvasFont baseFont;
    TColor entryBrushColor = clNone;
    HTMLAlignment alignment = HTMLAlignment::Left;
    int indent = 0;
    int carriedOffset = 0;
    int anchorStartWidth = 0;
    int anchorStartTop = 0;
    bool pointerInAnchor = false;
    int imageUnderProbe = -1;
    bool collectPlainText = false;
};

// One pass over one line. Takes the line's markup from `text` at `pos`,
// moves `pos` past it and returns it. In the second pass over a line
// (`layoutFixed`) the text is the first pass's markup and is processed whole,
// never broken again.
QString RenderHTMLLine(HTMLRenderContext &ctx, HTMLTextState &state, HTMLLine &line,
                       const QString &text, qsizetype &pos, HTMLLineMode mode,
                       const CanvasRect &lineRect, bool layoutFixed);

} // namespace htmlline
