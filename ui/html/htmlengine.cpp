#include "ui/html/htmlengine.h"

#include "ui/html/anchormap.h"
#include "ui/html/htmlbreak.h"
#include "ui/html/htmlmarkup.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Sums of coordinates stay within this range, whatever the markup says.
constexpr long long kSumLimit = 1LL << 30;

int sat(long long v)
{
    return int(std::clamp(v, -kSumLimit, kSumLimit));
}

const QString kGh = QStringLiteral("gh");

int scaleToCanvas(int v, int ppi)
{
    return sat(std::llround(double(v) * ppi / 96.0));
}

TColor brushOf(const Canvas &canvas)
{
    return canvas.brushClear() ? clNone : canvas.brushColor();
}

// One pass of RenderHTMLLine: the pen, the working rectangle and the flags
// that end the line live here.
class LinePass {
public:
    LinePass(HTMLRenderContext &ctx, HTMLTextState &state, HTMLLine &line, const QString &text,
             qsizetype &pos, HTMLLineMode mode, const CanvasRect &lineRect, bool layoutFixed)
        : ctx(ctx), canvas(ctx.canvas), params(ctx.params), state(state), line(line), text(text),
          pos(pos), draw(mode == HTMLLineMode::Draw), lineRect(lineRect), layoutFixed(layoutFixed)
    {
    }

    QString run();

private:
    qsizetype remaining() const { return text.size() - pos; }
    bool atTag() const { return pos < text.size() && text.at(pos) == QLatin1Char('<'); }
    QStringView rest() const { return QStringView(text).mid(pos); }
    void applyFont() { canvas.setFont(state.font); }

    void textRun();
    // What a hit test needs of an anchor's run or picture, for the anchor map.
    void recordRun(int runWidth);
    void recordPicture(int width, int height);
    void drawRun(const QString &run);
    void applyTag();
    void zigzag(int from, int to);
    void fillParagraphLine();

    // The tags: each action gets the text from the tag's "<" on.
    using TagAction = void (LinePass::*)(QStringView tag);
    static TagAction actionOf(HTMLTag tag);
    template <bool CanvasFont::*style, bool on> void fontStyle(QStringView)
    {
        state.font.*style = on;
        applyFont();
    }
    template <bool HTMLTextState::*flag, bool on> void stateFlag(QStringView) { state.*flag = on; }
    template <bool on> void errorMark(QStringView)
    {
        if (draw)
            state.errorMark = on;
    }
    void openAnchor(QStringView tag);
    void closeAnchor(QStringView);
    void blink(QStringView);
    void baseColor(QStringView);
    void lineBreak(QStringView);
    void endLine(QStringView);
    void font(QStringView tag);
    void closeFont(QStringView);
    void highlight(QStringView);
    void closeHighlight(QStringView);
    void indent(QStringView tag);
    void offset(QStringView tag);
    void closeOffset(QStringView);
    void paragraph(QStringView tag);
    void closeParagraph(QStringView);
    void rotate(QStringView tag);
    void closeRotate(QStringView);
    void closeScript(QStringView);
    void list(QStringView);
    void closeList(QStringView);
    void body(QStringView tag);
    void bodyPicture(const QString &source, int which);
    void rule(QStringView tag);
    void listItem(QStringView tag);
    void image(QStringView tag);

    HTMLResolvedPicture resolvePicture(const QString &source) const;
    // Draws an image-list image or an icon at the pen; false for other kinds.
    bool drawAtPen(const HTMLResolvedPicture &p);

    HTMLRenderContext &ctx;
    Canvas &canvas;
    const HTMLRenderParams &params;
    HTMLTextState &state;
    HTMLLine &line;
    const QString &text;
    qsizetype &pos;
    const bool draw;
    const CanvasRect lineRect;
    const bool layoutFixed;

    QString consumed;
    bool lineEnd = false;
    bool overflow = false;
    bool listItemSeen = false;
    int trailingSpace = 0;
    int penX = 0;
    int workBottom = 0;
};

