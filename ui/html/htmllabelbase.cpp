/*
 * Implements the behaviour shared by the Mini-HTML labels: property setters that either repaint or
 * lay the text out again, docking inside the parent, painting the background, bevels and border,
 * and turning mouse positions into anchors. relayout drops the cached hit-test layout and calls
 * the overridable layoutText, and a flag guards it against being re-entered through its own
 * resizes. Every measurement goes through PaintHTML, which writes the label's line spacing,
 * pictures and wrapping into the parameters before calling the engine. Hit tests answer from a
 * recorded AnchorMap when they can; otherwise they lay the text out again with the probe at the
 * mouse point and cache that answer.
 */
#include "ui/html/htmllabelbase.h"

#include "platform/canvaspainter.h"
#include "ui/html/htmlgradient.h"
#include "ui/html/htmlmarkup.h"

#include <QCursor>
#include <QDesktopServices>
#include <QEnterEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QUrl>

namespace {

// A probe point no text ever reaches.
constexpr int kFarAway = -(1 << 24);

// Paints the frame between outer and inner as four strips: full-width strips at the top and
// bottom, then left and right strips between them, so no pixel is filled twice.
void fillRing(Canvas &canvas, const CanvasRect &outer, const CanvasRect &inner, TColor color)
{
    canvas.fillSolid({outer.left, outer.top, outer.right, inner.top}, color);
    canvas.fillSolid({outer.left, inner.bottom, outer.right, outer.bottom}, color);
    canvas.fillSolid({outer.left, inner.top, inner.left, inner.bottom}, color);
    canvas.fillSolid({inner.right, inner.top, outer.right, inner.bottom}, color);
}

// Insets each side by `by`; a negative value grows the rectangle instead, which paintFrame uses
// for the border line.
CanvasRect shrunk(const CanvasRect &r, int by)
{
    return {r.left + by, r.top + by, r.right - by, r.bottom - by};
}

} // namespace

HTMLLabelBase::HTMLLabelBase(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    // Any change to the line list empties the picture cache and lays the text out again through
    // TextChanged.
    m_lines.setOnChange([this] { TextChanged(); });
    followParent(parent);
}

HTMLLabelBase::~HTMLLabelBase()
{
    // The callback captures this, so it is cleared before the label is destroyed.
    m_lines.setOnChange({});
}

void HTMLLabelBase::setHTMLText(const QStringList &lines)
{
    // A whole list arrives as one line: its line ends are dropped.
    QString text = lines.join(QString());
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    // An empty list still becomes one empty line.
    m_lines.setLines({text});
}

void HTMLLabelBase::setHTMLText(const QString &text)
{
    setHTMLText(QStringList{text});
}

CanvasFont HTMLLabelBase::Font() const
{
    return CanvasFont::fromQFont(font(), m_fontColor);
}

// The colour is kept apart from the QFont, so it is stored before the QFont is applied;
// fontChanged then lays the text out again because glyph sizes may have changed.
void HTMLLabelBase::setFont(const CanvasFont &f)
{
    m_fontColor = f.color;
    QWidget::setFont(f.toQFont());
    fontChanged();
}

void HTMLLabelBase::setFontColor(TColor color)
{
    if (m_fontColor == color)
        return;
    m_fontColor = color;
    fontChanged();
}

// A new font changes the text's size, so this lays the text out again instead of only repainting.
void HTMLLabelBase::fontChanged()
{
    relayout();
}

// Setters that only change colours call update; setters that can move text, such as bevels,
// border, spacing and ellipsis, call relayout instead.
void HTMLLabelBase::setColor(TColor color)
{
    if (m_color == color)
        return;
    m_color = color;
    update();
}

void HTMLLabelBase::setTransparent(bool transparent)
{
    if (m_transparent == transparent)
        return;
    m_transparent = transparent;
    update();
}

void HTMLLabelBase::setURLColor(TColor color)
{
    if (m_urlColor == color)
        return;
    m_urlColor = color;
    update();
}

void HTMLLabelBase::setImages(ImageList *images)
{
    if (m_images == images)
        return;
    // The old list's connections to this label are dropped, so its later signals no longer reach
    // the label.
    if (m_images)
        disconnect(m_images, nullptr, this, nullptr);
    m_images = images;
    if (images) {
        // A change to the list or its destruction both lead to a new layout.
        connect(images, &ImageList::changed, this, &HTMLLabelBase::imagesChanged);
        connect(images, &QObject::destroyed, this, &HTMLLabelBase::imagesChanged);
    }
    imagesChanged();
}

