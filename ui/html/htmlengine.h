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