QString LinePass::run()
{
    line.textHit = false;
    line.pictureHit = false;
    if (params.anchorMap)
        params.anchorMap->passStarted();
    line.width = 0;
    // A SUB or SUP left open ends with its line.
    state.subscript = false;
    state.superscript = false;
    workBottom = lineRect.bottom - line.subscriptExtra;
    penX = sat(static_cast<long long>(lineRect.left) + ctx.carriedOffset);
    if (draw && state.paragraphBackground)
        fillParagraphLine();

    while (pos < text.size() && !lineEnd && !overflow) {
        textRun();
        if (atTag() && remaining() <= 2)
            pos = text.size();
        if (lineEnd || !atTag() || remaining() < 3)
            continue;
        applyTag();
        if (overflow)
            continue; // the tag starts the next line
        const qsizetype close = text.indexOf(QLatin1Char('>'), pos);
        if (close >= 0) {
            consumed.append(QStringView(text).mid(pos, close + 1 - pos));
            pos = close + 1;
        } else {
            pos = text.size();
        }
    }

    line.width = sat(static_cast<long long>(line.width) - trailingSpace);
    if (line.width > ctx.result.width)
        ctx.result.width = sat(static_cast<long long>(line.width) + 2);
    return consumed;
}

void LinePass::textRun()
{
    const qsizetype n = HTMLRunLength(rest(), params.wordWrap);
    if (n <= 0)
        return;
    // The run borrows the text's characters; replacing entities copies it.
    QString run = QString::fromRawData(text.constData() + pos, n);
    const bool replaced = ReplaceRunEntities(run);

    // Every run cut from the line sets its height, also one that is hidden
    // or that moves on to the next line.
    const int h = canvas.textHeight(run);
    if (state.subscript)
        line.subscriptExtra = std::max(line.subscriptExtra, h / 4);
    if (state.superscript)
        line.superscriptExtra = std::max(line.superscriptExtra, h / 4);
    line.height = std::max(line.height, h);

    if (state.hidden) {
        // Hidden text counts for the plain text only.
        if (ctx.collectPlainText)
            ctx.result.plainText.append(run);
        pos += n;
        return;
    }

    int runWidth = 0;
    if (!draw) {
        CanvasRect r = lineRect;
        canvas.drawText(run, r, ctx.flags | DT_CALCRECT);
        runWidth = r.width();
        line.width = sat(static_cast<long long>(line.width) + runWidth);
        if (state.inAnchor) {
            recordRun(runWidth);
            const long long x = static_cast<long long>(params.probeX) - lineRect.left;
            if (x >= static_cast<long long>(line.width) - runWidth && x <= line.width) {
                line.textHit = true;
                if (params.probeY > lineRect.top) {
                    ctx.result.anchorValue = state.anchorValue;
                    ctx.pointerInAnchor = true;
                }
            }
        }
    } else {
        drawRun(run);
    }

    bool fits = true;
    if (!layoutFixed && params.wordWrap) {
        const long long available =
            static_cast<long long>(lineRect.right) - lineRect.left - ctx.carriedOffset;
        fits = HTMLRunFits(line.width, draw ? 0 : runWidth, available);
    }
    if (!fits) {
        // The run stays for the next line and does not count on this one.
        lineEnd = true;
        line.width = sat(static_cast<long long>(line.width) - runWidth);
        return;
    }

    if (ctx.collectPlainText)
        ctx.result.plainText.append(run);
    consumed.append(QStringView(text).mid(pos, n));
    pos += n;
    trailingSpace =
        run.endsWith(QLatin1Char(' ')) && !replaced ? canvas.textWidth(QStringLiteral(" ")) : 0;
}

void LinePass::recordRun(int runWidth)
{
    if (!params.anchorMap)
        return;
    const long long right = static_cast<long long>(lineRect.left) + line.width;
    params.anchorMap->anchorRun({right - runWidth, right, lineRect.top, state.anchorValue});
}

