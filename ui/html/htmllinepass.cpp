// The runs of a line: measured, drawn, and recorded for hit tests.
#include "ui/html/htmllinepass.h"

#include "ui/html/anchormap.h"
#include "ui/html/htmlbreak.h"
#include "ui/html/htmlgradient.h"

namespace htmlline {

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

QString RenderHTMLLine(HTMLRenderContext &ctx, HTMLTextState &state, HTMLLine &line,
                       const QString &text, qsizetype &pos, HTMLLineMode mode,
                       const CanvasRect &lineRect, bool layoutFixed)
{
    LinePass pass(ctx, state, line, text, pos, mode, lineRect, layoutFixed);
    return pass.run();
}

} // namespace htmlline