void HTMLLabelBase::imagesChanged()
{
    relayout();
}

void HTMLLabelBase::setPictureContainer(TPictureContainer *container)
{
    if (m_container == container)
        return;
    if (m_container)
        disconnect(m_container, nullptr, this, nullptr);
    m_container = container;
    if (container) {
        // A change to the container or its destruction both lead to a new layout.
        connect(container, &TPictureContainer::changed, this, &HTMLLabelBase::relayout);
        connect(container, &QObject::destroyed, this, &HTMLLabelBase::relayout);
    }
    relayout();
}

void HTMLLabelBase::setGradientType(LabelGradient type)
{
    if (m_gradientType == type)
        return;
    m_gradientType = type;
    update();
}

void HTMLLabelBase::setColorTo(TColor color)
{
    if (m_colorTo == color)
        return;
    m_colorTo = color;
    update();
}

void HTMLLabelBase::setLineWidth(int width)
{
    if (m_lineWidth == width)
        return;
    m_lineWidth = width;
    update();
}

void HTMLLabelBase::setBevelInner(LabelBevel bevel)
{
    if (m_bevelInner == bevel)
        return;
    m_bevelInner = bevel;
    relayout();
}

void HTMLLabelBase::setBevelOuter(LabelBevel bevel)
{
    if (m_bevelOuter == bevel)
        return;
    m_bevelOuter = bevel;
    relayout();
}

void HTMLLabelBase::setBevelWidth(int width)
{
    // Negative widths are stored as 0.
    width = std::max(0, width);
    if (m_bevelWidth == width)
        return;
    m_bevelWidth = width;
    relayout();
}

void HTMLLabelBase::setBorderWidth(int width)
{
    width = std::max(0, width);
    if (m_borderWidth == width)
        return;
    m_borderWidth = width;
    relayout();
}

void HTMLLabelBase::setBorderStyle(LabelBorder style)
{
    if (m_borderStyle == style)
        return;
    m_borderStyle = style;
    relayout();
}

void HTMLLabelBase::setBorderColor(TColor color)
{
    if (m_borderColor == color)
        return;
    m_borderColor = color;
    update();
}

// There is no early return for an unchanged value: setAutoSizeType and setAlign call this with the
// current value to shrink the label again and lay it out.
void HTMLLabelBase::setAutoSizing(bool autoSizing)
{
    m_autoSizing = autoSizing;
    if (autoSizing) {
        // A docked label starts small across its docking edge and grows to its text.
        if (m_align == alLeft || m_align == alRight)
            resize(6, height());
        else if (m_align == alTop || m_align == alBottom)
            resize(width(), 6);
    }
    relayout();
}

void HTMLLabelBase::setAutoSizeType(LabelAutoSize type)
{
    m_autoSizeType = type;
    setAutoSizing(m_autoSizing);
}

void HTMLLabelBase::setVAlignment(LabelVAlign alignment)
{
    if (m_vAlignment == alignment)
        return;
    m_vAlignment = alignment;
    relayout();
}

void HTMLLabelBase::setEllipsis(bool ellipsis)
{
    if (m_ellipsis == ellipsis)
        return;
    m_ellipsis = ellipsis;
    relayout();
}

void HTMLLabelBase::setLineSpacing(int spacing)
{
    if (m_lineSpacing == spacing)
        return;
    m_lineSpacing = spacing;
    relayout();
}

void HTMLLabelBase::setShadowColor(TColor color)
{
    if (m_shadowColor == color)
        return;
    m_shadowColor = color;
    update();
}

void HTMLLabelBase::setShadowOffset(int offset)
{
    if (m_shadowOffset == offset)
        return;
    m_shadowOffset = offset;
    update();
}

void HTMLLabelBase::setAlign(LabelAlign align)
{
    // The label docks first, and then auto-sizing shrinks it across its docking edge before layout
    // grows it back to its text.
    m_align = align;
    placeInParent();
    if (m_autoSizing)
        setAutoSizing(true);
    else
        relayout();
}