void LinePass::recordPicture(int width, int height)
{
    if (!params.anchorMap)
        return;
    const long long left = static_cast<long long>(lineRect.left) + line.width;
    const long long top = lineRect.top;
    params.anchorMap->anchorPicture(
        {left, left + width, top, top + height, state.anchorValue, state.imageCounter});
}

void LinePass::drawRun(const QString &run)
{
    CanvasRect work{penX, lineRect.top, lineRect.right, workBottom};
    if (state.superscript)
        work.bottom -= line.superscriptExtra;
    if (state.subscript)
        work.bottom += line.subscriptExtra;
    work.bottom -= line.imageRaise;
    const unsigned drawFlags = ctx.flags & ~unsigned(DT_EXTERNALLEADING);

    if (state.shadow) {
        const TColor color = state.font.color;
        canvas.setFontColor(params.shadowColor);
        CanvasRect shadow = work.translated(params.shadowOffset, params.shadowOffset);
        canvas.drawText(run, shadow, drawFlags);
        canvas.setFontColor(color);
    }
    if (!(ctx.flags & DT_END_ELLIPSIS)) {
        // Nothing is shortened: the run ends where its drawn cell ends, and
        // a run wider than the line is drawn past its edge.
        CanvasRect box;
        work.right = kSumLimit;
        canvas.drawText(run, work, drawFlags, &box);
        work.right = box.right;
    } else {
        CanvasRect measured = work;
        canvas.drawText(run, measured, ctx.flags | DT_CALCRECT);
        work.right = measured.right;
        // Without wrapping, a run that starts at the very edge is left out
        // rather than squeezed into an ellipsis alone.
        if (params.wordWrap || penX < lineRect.right - canvas.textWidth(QStringLiteral("w")))
            canvas.drawText(run, work, drawFlags);
    }
    if (state.errorMark)
        zigzag(penX, work.right);
    penX = work.right;
}

void LinePass::zigzag(int from, int to)
{
    canvas.setPenColor(clRed);
    canvas.setPenWidth(1);
    int x = from - (((from % 2) + 2) % 2);
    int offset = (((x % 4) + 4) % 4) == 0 ? 2 : 0;
    const int bottom = lineRect.bottom;
    canvas.moveTo(x, bottom + offset - 1);
    while (x < to) {
        offset = offset == 2 ? 0 : 2;
        canvas.lineTo(x + 2, bottom + offset - 1);
        x += 2;
    }
}

// The line takes the current brush, so a background changed inside the
// paragraph (FONT BGCOLOR, HI) carries on to its next lines.
void LinePass::fillParagraphLine()
{
    const CanvasRect band{ctx.rect.left, lineRect.top, ctx.rect.right,
                          sat(static_cast<long long>(lineRect.top) + line.height)};
    const TColor brush = brushOf(canvas);
    if (brush != clNone) {
        canvas.setPenColor(brush);
        canvas.fillSolid(band, brush);
        return;
    }
    // A gradient leaves the brush clear; its lines repeat the gradient.
    if (state.paragraphColorTo != clNone) {
        DrawHTMLGradient(canvas, state.paragraphColor, state.paragraphColorTo, 64, band, true);
        canvas.setBrushColor(clNone);
    }
}

void LinePass::applyTag()
{
    const QStringView tag = rest();
    if (const TagAction action = actionOf(IdentifyHTMLTag(tag)))
        (this->*action)(tag);
}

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

void LinePass::baseColor(QStringView)
{
    state.font.color = ctx.baseFont.color;
    applyFont();
}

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
    state.savedHighlightFont = clNone;
    applyFont();
}

