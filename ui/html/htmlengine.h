#pragma once

#include "platform/canvas.h"
#include "ui/html/htmlpicture.h"

#include <QString>

class AnchorMap;

// Layout and drawing of Mini-HTML texts. The engine keeps nothing between
// calls except what its caller passes in (picture cache, hover anchor).

struct HTMLRenderParams {
    int lineSpacing = 0;
    TPictureContainer *pictureContainer = nullptr;
    THTMLPictureCache *pictureCache = nullptr;
    ImageList *images = nullptr;
    // The point tested against anchors (the mouse position).
    int probeX = -1;
    int probeY = -1;
    // Number (from 1) of the anchor under the mouse, -1 for none.
    int hoverAnchor = -1;
    // True: only the hover anchor is styled as a link; false: all anchors are.
    bool hoverStyling = false;
    TColor linkColor = clBlue;
    TColor hoverBackground = clNone;
    TColor hoverTextColor = clNone;
    TColor shadowColor = clGray;
    int shadowOffset = 2;
    bool wordWrap = true;
    // Nothing is drawn; both passes measure (sizing and hit testing).
    bool measureOnly = false;
    // Pictures missing from the cache are read from their source; when
    // false they are left out (a label reads them when its layout changes,
    // not while painting).
    bool loadPictures = true;
    // When set, the layout records its anchors' geometry there for later
    // hit tests (see AnchorMap).
    AnchorMap *anchorMap = nullptr;
};

struct HTMLRenderResult {
    int width = 0;       // widest line + 2; 0 for an empty text
    int height = 0;      // all lines; one line of the entry font when there was none
    QString anchorValue; // unchanged when the probe is over no anchor
    int mouseAnchor = -1;
    CanvasRect hoverRect; // unchanged when the probe is over no anchor
    int anchorCount = 0;
    QString plainText; // runs without tags, "\r" for every BR
};

// Lays out `text` in `rect` of the canvas and draws it (unless measure only).
// The canvas font on entry is the base font; font, brush and pen are as they
// were when the call returns. Returns true when the probe point is over an
// anchor. Outputs go to `result`, whose anchor value and hover rectangle are
// left alone when no anchor is hit.
bool RenderHTMLText(Canvas &canvas, const QString &text, const CanvasRect &rect,
                    const HTMLRenderParams &params, HTMLRenderResult &result);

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

// Paints r in n bands from c1 to c2, left to right or top to bottom.
void DrawHTMLGradient(Canvas &canvas, TColor c1, TColor c2, int n, const CanvasRect &r,
                      bool horizontal);