// Docks the label against its parent's client area.
void HTMLLabelBase::placeInParent()
{
    QWidget *p = parentWidget();
    if (!p || m_align == alNone)
        return;
    const int pw = p->width();
    const int ph = p->height();
    switch (m_align) {
    case alNone:
        break;
    case alTop:
        // A docked label keeps its own size across the edge and takes the parent's full length
        // along it; alTop in a 300x200 parent with a height of 40 gives 0, 0, 300, 40.
        setGeometry(0, 0, pw, height());
        break;
    case alBottom:
        setGeometry(0, ph - height(), pw, height());
        break;
    case alLeft:
        setGeometry(0, 0, width(), ph);
        break;
    case alRight:
        setGeometry(pw - width(), 0, width(), ph);
        break;
    case alClient:
        setGeometry(0, 0, pw, ph);
        break;
    }
}

// Docking follows the size of the parent the label is on now, and of no
// earlier one.
void HTMLLabelBase::followParent(QWidget *parent)
{
    if (m_followedParent == parent)
        return;
    if (m_followedParent)
        m_followedParent->removeEventFilter(this);
    m_followedParent = parent;
    if (parent)
        parent->installEventFilter(this);
}

bool HTMLLabelBase::eventFilter(QObject *watched, QEvent *e)
{
    // Only resizes of the current parent redock the label, and the event is always passed on to
    // the base filter.
    if (watched == parentWidget() && e->type() == QEvent::Resize)
        placeInParent();
    return QWidget::eventFilter(watched, e);
}

QString HTMLLabelBase::Version() const
{
    const quint32 v = VersionNr();
    // Splits the 32-bit number into four bytes, highest first, and joins them with dots.
    return QStringLiteral("%1.%2.%3.%4")
        .arg((v >> 24) & 0xFF)
        .arg((v >> 16) & 0xFF)
        .arg((v >> 8) & 0xFF)
        .arg(v & 0xFF);
}

QString HTMLLabelBase::GetDisplayText()
{
    // Lines are joined with single spaces, so a line end reads as a blank between words.
    return m_lines.joined(QStringLiteral(" "));
}

bool HTMLLabelBase::openLinkTarget(const QString &anchor)
{
    // Only strings containing "://" or "mailto:" are handed to the desktop URL handler; any other
    // anchor returns false and is left to OnAnchorClick.
    if (!anchor.contains(QLatin1StringView("://")) &&
        !anchor.contains(QLatin1StringView("mailto:")))
        return false;
    QDesktopServices::openUrl(QUrl(anchor));
    return true;
}

void HTMLLabelBase::AnchorClick(const QString &anchor)
{
    // The callback runs first, for every anchor, including those the desktop later opens.
    if (OnAnchorClick)
        OnAnchorClick(this, anchor);
    openLinkTarget(anchor);
}

void HTMLLabelBase::TextChanged()
{
    // New text may refer to other pictures, so the cache is emptied before layout reads them
    // again; measuring loads pictures, painting does not.
    m_cache.clearPictures();
    relayout();
}

void HTMLLabelBase::relayout()
{
    // The hit layout and anchor maps describe the old layout, so they are dropped even when the
    // nested layout below is skipped.
    forgetHitLayout();
    // Sizing the label to its text comes back here through the resize.
    if (!m_relayingOut) {
        m_relayingOut = true;
        layoutText();
        m_relayingOut = false;
    }
    update();
}

// The base layout only measures: the label keeps its size, and the text's width and height are
// stored.
void HTMLLabelBase::layoutText()
{
    PainterCanvas canvas;
    prepareMeasuring(canvas);
    HTMLRenderResult size;
    PaintHTML(canvas, GetDisplayText(), textArea(), measuringParams(), size);
    storeTextSize(size);
}

void HTMLLabelBase::resizeEvent(QResizeEvent *e)
{
    // A resize changes the wrap width, so the text is laid out again; during a resize caused by
    // layoutText, the guard in relayout skips the nested layout.
    relayout();
    QWidget::resizeEvent(e);
}

bool HTMLLabelBase::PaintHTML(Canvas &canvas, const QString &text, const CanvasRect &rect,
                              HTMLRenderParams params, HTMLRenderResult &result)
{
    // Params arrive by value; the label's own spacing, pictures and wrapping overwrite the
    // caller's values, and ellipsis mode turns wrapping off.
    params.lineSpacing = renderLineSpacing();
    params.pictureContainer = m_container;
    params.pictureCache = &m_cache;
    params.images = m_images;
    params.wordWrap = !m_ellipsis;
    return RenderHTMLText(canvas, text, rect, params, result);
}