void LinePass::indent(QStringView tag)
{
    QString value;
    bool clean = false;
    int n = 0;
    if (HTMLLetterAttribute(tag, QLatin1Char('x'), value))
        n = value.toInt(&clean);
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

void LinePass::closeParagraph(QStringView)
{
    lineEnd = true;
    if (draw) {
        canvas.setBrushColor(state.savedParagraphBrush);
        state.paragraphBackground = false;
    }
}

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
    if (state.listLevel >= 1) {
        --state.listLevel;
        return;
    }
    state.font.underline = false;
    applyFont();
}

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
    if (!(params.hoverTextColor != clNone && params.hoverStyling && isHover))
        state.font.color = params.linkColor;
    applyFont();
    state.inAnchor = true;
    // The value is whatever stands between the first two quotes, whatever
    // the attribute is called.
    const QStringView attributes = HTMLTagAttributes(tag, 1);
    const qsizetype q1 = attributes.indexOf(QLatin1Char('"'));
    const qsizetype q2 = q1 < 0 ? -1 : attributes.indexOf(QLatin1Char('"'), q1 + 1);
    state.anchorValue = q2 < 0 ? QString() : attributes.mid(q1 + 1, q2 - q1 - 1).toString();
    ctx.anchorStartWidth = line.width;
    ctx.anchorStartTop = lineRect.top;
    if (params.anchorMap)
        params.anchorMap->anchorOpened(line.width, lineRect.top);
}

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
        if (ctx.anchorStartTop != lineRect.top) {
            ctx.anchorStartWidth = 0;
            ctx.anchorStartTop = lineRect.top;
        }
        ctx.result.hoverRect = {
            sat(static_cast<long long>(lineRect.left) + ctx.anchorStartWidth), ctx.anchorStartTop,
            sat(static_cast<long long>(lineRect.left) + line.width), lineRect.bottom};
        ctx.result.mouseAnchor = state.anchorCounter;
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
    if (found && !face.isEmpty())
        state.font.name = HTMLUpper(face);
    const QString color = HTMLAttributeValue(attributes, u" COLOR", &found);
    if (found)
        state.font.color = ParseHTMLColor(color, state.font.color);
    if (attributes.contains(QLatin1StringView("SIZE"), Qt::CaseInsensitive))
        state.font.setSize(HTMLFontSizeToPoints(HTMLNumberAfter(attributes, u"SIZE")));
    if (draw) {
        const QString background = HTMLAttributeValue(attributes, u"BGCOLOR", &found);
        if (found) {
            const TColor brush = brushOf(canvas);
            state.savedFontBackground = brush;
            canvas.setBrushColor(ParseHTMLColor(background, brush));
        }
    }
    applyFont();
}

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

    if (!draw || !attributes.contains(QLatin1StringView("BGCOLOR"), Qt::CaseInsensitive))
        return;
    const TColor from = ParseHTMLColor(HTMLAttributeValue(attributes, u"BGCOLOR"), clNone);
    state.paragraphBackground = true;
    state.paragraphColor = from;
    if (attributes.contains(QLatin1StringView("BGCOLORTO"), Qt::CaseInsensitive)) {
        const TColor to = ParseHTMLColor(HTMLAttributeValue(attributes, u"BGCOLORTO"), clNone);
        state.paragraphColorTo = to;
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
    state.savedParagraphBrush = brushOf(canvas);
    if (from == clNone)
        return;
    canvas.setBrushColor(from);
    canvas.setPenColor(from);
    canvas.fillRect({ctx.rect.left, lineRect.top, ctx.rect.right, workBottom});
}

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
    for (int which = 0; which < 3; ++which) {
        bool found = false;
        const QString source = HTMLAttributeValue(attributes, names[which], &found);
        if (found && !source.isEmpty())
            bodyPicture(source, which);
    }
}

