#pragma once

// Inside the Mini-HTML engine: one pass over one line. Its runs are measured,
// drawn and recorded in htmllinepass.cpp, its tags are handled in
// htmltags.cpp.

#include "ui/html/htmlline.h"
#include "ui/html/htmlmarkup.h"
#include "ui/html/htmlpicture.h"

#include <QString>
#include <QStringView>

namespace htmlline {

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

} // namespace htmlline
