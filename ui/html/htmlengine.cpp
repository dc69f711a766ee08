#include "ui/html/htmlengine.h"

#include "ui/html/htmlbreak.h"
#include "ui/html/htmlmarkup.h"

#include <algorithm>
#include <cmath>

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
    void drawRun(const QString &run);
    void applyTag();
    void openAnchor(QStringView tag);
    void closeAnchor();
    void font(QStringView tag);
    void closeFont();
    void paragraph(QStringView tag);
    void body(QStringView tag);
    void bodyPicture(const QString &source, int which);
    void rule(QStringView tag);
    void listItem(QStringView tag);
    void image(QStringView tag);
    void zigzag(int from, int to);
    void fillParagraphLine();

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
    line.width = 0;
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

    if (state.hidden) {
        // Hidden text counts for the plain text only.
        if (ctx.collectPlainText)
            ctx.result.plainText.append(run);
        pos += n;
        return;
    }

    const int h = canvas.textHeight(run);
    int runWidth = 0;
    if (!draw) {
        CanvasRect r = lineRect;
        canvas.drawText(run, r, ctx.flags | DT_CALCRECT);
        runWidth = r.width();
        line.width = sat(static_cast<long long>(line.width) + runWidth);
        if (state.inAnchor) {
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

    if (state.subscript)
        line.subscriptExtra = std::max(line.subscriptExtra, h / 4);
    if (state.superscript)
        line.superscriptExtra = std::max(line.superscriptExtra, h / 4);
    line.height = std::max(line.height, h);
    if (ctx.collectPlainText)
        ctx.result.plainText.append(run);
    consumed.append(QStringView(text).mid(pos, n));
    pos += n;
    trailingSpace =
        run.endsWith(QLatin1Char(' ')) && !replaced ? canvas.textWidth(QStringLiteral(" ")) : 0;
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

void LinePass::fillParagraphLine()
{
    const CanvasRect band{ctx.rect.left, lineRect.top, ctx.rect.right,
                          sat(static_cast<long long>(lineRect.top) + line.height)};
    if (state.paragraphColorTo != clNone) {
        const TColor brush = brushOf(canvas);
        DrawHTMLGradient(canvas, state.paragraphColor, state.paragraphColorTo, 64, band, true);
        canvas.setBrushColor(brush);
        return;
    }
    if (state.paragraphColor == clNone)
        return;
    canvas.setPenColor(state.paragraphColor);
    canvas.fillSolid(band, state.paragraphColor);
}

void LinePass::applyTag()
{
    const QStringView tag = rest();
    switch (IdentifyHTMLTag(tag)) {
    case HTMLTag::None:
        break;
    case HTMLTag::Anchor:
        openAnchor(tag);
        break;
    case HTMLTag::EndAnchor:
        closeAnchor();
        break;
    case HTMLTag::Bold:
        state.font.bold = true;
        applyFont();
        break;
    case HTMLTag::EndBold:
        state.font.bold = false;
        applyFont();
        break;
    case HTMLTag::Blink:
        // Labels always show the off phase: the text takes the background colour.
        state.font.color = ctx.entryBrushColor;
        applyFont();
        break;
    case HTMLTag::EndBaseColor:
        state.font.color = ctx.baseFont.color;
        applyFont();
        break;
    case HTMLTag::Body:
        if (draw)
            body(tag);
        break;
    case HTMLTag::Break:
        lineEnd = true;
        if (ctx.collectPlainText)
            ctx.result.plainText.append(QLatin1Char('\r'));
        break;
    case HTMLTag::Error:
        if (draw)
            state.errorMark = true;
        break;
    case HTMLTag::EndError:
        if (draw)
            state.errorMark = false;
        break;
    case HTMLTag::Font:
        font(tag);
        break;
    case HTMLTag::EndFont:
        closeFont();
        break;
    case HTMLTag::Highlight:
        if (draw) {
            state.savedHighlightFont = state.font.color;
            state.savedHighlightBrush = brushOf(canvas);
            canvas.setBrushColor(clHighlight);
            state.font.color = clHighlightText;
            applyFont();
        }
        break;
    case HTMLTag::EndHighlight:
        // A closing tag without its HI has nothing to return to; taking the
        // empty saved colour would make the rest of the text invisible.
        if (draw && state.savedHighlightFont != clNone) {
            state.font.color = state.savedHighlightFont;
            canvas.setBrushColor(state.savedHighlightBrush);
            state.savedHighlightFont = clNone;
            applyFont();
        }
        break;
    case HTMLTag::Rule:
        lineEnd = true;
        if (draw)
            rule(tag);
        break;
    case HTMLTag::Italic:
        state.font.italic = true;
        applyFont();
        break;
    case HTMLTag::EndItalic:
        state.font.italic = false;
        applyFont();
        break;
    case HTMLTag::Indent: {
        QString value;
        bool clean = false;
        int n = 0;
        if (HTMLLetterAttribute(tag, QLatin1Char('x'), value))
            n = value.toInt(&clean);
        if (clean) {
            n = ClampHTMLCoordinate(n);
            // While drawing, runs do not add to the line width; the pen
            // tells how far the line has come.
            const long long sofar =
                draw ? static_cast<long long>(penX) - lineRect.left : line.width;
            if (sofar <= n) {
                line.width = n;
                penX = sat(static_cast<long long>(lineRect.left) + n);
            }
        }
        break;
    }
    case HTMLTag::Image:
        image(tag);
        break;
    case HTMLTag::ListItem:
        listItem(tag);
        break;
    case HTMLTag::EndListItem:
        lineEnd = true;
        break;
    case HTMLTag::Offset: {
        QString value;
        int n = 0;
        if (HTMLLetterAttribute(tag, QLatin1Char('x'), value))
            n = ClampHTMLCoordinate(value.toInt());
        penX = n;
        line.width = n;
        line.offsetValue = n;
        break;
    }
    case HTMLTag::EndOffset:
        line.offsetValue = 0;
        break;
    case HTMLTag::Paragraph:
        paragraph(tag);
        break;
    case HTMLTag::EndParagraph:
        lineEnd = true;
        if (draw) {
            canvas.setBrushColor(state.savedParagraphBrush);
            state.paragraphBackground = false;
        }
        break;
    case HTMLTag::Rotate: {
        QString value;
        int n = 0;
        if (HTMLLetterAttribute(tag, QLatin1Char('a'), value))
            n = value.toInt() % 360;
        state.rotation = n;
        state.font.orientation = n * 10;
        applyFont();
        break;
    }
    case HTMLTag::EndRotate:
        state.rotation = 0;
        state.font.orientation = 0;
        applyFont();
        break;
    case HTMLTag::Strike:
        state.font.strikeOut = true;
        applyFont();
        break;
    case HTMLTag::EndStrike:
        state.font.strikeOut = false;
        applyFont();
        break;
    case HTMLTag::Shadow:
        state.shadow = true;
        break;
    case HTMLTag::EndShadow:
        state.shadow = false;
        break;
    case HTMLTag::Subscript:
        state.subscript = true;
        break;
    case HTMLTag::Superscript:
        state.superscript = true;
        break;
    case HTMLTag::EndScript:
        state.subscript = false;
        state.superscript = false;
        break;
    case HTMLTag::Underline:
        state.font.underline = true;
        applyFont();
        break;
    case HTMLTag::EndUnderline:
        state.font.underline = false;
        applyFont();
        break;
    case HTMLTag::List:
        ++state.listLevel;
        lineEnd = true;
        break;
    case HTMLTag::EndList:
        if (state.listLevel >= 1) {
            --state.listLevel;
        } else {
            state.font.underline = false;
            applyFont();
        }
        break;
    case HTMLTag::Hidden:
        state.hidden = true;
        break;
    case HTMLTag::EndHidden:
        state.hidden = false;
        break;
    }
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
}

void LinePass::closeAnchor()
{
    if (draw && (!params.hoverStyling || state.anchorCounter == params.hoverAnchor)) {
        state.font.underline = false;
        if (params.hoverBackground != clNone)
            canvas.setBrushColor(state.savedAnchorBrush);
    }
    state.font.color = ctx.baseFont.color;
    applyFont();
    state.inAnchor = false;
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

void LinePass::closeFont()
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

void LinePass::bodyPicture(const QString &source, int which)
{
    const HTMLPictureSources sources{params.pictureContainer, params.pictureCache, params.images};
    const HTMLResolvedPicture p = ResolveHTMLPicture(source, sources);
    switch (p.kind) {
    case HTMLResolvedPicture::Nothing:
        return;
    case HTMLResolvedPicture::ListImage:
        params.images->draw(canvas, penX, lineRect.top, p.index);
        return;
    case HTMLResolvedPicture::Icon:
        canvas.drawImage(penX, lineRect.top, p.icon);
        return;
    case HTMLResolvedPicture::Picture:
        break;
    }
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

    const HTMLPictureSources sources{params.pictureContainer, params.pictureCache, params.images};
    const HTMLResolvedPicture p = ResolveHTMLPicture(source, sources);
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

    if (state.inAnchor) {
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
    if (draw) {
        switch (p.kind) {
        case HTMLResolvedPicture::Nothing:
            break;
        case HTMLResolvedPicture::ListImage:
            params.images->draw(canvas, penX, lineRect.top, p.index);
            break;
        case HTMLResolvedPicture::Icon:
            canvas.drawImage(penX, lineRect.top, p.icon);
            break;
        case HTMLResolvedPicture::Picture:
            if (w0 > 0 || h0 > 0)
                p.picture->stretchDraw(
                    canvas, {penX, lineRect.top, sat(penX + static_cast<long long>(width)),
                             sat(lineRect.top + static_cast<long long>(height))});
            else
                p.picture->draw(canvas, penX, lineRect.top);
            break;
        }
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

bool RenderHTMLText(Canvas &canvas, const QString &text, const CanvasRect &rect,
                    const HTMLRenderParams &params, HTMLRenderResult &result)
{
    HTMLRenderContext ctx(canvas, params, result);
    ctx.rect = rect;

    const TColor entryBrush = canvas.brushColor();
    const bool entryBrushClear = canvas.brushClear();
    const TColor entryPen = canvas.penColor();
    const int entryPenWidth = canvas.penWidth();
    ctx.entryBrushColor = entryBrushClear ? clNone : entryBrush;
    canvas.setBrushColor(clNone);
    ctx.baseFont = canvas.font();
    HTMLTextState measureState;
    measureState.font = ctx.baseFont;
    HTMLTextState drawState = measureState;

    const HTMLPreparedText prepared = PrepareHTMLText(text, params.wordWrap);
    ctx.flags = prepared.flags;
    QString remaining = prepared.text;
    qsizetype pos = 0;

    result.width = 0;
    result.height = 0;
    result.anchorCount = 0;
    result.mouseAnchor = -1;
    result.plainText.clear();
    const int lineSpacing = ClampHTMLCoordinate(params.lineSpacing);
    CanvasRect lineRect = rect;
    bool hit = false;

    while (pos < remaining.size()) {
        canvas.setFont(measureState.font);
        const int g = canvas.textHeight(kGh);
        HTMLLine line;
        line.height = g;
        line.offsetValue = ctx.carriedOffset;
        // A line starts without the blanks around the rest of the text.
        remaining.truncate(HTMLLengthWithoutTrailingBlanks(remaining));
        pos = std::min(remaining.size(), pos + HTMLLeadingBlanks(QStringView(remaining).mid(pos)));

        const qsizetype before = pos;
        ctx.collectPlainText = true;
        const QString markup = RenderHTMLLine(ctx, measureState, line, remaining, pos,
                                              HTMLLineMode::Measure, lineRect, false);
        if (pos == before && pos < remaining.size())
            ++pos; // every line takes something; never loop on the same text
        measureState.font = canvas.font();

        line.height = sat(static_cast<long long>(line.height) + lineSpacing);
        CanvasRect drawRect = lineRect;
        const long long free = static_cast<long long>(drawRect.right) - drawRect.left - line.width;
        if (ctx.alignment == HTMLAlignment::Right) {
            if (static_cast<long long>(lineRect.right) - line.width > drawRect.left)
                drawRect.left = sat(static_cast<long long>(drawRect.right) - line.width);
        } else if (ctx.alignment == HTMLAlignment::Center) {
            if (free > 0)
                drawRect.left = sat(drawRect.left + free / 2);
        }
        drawRect.left = sat(static_cast<long long>(drawRect.left) + ctx.indent);
        const long long advance =
            static_cast<long long>(line.height) + line.subscriptExtra + line.superscriptExtra;
        drawRect.bottom = sat(lineRect.top + advance);

        // When only measuring with the probe above the text, the second
        // pass could find no anchor and would repeat the first pass's widths.
        if (!params.measureOnly || params.probeY >= rect.top) {
            canvas.setFont(drawState.font);
            line.offsetValue = ctx.carriedOffset;
            qsizetype markupPos = 0;
            ctx.collectPlainText = false;
            RenderHTMLLine(ctx, drawState, line, markup, markupPos,
                           params.measureOnly ? HTMLLineMode::Measure : HTMLLineMode::Draw,
                           drawRect, true);
            drawState.font = canvas.font();
        }

        if (line.textHit) {
            const long long h = canvas.textHeight(kGh);
            const long long bottom = static_cast<long long>(drawRect.bottom) - line.imageRaise;
            if (params.probeY > bottom - h && params.probeY < bottom)
                hit = true;
        }
        if (line.pictureHit)
            hit = true;
        ctx.carriedOffset = line.offsetValue;

        lineRect.top = sat(lineRect.top + advance);
        result.height = sat(result.height + advance);
        if (static_cast<long long>(lineRect.top) + g > rect.bottom)
            break;
    }

    canvas.flush();
    result.anchorCount = std::max(measureState.anchorCounter, drawState.anchorCounter);
    canvas.setFont(ctx.baseFont);
    if (result.height == 0)
        result.height = canvas.textHeight(kGh);
    if (entryBrushClear)
        canvas.setBrushColor(clNone);
    else
        canvas.setBrushColor(entryBrush);
    canvas.setPenColor(entryPen);
    canvas.setPenWidth(entryPenWidth);
    return hit;
}