HTMLResolvedPicture LinePass::resolvePicture(const QString &source) const
{
    const HTMLPictureSources sources{params.pictureContainer, params.pictureCache, params.images,
                                     params.loadPictures};
    return ResolveHTMLPicture(source, sources);
}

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
    if (drawAtPen(p) || p.kind != HTMLResolvedPicture::Picture)
        return;
    if (p.width <= 0 || p.height <= 0)
        return;
    const CanvasRect &r = ctx.rect;
    canvas.pushClip(r);
    if (which == 0)
        canvas.tileImage(r, p.picture->image());
    else if (which == 1)
        p.picture->draw(canvas, r.left, r.top);
    else
        p.picture->draw(canvas, r.right - p.width, r.top);
    canvas.popClip();
}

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
    const int level = std::clamp(state.listLevel, 0, 1000);
    line.width = sat(static_cast<long long>(line.width) + level * 12);
    penX = sat(static_cast<long long>(penX) + level * 12 - 12);

    if (draw && !state.hidden) {
        if (!type.isEmpty()) {
            const TColor color = bulletColor == clNone ? state.font.color : bulletColor;
            const TColor brush = brushOf(canvas);
            const TColor pen = canvas.penColor();
            canvas.setBrushColor(color);
            canvas.setPenColor(color);
            const CanvasRect box{penX, lineRect.top + 2, penX + 8, lineRect.top + 10};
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
    const int ppi = canvas.pixelsPerInch();
    const int layoutWidth = scaleToCanvas(width, ppi);
    const int layoutHeight = scaleToCanvas(height, ppi);

    if (hasAlt && params.anchorMap)
        params.anchorMap->hoverPicture(state.imageCounter);
    if (state.inAnchor) {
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
    if (!layoutFixed && span < static_cast<long long>(layoutWidth) + line.width &&
        layoutWidth < span) {
        overflow = true;
        return;
    }
    if (draw && !drawAtPen(p) && p.kind == HTMLResolvedPicture::Picture) {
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
    if (attributes.contains(QLatin1StringView("ALIGN"), Qt::CaseInsensitive)) {
        if (attributes.contains(QLatin1StringView("\"TOP"), Qt::CaseInsensitive))
            line.imageRaise = line.height - g;
        else if (attributes.contains(QLatin1StringView("\"MIDDLE"), Qt::CaseInsensitive))
            line.imageRaise = (line.height - g) / 2;
    }
    if (attributes.contains(QLatin1StringView("WRAP"), Qt::CaseInsensitive)) {
        line.height = g;
        line.imageRaise = 0;
    }
}

} // namespace

QString RenderHTMLLine(HTMLRenderContext &ctx, HTMLTextState &state, HTMLLine &line,
                       const QString &text, qsizetype &pos, HTMLLineMode mode,
                       const CanvasRect &lineRect, bool layoutFixed)
{
    LinePass pass(ctx, state, line, text, pos, mode, lineRect, layoutFixed);
    return pass.run();
}

void DrawHTMLGradient(Canvas &canvas, TColor c1, TColor c2, int n, const CanvasRect &r,
                      bool horizontal)
{
    if (n <= 0)
        n = 1;
    const TColor from = ColorToRGB(c1);
    const TColor to = ColorToRGB(c2);
    const int r1 = GetRValue(from), g1 = GetGValue(from), b1 = GetBValue(from);
    const int dr = GetRValue(to) - r1, dg = GetGValue(to) - g1, db = GetBValue(to) - b1;
    const long long extent = horizontal ? static_cast<long long>(r.right) - r.left
                                        : static_cast<long long>(r.bottom) - r.top;
    const double size = double(extent) / n;
    const long long origin = horizontal ? r.left : r.top;
    const long long end = horizontal ? r.right : r.bottom;
    TColor band = from;
    for (int k = 0; k < n; ++k) {
        band = RGBColor(r1 + int(std::lround(double(k) * dr / n)),
                        g1 + int(std::lround(double(k) * dg / n)),
                        b1 + int(std::lround(double(k) * db / n)));
        const long long start = origin + std::llround(k * size);
        const long long stop = std::min(end, start + static_cast<long long>(size) + 1);
        if (stop <= start)
            continue;
        const CanvasRect part = horizontal ? CanvasRect{sat(start), r.top, sat(stop), r.bottom}
                                           : CanvasRect{r.left, sat(start), r.right, sat(stop)};
        canvas.fillSolid(part, band);
    }
    canvas.setPenColor(band);
    canvas.setBrushColor(band);
}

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