void HTMLLabelBase::storeTextSize(const HTMLRenderResult &result)
{
    m_textWidth = result.width;
    m_textHeight = result.height;
}

QPoint HTMLLabelBase::probePoint() const
{
    // When the mouse is not over the label, the probe goes far away so that no text or picture is
    // hit.
    if (!underMouse())
        return {kFarAway, kFarAway};
    return mapFromGlobal(QCursor::pos());
}

void HTMLLabelBase::prepareMeasuring(Canvas &canvas) const
{
    canvas.setFont(Font());
    canvas.setBrushColor(m_color);
}

HTMLRenderParams HTMLLabelBase::measuringParams() const
{
    // Starts from the drawing parameters so hover styling, shadow and link colour match what gets
    // painted, then moves the probe away, turns drawing off and lets missing pictures load.
    HTMLRenderParams p = drawingParams();
    p.probeX = kFarAway;
    p.probeY = kFarAway;
    p.measureOnly = true;
    p.loadPictures = true;
    return p;
}

HTMLRenderParams HTMLLabelBase::drawingParams() const
{
    HTMLRenderParams p;
    const QPoint probe = probePoint();
    p.probeX = probe.x();
    p.probeY = probe.y();
    p.hoverAnchor = m_hoverAnchor;
    p.hoverStyling = m_hover;
    p.linkColor = m_urlColor;
    p.hoverBackground = m_hoverColor;
    p.hoverTextColor = m_hoverFontColor;
    p.shadowColor = m_shadowColor;
    p.shadowOffset = m_shadowOffset;
    // Painting never loads pictures, so they must already be in the cache from a measuring layout.
    p.loadPictures = false;
    return p;
}

HTMLLabelBase::FrameInsets HTMLLabelBase::frameInsets() const
{
    // With raised outer and inner bevels of width 2 and a bsSingle border of width 3, the insets
    // are 2+3+2+2+2, so textArea loses 11 pixels on each side.
    FrameInsets f;
    if (m_bevelOuter != bvNone)
        f.outerBevel = m_bevelWidth;
    f.border = m_borderWidth;
    if (m_bevelInner != bvNone)
        f.innerBevel = m_bevelWidth;
    if (m_bevelInner != bvNone || m_bevelOuter != bvNone)
        f.bevelMargin = m_bevelWidth;
    if (m_borderStyle == bsSingle)
        f.borderLine = (m_borderWidth + 1) / 2;
    return f;
}

CanvasRect HTMLLabelBase::textArea() const
{
    const FrameInsets f = frameInsets();
    return shrunk({0, 0, width(), height()},
                  f.outerBevel + f.border + f.innerBevel + f.bevelMargin + f.borderLine);
}

// The hit test leaves out the bevels themselves and the border line.
CanvasRect HTMLLabelBase::hitTestArea() const
{
    const FrameInsets f = frameInsets();
    // With that same example this insets by 2+3, which is 5 pixels.
    return shrunk({0, 0, width(), height()}, f.bevelMargin + f.border);
}

