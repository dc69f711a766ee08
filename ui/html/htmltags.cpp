// The tags of a line: what each one does to the text state, the canvas and
// the line.
#include "ui/html/anchormap.h"
#include "ui/html/htmlgradient.h"
#include "ui/html/htmllinepass.h"

#include <cmath>

namespace htmlline {

namespace {

// Rounds v * ppi / 96 to the nearest integer, so a size given at 96 pixels per inch follows the
// canvas resolution: 100 at 144 ppi gives 150, and at 96 ppi the value stays as it is.
int scaleToCanvas(int v, int ppi)
{
    return sat(std::llround(double(v) * ppi / 96.0));
}

} // namespace

// The whole remaining text, tag name and attributes together, goes to the action, which reads its
// own attributes from it; a tag with no action is skipped without any effect on state or canvas.
void LinePass::applyTag()
{
    const QStringView tag = rest();
    if (const TagAction action = actionOf(IdentifyHTMLTag(tag)))
        (this->*action)(tag);
}

// Returns the member to call for a tag by a linear search of the table, or nullptr when the tag
// has no row.
LinePass::TagAction LinePass::actionOf(HTMLTag tag)
{
    struct Row {
        HTMLTag tag;
        TagAction action;
    };
    // What each tag does; a tag that is not listed does nothing.
    static constexpr Row rows[] = {
        {HTMLTag::Anchor, &LinePass::openAnchor},
        {HTMLTag::EndAnchor, &LinePass::closeAnchor},
        {HTMLTag::Bold, &LinePass::fontStyle<&CanvasFont::bold, true>},
        {HTMLTag::EndBold, &LinePass::fontStyle<&CanvasFont::bold, false>},
        {HTMLTag::Italic, &LinePass::fontStyle<&CanvasFont::italic, true>},
        {HTMLTag::EndItalic, &LinePass::fontStyle<&CanvasFont::italic, false>},
        {HTMLTag::Strike, &LinePass::fontStyle<&CanvasFont::strikeOut, true>},
        {HTMLTag::EndStrike, &LinePass::fontStyle<&CanvasFont::strikeOut, false>},
        {HTMLTag::Underline, &LinePass::fontStyle<&CanvasFont::underline, true>},
        {HTMLTag::EndUnderline, &LinePass::fontStyle<&CanvasFont::underline, false>},
        {HTMLTag::Blink, &LinePass::blink},
        {HTMLTag::EndBaseColor, &LinePass::baseColor},
        {HTMLTag::Body, &LinePass::body},
        {HTMLTag::Break, &LinePass::lineBreak},
        {HTMLTag::Error, &LinePass::errorMark<true>},
        {HTMLTag::EndError, &LinePass::errorMark<false>},
        {HTMLTag::Font, &LinePass::font},
        {HTMLTag::EndFont, &LinePass::closeFont},
        {HTMLTag::Highlight, &LinePass::highlight},
        {HTMLTag::EndHighlight, &LinePass::closeHighlight},
        {HTMLTag::Rule, &LinePass::rule},
        {HTMLTag::Indent, &LinePass::indent},
        {HTMLTag::Image, &LinePass::image},
        {HTMLTag::ListItem, &LinePass::listItem},
        {HTMLTag::EndListItem, &LinePass::endLine},
        {HTMLTag::Offset, &LinePass::offset},
        {HTMLTag::EndOffset, &LinePass::closeOffset},
        {HTMLTag::Paragraph, &LinePass::paragraph},
        {HTMLTag::EndParagraph, &LinePass::closeParagraph},
        {HTMLTag::Rotate, &LinePass::rotate},
        {HTMLTag::EndRotate, &LinePass::closeRotate},
        {HTMLTag::Shadow, &LinePass::stateFlag<&HTMLTextState::shadow, true>},
        {HTMLTag::EndShadow, &LinePass::stateFlag<&HTMLTextState::shadow, false>},
        {HTMLTag::Subscript, &LinePass::stateFlag<&HTMLTextState::subscript, true>},
        {HTMLTag::Superscript, &LinePass::stateFlag<&HTMLTextState::superscript, true>},
        {HTMLTag::EndScript, &LinePass::closeScript},
        {HTMLTag::List, &LinePass::list},
        {HTMLTag::EndList, &LinePass::closeList},
        {HTMLTag::Hidden, &LinePass::stateFlag<&HTMLTextState::hidden, true>},
        {HTMLTag::EndHidden, &LinePass::stateFlag<&HTMLTextState::hidden, false>},
    };
    for (const Row &row : rows) {
        if (row.tag == tag)
            return row.action;
    }
    return nullptr;
}

void LinePass::blink(QStringView)
{
    // Labels always show the off phase: the text takes the background colour.
    state.font.color = ctx.entryBrushColor;
    applyFont();
}

// Only the colour goes back to the base font; face, size and style flags stay as the earlier tags
// left them.
void LinePass::baseColor(QStringView)
{
    state.font.color = ctx.baseFont.color;
    applyFont();
}

// Besides ending the line, a break leaves a carriage return in the collected plain text, so the
// break survives there; a closing list item ends the line without it.
void LinePass::lineBreak(QStringView)
{
    lineEnd = true;
    if (ctx.collectPlainText)
        ctx.result.plainText.append(QLatin1Char('\r'));
}

void LinePass::endLine(QStringView)
{
    lineEnd = true;
}

// Outside drawing nothing is saved or changed. The text colour and brush in force are kept so that
// closeHighlight can put them back.
void LinePass::highlight(QStringView)
{
    if (!draw)
        return;
    state.savedHighlightFont = state.font.color;
    state.savedHighlightBrush = brushOf(canvas);
    canvas.setBrushColor(clHighlight);
    state.font.color = clHighlightText;
    applyFont();
}

void LinePass::closeHighlight(QStringView)
{
    // A closing tag without its HI has nothing to return to; taking the
    // empty saved colour would make the rest of the text invisible.
    if (!draw || state.savedHighlightFont == clNone)
        return;
    state.font.color = state.savedHighlightFont;
    canvas.setBrushColor(state.savedHighlightBrush);
    // Marking the saved colour empty turns a second closing tag into a no-op through the check
    // above.
    state.savedHighlightFont = clNone;
    applyFont();
}

// Moves the pen forward to x pixels from the line's left edge, but never back. Example while
// drawing: left 10, pen 40, so 30 is used; x=50 gives width 50 and pen 60, while x=20 changes
// nothing.
void LinePass::indent(QStringView tag)
{
    QString value;
    bool clean = false;
    int n = 0;
    if (HTMLLetterAttribute(tag, QLatin1Char('x'), value))
        n = value.toInt(&clean);
    // An absent x or one that does not read as a whole number leaves the line untouched.
    if (!clean)
        return;
    n = ClampHTMLCoordinate(n);
    // While drawing, runs do not add to the line width; the pen tells how far
    // the line has come.
    const long long sofar = draw ? static_cast<long long>(penX) - lineRect.left : line.width;
    if (sofar <= n) {
        line.width = n;
        penX = sat(static_cast<long long>(lineRect.left) + n);
    }
}

// Unlike indent, the pen is set to n itself, not to the line's left edge plus n, and it may move
// backwards; an absent or unreadable x gives 0. The value stays in line.offsetValue until the
// closing tag clears it.
void LinePass::offset(QStringView tag)
{
    QString value;
    int n = 0;
    if (HTMLLetterAttribute(tag, QLatin1Char('x'), value))
        n = ClampHTMLCoordinate(value.toInt());
    penX = n;
    line.width = n;
    line.offsetValue = n;
}

void LinePass::closeOffset(QStringView)
{
    line.offsetValue = 0;
}

// While drawing, the brush goes back to the one paragraph saved before its plain background fill.
void LinePass::closeParagraph(QStringView)
{
    lineEnd = true;
    if (draw) {
        canvas.setBrushColor(state.savedParagraphBrush);
        state.paragraphBackground = false;
    }
}

// The a attribute is in degrees, reduced modulo 360 with the sign kept (-450 gives -90); the font
// takes tenths of a degree, so 45 becomes 450. A missing attribute means no rotation.
void LinePass::rotate(QStringView tag)
{
    QString value;
    int n = 0;
    if (HTMLLetterAttribute(tag, QLatin1Char('a'), value))
        n = value.toInt() % 360;
    state.rotation = n;
    state.font.orientation = n * 10;
    applyFont();
}

void LinePass::closeRotate(QStringView)
{
    state.rotation = 0;
    state.font.orientation = 0;
    applyFont();
}

// One closing tag serves both subscript and superscript, so both flags are cleared.
void LinePass::closeScript(QStringView)
{
    state.subscript = false;
    state.superscript = false;
}

void LinePass::list(QStringView)
{
    ++state.listLevel;
    lineEnd = true;
}

void LinePass::closeList(QStringView)
{
    // The level never goes below zero; a closing tag at level zero turns underline off instead.
    if (state.listLevel >= 1) {
        --state.listLevel;
        return;
    }
    state.font.underline = false;
    applyFont();
}

// Each opening tag advances the counter, so anchors are numbered in order of appearance and
// compared with params.hoverAnchor. With hover styling off every anchor is underlined while
// drawing; with it on only the hovered one is.
void LinePass::openAnchor(QStringView tag)
{
    ++state.anchorCounter;
    const bool isHover = state.anchorCounter == params.hoverAnchor;
    if (draw && (!params.hoverStyling || isHover)) {
        state.font.underline = true;
        if (params.hoverBackground != clNone) {
            state.savedAnchorBrush = brushOf(canvas);
            canvas.setBrushColor(params.hoverBackground);
        }
        if (params.hoverTextColor != clNone)
            state.font.color = params.hoverTextColor;
    }
    // The link colour wins unless hover styling is on, a hover text colour is set and this is the
    // hovered anchor. So with styling off, a hover colour set at 226 is replaced here by the link
    // colour.
    if (!(params.hoverTextColor != clNone && params.hoverStyling && isHover))
        state.font.color = params.linkColor;
    applyFont();
    state.inAnchor = true;
    // The value is whatever stands between the first two quotes, whatever
    // the attribute is called.
    const QStringView attributes = HTMLTagAttributes(tag, 1);
    const qsizetype q1 = attributes.indexOf(QLatin1Char('"'));
    const qsizetype q2 = q1 < 0 ? -1 : attributes.indexOf(QLatin1Char('"'), q1 + 1);
    // Example: attributes href="abc" give abc; a single quote with no second one gives an empty
    // value.
    state.anchorValue = q2 < 0 ? QString() : attributes.mid(q1 + 1, q2 - q1 - 1).toString();
    // The start width and top are kept so closeAnchor can build the hover rectangle, which may end
    // on a later line.
    ctx.anchorStartWidth = line.width;
    ctx.anchorStartTop = lineRect.top;
    if (params.anchorMap)
        params.anchorMap->anchorOpened(line.width, lineRect.top);
}

// Undoes underline and background under the same condition openAnchor used; the colour always
// returns to the base colour, not to any FONT colour in force before the anchor.
void LinePass::closeAnchor(QStringView)
{
    if (draw && (!params.hoverStyling || state.anchorCounter == params.hoverAnchor)) {
        state.font.underline = false;
        if (params.hoverBackground != clNone)
            canvas.setBrushColor(state.savedAnchorBrush);
    }
    state.font.color = ctx.baseFont.color;
    applyFont();
    state.inAnchor = false;
    if (params.anchorMap)
        params.anchorMap->anchorClosed(
            {lineRect.left, lineRect.top, lineRect.bottom, line.width, state.anchorCounter});
    if (ctx.pointerInAnchor) {
        // An anchor that began on an earlier line is taken from the left edge of the current line.
        // Example: opened at width 30 on top 0 and closed at width 50 on top 16, the rectangle
        // runs from left+0 to left+50, from 16 to the line bottom.
        if (ctx.anchorStartTop != lineRect.top) {
            ctx.anchorStartWidth = 0;
            ctx.anchorStartTop = lineRect.top;
        }
        ctx.result.hoverRect = {
            sat(static_cast<long long>(lineRect.left) + ctx.anchorStartWidth), ctx.anchorStartTop,
            sat(static_cast<long long>(lineRect.left) + line.width), lineRect.bottom};
        ctx.result.mouseAnchor = state.anchorCounter;
        // Clearing the flag lets only this anchor set the hover result.
        ctx.pointerInAnchor = false;
    }
}

void LinePass::font(QStringView tag)
{
    // Values are read as if the tag were written in capitals: a face name
    // arrives upper-cased, colours do not care.
    const QStringView attributes = HTMLTagAttributes(tag, 6);
    bool found = false;
    const QString face = HTMLAttributeValue(attributes, u"FACE", &found);
    // An empty FACE value leaves the face unchanged.
    if (found && !face.isEmpty())
        state.font.name = HTMLUpper(face);
    const QString color = HTMLAttributeValue(attributes, u" COLOR", &found);
    if (found)
        state.font.color = ParseHTMLColor(color, state.font.color);
    if (attributes.contains(QLatin1StringView("SIZE"), Qt::CaseInsensitive))
        state.font.setSize(HTMLFontSizeToPoints(HTMLNumberAfter(attributes, u"SIZE")));
    if (draw) {
        const QString background = HTMLAttributeValue(attributes, u"BGCOLOR", &found);
        // The brush in force is kept for closeFont before the new background is set; the same
        // field also holds the brush body saves.
        if (found) {
            const TColor brush = brushOf(canvas);
            state.savedFontBackground = brush;
            canvas.setBrushColor(ParseHTMLColor(background, brush));
        }
    }
    applyFont();
}

// Only face and height return to the base font; bold, italic and the other flags stay. Colour and
// brush are restored only while drawing.
void LinePass::closeFont(QStringView)
{
    state.font.name = ctx.baseFont.name;
    state.font.height = ctx.baseFont.height;
    if (draw) {
        state.font.color = ctx.baseFont.color;
        canvas.setBrushColor(state.savedFontBackground);
    }
    applyFont();
}

void LinePass::paragraph(QStringView tag)
{
    const QStringView attributes = HTMLTagAttributes(tag, 3);
    bool found = false;
    const QString align = HTMLAttributeValue(attributes, u"ALIGN", &found);
    // The words are tested in the order RIGHT, LEFT, CENTER and the last one found wins, so a
    // value holding both LEFT and CENTER ends centred.
    if (found) {
        if (align.contains(QLatin1StringView("RIGHT"), Qt::CaseInsensitive))
            ctx.alignment = HTMLAlignment::Right;
        if (align.contains(QLatin1StringView("LEFT"), Qt::CaseInsensitive))
            ctx.alignment = HTMLAlignment::Left;
        if (align.contains(QLatin1StringView("CENTER"), Qt::CaseInsensitive))
            ctx.alignment = HTMLAlignment::Center;
    }
    const QString indent = HTMLAttributeValue(attributes, u"INDENT", &found);
    if (found)
        ctx.indent = ClampHTMLCoordinate(HTMLLeadingInteger(indent));

    // Alignment and indent apply in any pass; background fills only while drawing.
    if (!draw || !attributes.contains(QLatin1StringView("BGCOLOR"), Qt::CaseInsensitive))
        return;
    const TColor from = ParseHTMLColor(HTMLAttributeValue(attributes, u"BGCOLOR"), clNone);
    state.paragraphBackground = true;
    state.paragraphColor = from;
    if (attributes.contains(QLatin1StringView("BGCOLORTO"), Qt::CaseInsensitive)) {
        const TColor to = ParseHTMLColor(HTMLAttributeValue(attributes, u"BGCOLORTO"), clNone);
        state.paragraphColorTo = to;
        // The gradient is drawn only when both colours parse; then the brush is cleared so the
        // text that follows does not paint over it.
        if (from != clNone && to != clNone)
            DrawHTMLGradient(canvas, from, to, 64,
                             {ctx.rect.left, lineRect.top, ctx.rect.right, sat(workBottom + 2LL)},
                             true);
        else
            state.paragraphColorTo = clNone;
        canvas.setBrushColor(clNone);
        return;
    }
    state.paragraphColorTo = clNone;
    // The brush is saved before the plain fill so closeParagraph can return to it.
    state.savedParagraphBrush = brushOf(canvas);
    if (from == clNone)
        return;
    canvas.setBrushColor(from);
    canvas.setPenColor(from);
    // The fill covers the whole text width, from the line top to workBottom, behind the text still
    // to be drawn.
    canvas.fillRect({ctx.rect.left, lineRect.top, ctx.rect.right, workBottom});
}

// Works only while drawing. The DIR flag passed to the gradient is true when DIR is absent or
// exactly H in any case.
void LinePass::body(QStringView tag)
{
    if (!draw)
        return;
    const QStringView attributes = HTMLTagAttributes(tag, 6);
    const CanvasRect &r = ctx.rect;
    if (attributes.contains(QLatin1StringView("BGCOLOR"), Qt::CaseInsensitive)) {
        const TColor from = ParseHTMLColor(HTMLAttributeValue(attributes, u"BGCOLOR"), clNone);
        if (attributes.contains(QLatin1StringView("BGCOLORTO"), Qt::CaseInsensitive)) {
            const TColor to = ParseHTMLColor(HTMLAttributeValue(attributes, u"BGCOLORTO"), clNone);
            bool hasDir = false;
            const QString dir = HTMLAttributeValue(attributes, u"DIR", &hasDir);
            if (from != clNone && to != clNone)
                DrawHTMLGradient(canvas, from, to, 64, r,
                                 !hasDir ||
                                     dir.compare(QLatin1StringView("H"), Qt::CaseInsensitive) == 0);
            canvas.setBrushColor(clNone);
        } else {
            // The brush is kept in the same field closeFont restores from. The fill begins two
            // pixels left of the text area, and the pen colour is put back afterwards.
            state.savedFontBackground = brushOf(canvas);
            if (from != clNone) {
                const TColor pen = canvas.penColor();
                canvas.setBrushColor(from);
                canvas.setPenColor(from);
                canvas.fillRect({sat(r.left - 2LL), r.top, r.right, r.bottom});
                canvas.setPenColor(pen);
            }
        }
    }
    // Picture values keep their letter case: file names here are case-sensitive.
    const char16_t *names[] = {u"BACKGROUND", u"BGTOPLEFT", u"BGTOPRIGHT"};
    // Index 0 tiles the picture over the text area, 1 places it at the top left and 2 at the top
    // right.
    for (int which = 0; which < 3; ++which) {
        bool found = false;
        const QString source = HTMLAttributeValue(attributes, names[which], &found);
        if (found && !source.isEmpty())
            bodyPicture(source, which);
    }
}

// Bundles the picture sources from params and resolves the name through them.
HTMLResolvedPicture LinePass::resolvePicture(const QString &source) const
{
    const HTMLPictureSources sources{params.pictureContainer, params.pictureCache, params.images,
                                     params.loadPictures};
    return ResolveHTMLPicture(source, sources);
}

// List images and icons are drawn here at the pen and line top and report true; a plain picture
// reports false so the caller can tile, place or stretch it itself.
bool LinePass::drawAtPen(const HTMLResolvedPicture &p)
{
    switch (p.kind) {
    case HTMLResolvedPicture::ListImage:
        params.images->draw(canvas, penX, lineRect.top, p.index);
        return true;
    case HTMLResolvedPicture::Icon:
        canvas.drawImage(penX, lineRect.top, p.icon);
        return true;
    case HTMLResolvedPicture::Nothing:
    case HTMLResolvedPicture::Picture:
        break;
    }
    return false;
}

void LinePass::bodyPicture(const QString &source, int which)
{
    const HTMLResolvedPicture p = resolvePicture(source);
    // A list image or icon is drawn at the pen instead of being tiled or placed; a name that
    // resolves to nothing draws nothing.
    if (drawAtPen(p) || p.kind != HTMLResolvedPicture::Picture)
        return;
    if (p.width <= 0 || p.height <= 0)
        return;
    const CanvasRect &r = ctx.rect;
    // Clipping to the text area keeps tiles and placed pictures inside it; each push is paired
    // with the pop below.
    canvas.pushClip(r);
    if (which == 0)
        canvas.tileImage(r, p.picture->image());
    else if (which == 1)
        p.picture->draw(canvas, r.left, r.top);
    else
        p.picture->draw(canvas, r.right - p.width, r.top);
    canvas.popClip();
}

// The rule ends the line in every pass but is drawn only while drawing; an absent or unreadable
// COLOR draws it black, and the pen colour is restored afterwards.
void LinePass::rule(QStringView tag)
{
    lineEnd = true;
    if (!draw)
        return;
    const QString color = HTMLAttributeValue(HTMLTagAttributes(tag, 4), u"COLOR");
    const TColor pen = canvas.penColor();
    canvas.setPenColor(ParseHTMLColor(color, clBlack));
    canvas.setPenWidth(1);
    // The rule spans the whole text area, whatever the alignment of its line.
    const int y = lineRect.bottom;
    canvas.moveTo(sat(static_cast<long long>(ctx.rect.left) + ctx.indent), y);
    canvas.lineTo(ctx.rect.right, y);
    canvas.setPenColor(pen);
}

void LinePass::listItem(QStringView tag)
{
    TColor bulletColor = clNone;
    QString type;
    // Attributes are read only when a '>' follows the first character.
    if (tag.indexOf(QLatin1Char('>')) > 0) {
        const QStringView attributes = HTMLTagAttributes(tag, 3);
        type = HTMLUpper(HTMLAttributeValue(attributes, u"TYPE"));
        bulletColor = ParseHTMLColor(HTMLAttributeValue(attributes, u"COLOR"), clNone);
    }
    // A second item on a line starts the next one; it adds nothing here.
    if (listItemSeen && !layoutFixed) {
        overflow = true;
        return;
    }
    listItemSeen = true;
    // The clamp keeps level * 12 far inside int range. Example at level 2: width grows by 24, the
    // bullet goes 12 past the pen, and the text starts 24 past it after the step at the end.
    const int level = std::clamp(state.listLevel, 0, 1000);
    line.width = sat(static_cast<long long>(line.width) + level * 12);
    penX = sat(static_cast<long long>(penX) + level * 12 - 12);

    // Hidden items still take their indent and bullet space, but nothing is drawn.
    if (draw && !state.hidden) {
        if (!type.isEmpty()) {
            const TColor color = bulletColor == clNone ? state.font.color : bulletColor;
            const TColor brush = brushOf(canvas);
            const TColor pen = canvas.penColor();
            canvas.setBrushColor(color);
            canvas.setPenColor(color);
            const CanvasRect box{penX, lineRect.top + 2, penX + 8, lineRect.top + 10};
            // A TYPE other than SQUARE or CIRCLE draws nothing but still takes the bullet's space.
            if (type == QLatin1StringView("SQUARE"))
                canvas.rectangle(box);
            else if (type == QLatin1StringView("CIRCLE"))
                canvas.ellipse(box);
            canvas.setBrushColor(brush);
            canvas.setPenColor(pen);
        } else {
            // The bullet is the character a symbol font keeps at 0xB7, drawn
            // from the text font, which carries it at its proper code point.
            CanvasFont bulletFont = state.font;
            if (bulletColor != clNone)
                bulletFont.color = bulletColor;
            canvas.setFont(bulletFont);
            canvas.textOut(penX, lineRect.top,
                           state.listLevel % 2 == 1 ? QString(QChar(0x2022)) : QStringLiteral("o"));
            applyFont();
        }
    }
    penX = sat(static_cast<long long>(penX) + 12);
}

void LinePass::image(QStringView tag)
{
    ++state.imageCounter;
    const QStringView attributes = HTMLTagAttributes(tag, 3);
    QString source = HTMLAttributeValue(attributes, u"SRC");
    bool hasAlt = false;
    const QString alt = HTMLAttributeValue(attributes, u"ALT", &hasAlt);
    // For the image the probe last hit, a present ALT value replaces the source, upper-cased.
    if (hasAlt && state.imageCounter == ctx.imageUnderProbe)
        source = HTMLUpper(alt);
    // Sizes of 0 or less are taken as absent.
    const int w0 = std::clamp(HTMLLeadingInteger(HTMLAttributeValue(attributes, u"WIDTH")), 0,
                              kHTMLCoordinateLimit);
    const int h0 = std::clamp(HTMLLeadingInteger(HTMLAttributeValue(attributes, u"HEIGHT")), 0,
                              kHTMLCoordinateLimit);

    const HTMLResolvedPicture p = resolvePicture(source);
    int width = p.width;
    int height = p.height;
    // Given sizes apply only to a picture; with one of them the other follows the aspect ratio.
    // Example: a 200x100 picture with WIDTH=50 gets height 25.
    if (p.kind == HTMLResolvedPicture::Picture) {
        if (w0 > 0 && h0 > 0) {
            width = w0;
            height = h0;
        } else if (w0 > 0) {
            width = w0;
            height = sat(std::llround(double(p.height) * w0 / p.width));
        } else if (h0 > 0) {
            width = sat(std::llround(double(p.width) * h0 / p.height));
            height = h0;
        }
    }
    // Layout advances by the size scaled to the canvas resolution.
    const int ppi = canvas.pixelsPerInch();
    const int layoutWidth = scaleToCanvas(width, ppi);
    const int layoutHeight = scaleToCanvas(height, ppi);

    if (hasAlt && params.anchorMap)
        params.anchorMap->hoverPicture(state.imageCounter);
    if (state.inAnchor) {
        // Inside an anchor the picture is recorded, and a probe strictly inside its box names this
        // anchor. Example: left 10, probeX 45, width so far 20, picture 32 wide: x=35 lies between
        // 20 and 52.
        recordPicture(layoutWidth, layoutHeight);
        const long long x = static_cast<long long>(params.probeX) - lineRect.left;
        const long long y = params.probeY;
        if (x > line.width && x < static_cast<long long>(line.width) + layoutWidth &&
            y > lineRect.top && y < static_cast<long long>(lineRect.top) + layoutHeight) {
            line.pictureHit = true;
            ctx.result.anchorValue = state.anchorValue;
            ctx.imageUnderProbe = state.imageCounter;
        }
    }

    const long long span = static_cast<long long>(lineRect.right) - lineRect.left;
    // A picture that does not fit the rest of the line moves to the next one, unless it is wider
    // than the whole line, which would overflow every time and so is placed anyway. Example: span
    // 100, width 70, picture 40 overflows; picture 120 is placed.
    if (!layoutFixed && span < static_cast<long long>(layoutWidth) + line.width &&
        layoutWidth < span) {
        overflow = true;
        return;
    }
    if (draw && !drawAtPen(p) && p.kind == HTMLResolvedPicture::Picture) {
        // Any given size stretches the picture into that box; otherwise it is drawn at its own
        // size.
        if (w0 > 0 || h0 > 0)
            p.picture->stretchDraw(canvas,
                                   {penX, lineRect.top, sat(penX + static_cast<long long>(width)),
                                    sat(lineRect.top + static_cast<long long>(height))});
        else
            p.picture->draw(canvas, penX, lineRect.top);
    }
    line.width = sat(static_cast<long long>(line.width) + layoutWidth);
    penX = sat(static_cast<long long>(penX) + layoutWidth);
    line.height = std::max(line.height, layoutHeight);

    const int g = canvas.textHeight(kGh);
    // Alignment matches a value starting right after a quote. Example: line height 40 and text
    // height 16 give a raise of 24 for TOP and 12 for MIDDLE.
    if (attributes.contains(QLatin1StringView("ALIGN"), Qt::CaseInsensitive)) {
        if (attributes.contains(QLatin1StringView("\"TOP"), Qt::CaseInsensitive))
            line.imageRaise = line.height - g;
        else if (attributes.contains(QLatin1StringView("\"MIDDLE"), Qt::CaseInsensitive))
            line.imageRaise = (line.height - g) / 2;
    }
    // WRAP overrides alignment: the line keeps the text height and no raise.
    if (attributes.contains(QLatin1StringView("WRAP"), Qt::CaseInsensitive)) {
        line.height = g;
        line.imageRaise = 0;
    }
}

} // namespace htmlline