CanvasRect HTMLLabelBase::paintFrame(Canvas &canvas)
{
    const CanvasRect client{0, 0, width(), height()};
    // One band for every 4 pixels of width, used for vertical gradients too; a label under 4
    // pixels wide gets 0 here, which the gradient paints as one band.
    const int bands = client.width() / 4;
    const bool lineKind = m_gradientType == gtBottomLine || m_gradientType == gtCenterLine ||
                          m_gradientType == gtTopLine;
    if (!m_transparent) {
        // Line kinds paint a solid background and draw only the line in gradient colours.
        if (m_colorTo == clNone || lineKind)
            canvas.fillSolid(client, m_color);
        else
            DrawHTMLGradient(canvas, m_color, m_colorTo, bands, client,
                             m_gradientType == gtFullHorizontal);
    }
    if (lineKind && m_lineWidth > 0) {
        CanvasRect band = client;
        // gtTopLine keeps the top at 0; with a height of 40 and a line width of 4, gtCenterLine
        // puts the line's top at 18.
        if (m_gradientType == gtBottomLine)
            band.top = client.bottom - m_lineWidth;
        else if (m_gradientType == gtCenterLine)
            band.top += (client.height() - m_lineWidth) / 2;
        band.bottom = band.top + m_lineWidth;
        DrawHTMLGradient(canvas, m_color, m_colorTo == clNone ? m_color : m_colorTo, bands, band,
                         true);
    }
    // The engine takes its base font from the canvas, so the frame leaves the label's font set for
    // the text drawn after it.
    canvas.setFont(Font());

    const FrameInsets f = frameInsets();
    CanvasRect r = client;
    // Each bevel paints top and left in one colour and bottom and right in the other, swapped when
    // lowered, then shrinks r so the next frame part starts inside it.
    auto bevel = [&](LabelBevel kind, int w) {
        if (w <= 0)
            return;
        const TColor topLeft = kind == bvLowered ? clBtnShadow : clBtnHighlight;
        const TColor bottomRight = kind == bvLowered ? clBtnHighlight : clBtnShadow;
        canvas.fillSolid({r.left, r.top, r.right, r.top + w}, topLeft);
        canvas.fillSolid({r.left, r.top, r.left + w, r.bottom}, topLeft);
        canvas.fillSolid({r.left, r.bottom - w, r.right, r.bottom}, bottomRight);
        canvas.fillSolid({r.right - w, r.top, r.right, r.bottom}, bottomRight);
        r = shrunk(r, w);
    };
    bevel(m_bevelOuter, f.outerBevel);
    if (f.border > 0) {
        const CanvasRect inner = shrunk(r, f.border);
        // The border ring is filled with the background colour; a bsSingle border line is painted
        // over it further down.
        fillRing(canvas, r, inner, m_color);
        r = inner;
    }
    bevel(m_bevelInner, f.innerBevel);
    // The line ring is f.border wide and ends where the inner bevel ends.
    if (m_borderStyle == bsSingle && f.border > 0 && m_borderColor != clNone)
        fillRing(canvas, shrunk(r, -f.border), r, m_borderColor);
    // Stepping through each frame part arrives at the same rectangle that textArea computes.
    return shrunk(r, f.bevelMargin + f.borderLine);
}

CanvasRect HTMLLabelBase::hitLayoutRect()
{
    // A hidden label is told of a new size only when it is shown.
    if (m_hitLayoutSize != size())
        forgetHitLayout();
    // Kept until forgetHitLayout runs, which happens on relayout and on a size change noticed
    // above.
    if (m_hitLayoutValid)
        return m_hitLayout;
    CanvasRect r = hitTestArea();
    // For centred or bottom text, one measuring layout finds the text's height. With an area from
    // 0 to 100 and a text 40 high, centring moves the top to 30; text that is not shorter than the
    // label stays at the top.
    if (m_vAlignment != tvaTop) {
        PainterCanvas canvas;
        prepareMeasuring(canvas);
        HTMLRenderResult sized;
        PaintHTML(canvas, GetDisplayText(), r, measuringParams(), sized);
        if (sized.height < height()) {
            if (m_vAlignment == tvaCenter)
                r.top += (r.bottom - r.top - sized.height) / 2;
            else
                r.top = r.bottom - sized.height;
        }
    }
    m_hitLayout = r;
    m_hitLayoutValid = true;
    return r;
}

void HTMLLabelBase::forgetHitLayout()
{
    // Records the size the cache belongs to, so hitLayoutRect can tell when the label was resized
    // without a relayout.
    m_hitLayoutValid = false;
    m_hitLayoutSize = size();
    m_anchorMap.clear();
    m_anchorMapAbove.clear();
    m_lastProbe.valid = false;
}

HTMLRenderParams HTMLLabelBase::hitParams(int x, int y) const
{
    // Measures with the probe at x, y; hover colours are cleared and pictures are not loaded.
    HTMLRenderParams p = measuringParams();
    p.probeX = x;
    p.probeY = y;
    p.linkColor = clWhite;
    p.hoverBackground = clNone;
    p.hoverTextColor = clNone;
    p.loadPictures = false;
    return p;
}

const AnchorMap &HTMLLabelBase::anchorMapFor(int y)
{
    // Points above the text's top use one map, recorded with the probe far away, and points at or
    // below it use another, recorded with the probe at the top. Each map is recorded once, until
    // forgetHitLayout clears it.
    const int top = hitLayoutRect().top;
    AnchorMap &map = y < top ? m_anchorMapAbove : m_anchorMap;
    if (!map.isRecorded())
        recordAnchors(map, y < top ? kFarAway : top);
    return map;
}

// The probe stays far left of the text, where no run or picture can be hit.
void HTMLLabelBase::recordAnchors(AnchorMap &map, int probeY)
{
    PainterCanvas canvas;
    prepareMeasuring(canvas);
    HTMLRenderParams p = hitParams(kFarAway, probeY);
    // The map is cleared and then filled by one measuring layout of the current text in the hit
    // layout rectangle.
    map.clear();
    p.anchorMap = &map;
    HTMLRenderResult result;
    PaintHTML(canvas, GetDisplayText(), hitLayoutRect(), p, result);
    map.setRecorded();
}

HTMLHitAnswer HTMLLabelBase::hitAnswer(int x, int y, const CanvasRect &hoverRect)
{
    // Two paths, both needed. The anchor map answers from one recorded
    // layout, without laying the text out again for every move of the mouse.
    // A picture with a hover picture (IMG with ALT) is swapped for that one
    // while the point is over it; the swap may change its size and so move
    // everything after it, which no recorded layout holds. There the layout
    // is made again with the probe at the point. The fuzz target holds the
    // map to the probe's answers wherever no such picture is under the point.
    if (const auto answer = anchorMapFor(y).answer(x, y, hoverRect))
        return *answer;
    // A press follows a move to the same point.
    if (!m_lastProbe.valid || m_lastProbe.at != QPoint(x, y) ||
        m_lastProbe.hoverRectIn != hoverRect)
        m_lastProbe = {true, QPoint(x, y), hoverRect, probeAnswer(x, y, hoverRect)};
    // The cached probe answer is reused only for the same point and the same incoming hover
    // rectangle.
    return m_lastProbe.answer;
}

HTMLHitAnswer HTMLLabelBase::probeAnswer(int x, int y, const CanvasRect &hoverRect)
{
    const CanvasRect r = hitLayoutRect();
    PainterCanvas canvas;
    prepareMeasuring(canvas);
    HTMLRenderResult result;
    // Seeded with the caller's rectangle, so an answer that hits no anchor returns it unchanged.
    result.hoverRect = hoverRect;
    HTMLHitAnswer answer;
    answer.over = PaintHTML(canvas, GetDisplayText(), r, hitParams(x, y), result);
    answer.anchorValue = result.anchorValue;
    answer.mouseAnchor = result.mouseAnchor;
    answer.hoverRect = result.hoverRect;
    return answer;
}

bool HTMLLabelBase::HitTest(int x, int y, QString &anchor, CanvasRect *hoverRect)
{
    const HTMLHitAnswer answer = hitAnswer(x, y, m_hoverRect);
    // Updates m_hoverAnchor as a side effect: it gets the hovered anchor's number, or -1 when the
    // point is on no anchor, in which case the anchor string comes back empty.
    m_hoverAnchor = answer.over ? answer.mouseAnchor : -1;
    if (hoverRect)
        *hoverRect = answer.hoverRect;
    anchor = answer.over ? answer.anchorValue : QString();
    return answer.over;
}

void HTMLLabelBase::invalidate(const CanvasRect &r)
{
    // Empty rectangles are skipped so they never reach update.
    if (!r.isEmpty())
        update(r.toQRect());
}

void HTMLLabelBase::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint at = e->position().toPoint();
    QString anchor;
    CanvasRect rect;
    const bool over = HitTest(at.x(), at.y(), anchor, &rect);
    // A pointing-hand cursor set by this handler marks the previous move as over an anchor.
    const bool handCursor =
        testAttribute(Qt::WA_SetCursor) && cursor().shape() == Qt::PointingHandCursor;
    if (over) {
        // When hover styling is on and the anchor or its rectangle changes, the old hover
        // rectangle is repainted so its highlight is erased.
        if ((anchor != m_lastAnchor || rect != m_hoverRect || m_hoverAnchor == -1) && m_hover &&
            !m_hoverRect.isEmpty())
            invalidate(m_hoverRect);
        // Entering an anchor, or moving to a different one, fires OnAnchorEnter once and hides any
        // anchor tooltip; moving within the same anchor does neither.
        if (!handCursor || anchor != m_lastAnchor || m_hoverAnchor != m_lastHoverAnchor) {
            if (m_anchorHint)
                QToolTip::hideText();
            setCursor(Qt::PointingHandCursor);
            if (OnAnchorEnter)
                OnAnchorEnter(this, anchor);
            if (m_hover) {
                if (rect.isEmpty())
                    update();
                else
                    invalidate(m_hoverRect);
            }
        }
        m_lastAnchor = anchor;
        m_lastHoverAnchor = m_hoverAnchor;
        m_hoverRect = rect;
        if (m_hover)
            invalidate(rect);
    } else if (handCursor) {
        // Leaving all anchors restores the cursor and fires OnAnchorExit once, with an empty
        // string.
        unsetCursor();
        if (OnAnchorExit)
            OnAnchorExit(this, QString());
        if (m_hover) {
            if (rect.isEmpty())
                update();
            else
                invalidate(m_hoverRect);
        }
        m_hoverRect = rect;
        m_lastAnchor.clear();
        m_lastHoverAnchor = -1;
    }
    QWidget::mouseMoveEvent(e);
}

bool HTMLLabelBase::buttonFollowsAnchor(Qt::MouseButton button) const
{
    return button == Qt::LeftButton;
}

void HTMLLabelBase::mousePressEvent(QMouseEvent *e)
{
    // Reset on every press, and set only when a following button hits an anchor.
    m_pressedOnAnchor = false;
    if (buttonFollowsAnchor(e->button())) {
        const QPoint at = e->position().toPoint();
        QString anchor;
        if (HitTest(at.x(), at.y(), anchor)) {
            m_pressedOnAnchor = true;
            // Anchors are followed on press, not on release.
            AnchorClick(anchor);
        }
    }
    QWidget::mousePressEvent(e);
}

void HTMLLabelBase::mouseReleaseEvent(QMouseEvent *e)
{
    // OnClick fires on a left release inside the label, whether or not an anchor was pressed.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && OnClick)
        OnClick(this);
    QWidget::mouseReleaseEvent(e);
}

void HTMLLabelBase::enterEvent(QEnterEvent *e)
{
    if (OnMouseEnter)
        OnMouseEnter(this);
    QWidget::enterEvent(e);
}

void HTMLLabelBase::leaveEvent(QEvent *e)
{
    // The hovered anchor's highlight is repainted away, and the hover number is reset so the next
    // paint styles no anchor.
    if (m_hover && m_hoverAnchor != -1)
        invalidate(m_hoverRect);
    m_hoverAnchor = -1;
    if (OnMouseLeave)
        OnMouseLeave(this);
    QWidget::leaveEvent(e);
}

void HTMLLabelBase::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::FontChange)
        fontChanged();
    QWidget::changeEvent(e);
}

bool HTMLLabelBase::event(QEvent *e)
{
    if (e->type() == QEvent::ParentChange) {
        // Re-parenting moves the resize filter to the new parent and redocks the label at once.
        followParent(parentWidget());
        placeInParent();
    }
    if (e->type() != QEvent::ToolTip)
        return QWidget::event(e);
    auto *help = static_cast<QHelpEvent *>(e);
    // With hints off, the tooltip is hidden and the event is marked ignored, yet it is reported as
    // handled so the base class shows nothing.
    if (!m_showHint) {
        QToolTip::hideText();
        e->ignore();
        return true;
    }
    QString anchor;
    if (m_anchorHint && HitTest(help->pos().x(), help->pos().y(), anchor)) {
        if (OnAnchorHint)
            OnAnchorHint(this, anchor);
        // Over an anchor with anchor hints on, the tooltip shows the anchor string, 10 pixels
        // right of and above the mouse.
        QToolTip::showText(help->globalPos() + QPoint(10, -10), anchor, this);
        return true;
    }
    QString hint = m_hint;
    // Showing the full text replaces the set hint; unless HTML hints are on, tags are stripped and
    // CRLF pairs become single line feeds.
    if (m_hintShowFull) {
        hint = GetDisplayText();
        if (!m_htmlHint)
            hint = StripHTMLTags(hint).replace(QLatin1StringView("\r\n"), QLatin1StringView("\n"));
    }
    if (hint.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), hint, this);
    return true;
}
