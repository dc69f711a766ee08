// Painting of the glow button: the colour set of the current state, the
// two-half body, border, focus frame, caption and the auto-size measure.
#include "ui/controls/colorblend.h"
#include "ui/controls/customglowbutton.h"

#include <QAction>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace {

using ColorSet = TAdvCustomGlowButton::ColorSet;

// The solid part of the keyboard focus frame; the dotted part inside it is a fixed grey.
constexpr TColor kFocusFrameColor = RGBColor(137, 173, 228);
// Used for every disabled caption, whatever the font or appearance colours say.
constexpr TColor kDisabledText = RGBColor(128, 128, 128);

// Bundles one look. Only a clNone upper mirror colour is filled in, from the upper body colour;
// any other clNone is passed on to fillHalf or the border code.
ColorSet makeSet(TColor color, TColor colorTo, TColor mirror, TColor mirrorTo, TColor border,
                 TGDIPGradient gradient, TGDIPGradient gradientMirror)
{
    ColorSet set{color, colorTo, mirror, mirrorTo, border, gradient, gradientMirror};
    if (set.mirror == clNone)
        set.mirror = set.color;
    return set;
}

// Overwrites the colours of out only; its gradient kinds stay those of the look chosen before the
// blend. With border false, out keeps its own border colour.
void blendBody(ColorSet &out, const ColorSet &a, const ColorSet &b, int percent, bool border)
{
    out.color = Blend(a.color, b.color, percent);
    out.colorTo = Blend(a.colorTo, b.colorTo, percent);
    out.mirror = Blend(a.mirror, b.mirror, percent);
    out.mirrorTo = Blend(a.mirrorTo, b.mirrorTo, percent);
    if (border)
        out.border = Blend(a.border, b.border, percent);
}

QColor opaque(TColor c)
{
    return ToQColor(c);
}

// Fills one half of the body: a solid ground, then either an elliptic glow
// around a point on the outer edge or a linear gradient over the rectangle.
void fillHalf(QPainter &p, const QRect &r, TColor first, TColor second, TGDIPGradient kind,
              bool upper)
{
    // An empty rectangle, such as a zero-height half, draws nothing.
    if (r.isEmpty())
        return;
    // A clNone end takes the other end's colour. When both are clNone the half is left unpainted,
    // so whatever lies beneath shows through.
    if (second == clNone)
        second = first;
    else if (first == clNone)
        first = second;
    if (first == clNone)
        return;
    // The ground is the outer colour: first for the upper half, second for the lower. It matches
    // the radial gradient's rim, so the corners outside the ellipse blend in.
    p.fillRect(r, opaque(upper ? first : second));

    const qreal left = r.left();
    const qreal top = r.top();
    const qreal w = r.width();
    const qreal h = r.height();
    const qreal bottom = top + h;
    switch (kind) {
    case ggRadial: {
        // The upper ellipse is shifted up so its top part falls outside r. For example, with top 0
        // and h 10 it spans y from -3 to 7, and its focus sits on the top edge at the horizontal
        // middle. The lower ellipse is exactly r, with its focus at the bottom middle.
        const QRectF ellipse(left, upper ? top - std::floor(h / 2) + 2 : top, w, h);
        const QPointF focus(left + std::floor(w / 2), upper ? top : bottom);
        // Colour runs along rays from the focus to the ellipse's edge. In the
        // ellipse's unit-circle space that is a focal radial gradient.
        const QPointF c = ellipse.center();
        const qreal rx = ellipse.width() / 2;
        const qreal ry = ellipse.height() / 2;
        if (rx <= 0 || ry <= 0)
            return;
        // Maps the focus into the space where the ellipse is the unit circle. Upper example, h 10:
        // the centre y is 2 and the focus y is 0, so f.y is (0-2)/5 = -0.4. For the lower half the
        // focus lies on the rim, so f is about (0, 1).
        QPointF f((focus.x() - c.x()) / rx, (focus.y() - c.y()) / ry);
        const qreal len = std::hypot(f.x(), f.y());
        // Pulls a focus on or beyond the rim back to length 0.995, so the focal point stays
        // strictly inside the gradient's circle. This always happens for the lower half.
        if (len > 0.995)
            f *= 0.995 / len;
        // Centre 0 and radius 1 in unit space; the brush transform scales by rx and ry and moves
        // to the ellipse centre, so the circle lands exactly on the ellipse.
        QRadialGradient gradient(QPointF(0, 0), 1.0, f);
        gradient.setColorAt(0, opaque(upper ? second : first));
        gradient.setColorAt(1, opaque(upper ? first : second));
        QBrush brush(gradient);
        brush.setTransform(QTransform(rx, 0, 0, ry, c.x(), c.y()));
        QPainterPath path;
        path.addEllipse(ellipse);
        p.save();
        // Cuts off the part of the upper ellipse above r; save and restore keep the clip from
        // reaching the other half or the border.
        p.setClipRect(r, Qt::IntersectClip);
        p.fillPath(path, brush);
        p.restore();
        break;
    }
    case ggVertical:
    case ggDiagonalForward:
    case ggDiagonalBackward: {
        QLinearGradient gradient;
        // Colour runs from first to second: top to bottom for vertical, top-left to bottom-right
        // for forward, top-right to bottom-left for backward.
        if (kind == ggVertical)
            gradient = QLinearGradient(left, top, left, bottom);
        else if (kind == ggDiagonalForward)
            gradient = QLinearGradient(left, top, left + w, bottom);
        else
            gradient = QLinearGradient(left + w, top, left, bottom);
        gradient.setColorAt(0, opaque(first));
        gradient.setColorAt(1, opaque(second));
        p.fillRect(r, gradient);
        break;
    }
    }
}

// Works only under CompositionMode_Clear, which paintButton sets before calling it. That mode
// zeroes the pixel whatever the brush; a transparent fill under the default mode would change
// nothing.
void clearPixel(QPainter &p, int x, int y)
{
    p.fillRect(QRect(x, y, 1, 1), Qt::transparent);
}

} // namespace

// Picks a look by fixed priority: disabled, then checked, then pressed, then hot or normal. While
// a fade timer runs it blends two looks by the current fade percent. Keyboard focus can then force
// the hot look. The disabled look is applied again last.
TAdvCustomGlowButton::ColorSet TAdvCustomGlowButton::chooseColors() const
{
    const bool enabled = isEnabled();

    const TGlowButtonAppearance &a = *m_appearance;
    // All five sets are rebuilt on every call, whichever one is used.
    const ColorSet normal = makeSet(a.Color(), a.ColorTo(), a.ColorMirror(), a.ColorMirrorTo(),
                                    a.BorderColor(), a.Gradient(), a.GradientMirror());
    const ColorSet hot =
        makeSet(a.ColorHot(), a.ColorHotTo(), a.ColorMirrorHot(), a.ColorMirrorHotTo(),
                a.BorderColorHot(), a.GradientHot(), a.GradientMirrorHot());
    const ColorSet down =
        makeSet(a.ColorDown(), a.ColorDownTo(), a.ColorMirrorDown(), a.ColorMirrorDownTo(),
                a.BorderColorDown(), a.GradientDown(), a.GradientMirrorDown());
    const ColorSet checked = makeSet(a.ColorChecked(), a.ColorCheckedTo(), a.ColorMirrorChecked(),
                                     a.ColorMirrorCheckedTo(), a.BorderColorChecked(),
                                     a.GradientChecked(), a.GradientMirrorChecked());
    const ColorSet disabled = makeSet(
        a.ColorDisabled(), a.ColorDisabledTo(), a.ColorMirrorDisabled(), a.ColorMirrorDisabledTo(),
        a.BorderColorDisabled(), a.GradientDisabled(), a.GradientMirrorDisabled());

    // Needs m_showDisabled. With it off, a disabled button is coloured by its state like an
    // enabled one; captionColor still greys its text.
    const bool disabledLook =
        (m_interaction.drawState() == DrawState::Disabled || !enabled) && m_showDisabled;
    // A pressed bsCheck button is drawn with the checked look rather than the down look.
    const bool checkPressed =
        m_interaction.style() == bsCheck && m_interaction.drawState() == DrawState::Pressed;
    const bool checkedLook = m_interaction.drawState() == DrawState::Checked || checkPressed;

    ColorSet set;
    if (disabledLook)
        set = disabled;
    else if (checkedLook)
        set = checked;
    else if (m_interaction.drawState() == DrawState::Pressed)
        set = down;
    else
        set = m_interaction.hot() ? hot : normal;

    // A disabled look is never blended.
    if (hasFadeTimer() && !disabledLook) {
        if (!m_interaction.pressedGlow() && !m_transparent &&
            m_interaction.drawState() != DrawState::Checked && !checkPressed) {
            // Hover fade: hot and normal are mixed by hoverBlend, border included. This branch is
            // taken only when no press glow runs, the button is not transparent, and it is neither
            // checked nor a pressed check button.
            blendBody(set, hot, normal, m_interaction.hoverBlend(), true);
        } else if (checkPressed && m_interaction.pressedGlow()) {
            // The blend order of the two looks flips with whether the pointer is inside, so the
            // same pressBlend value fades toward checked inside and toward down outside. The
            // border stays the checked one.
            if (m_interaction.mouseInside())
                blendBody(set, checked, down, m_interaction.pressBlend(), false);
            else
                blendBody(set, down, checked, m_interaction.pressBlend(), false);
        } else if (m_interaction.pressedGlow() && m_interaction.drawState() != DrawState::Checked) {
            // Press glow on a non-check button that is not checked: down and hot are mixed, border
            // included.
            blendBody(set, down, hot, m_interaction.pressBlend(), true);
        } else if (checkedLook && (m_interaction.pointerOver() ||
                                   (m_interaction.style() == bsButton &&
                                    (m_interaction.groupIndex() < 1 ||
                                     m_interaction.drawState() == DrawState::Pressed)))) {
            // Checked while the pointer is over it, or a bsButton with GroupIndex below 1 or
            // pressed: checked and down are mixed, keeping the checked border.
            blendBody(set, checked, down, m_interaction.pressBlend(), false);
        }
    }

    // With ftHot or ftHotBorder, a focused button takes the whole hot set, gradients included, and
    // discards any blend above, unless a press glow is running.
    if ((m_focusType == ftHot || m_focusType == ftHotBorder) && m_interaction.focused() &&
        !m_interaction.pressedGlow())
        set = hot;
    // Repeated after the focus override so focus can never replace the disabled look.
    if (disabledLook)
        set = disabled;
    return set;
}

TColor TAdvCustomGlowButton::captionColor() const
{
    if (!isEnabled())
        return kDisabledText;
    TColor color = m_fontColor;
    // Pressed is tested after hot, so a button that is both takes TextColorDown when it is set.
    if (m_interaction.hot() && m_appearance->TextColorHot() != clNone)
        color = m_appearance->TextColorHot();
    if (m_interaction.drawState() == DrawState::Pressed && m_appearance->TextColorDown() != clNone)
        color = m_appearance->TextColorDown();
    return color;
}

QFont TAdvCustomGlowButton::captionFont() const
{
    QFont f = font();
    // An own font in the system face: Tahoma is the interface face here.
    if (!ParentFont() && m_appearance->SystemFont())
        f.setFamily(QStringLiteral("Tahoma"));
    // A family the font system does not have is matched to the closest one
    // it has, so there is no failure to fall back from.
    f.setStrikeOut(false);
    // Strike-out has just been cleared whatever the widget font says. aaClearType leaves the
    // widget font's style strategy as it was.
    switch (m_antiAlias) {
    case aaNone:
        f.setStyleStrategy(QFont::NoAntialias);
        break;
    case aaAntiAlias:
        f.setStyleStrategy(QFont::PreferAntialias);
        break;
    case aaClearType:
        break;
    }
    return f;
}

QString TAdvCustomGlowButton::displayCaption() const
{
    if (!m_showCaption)
        return {};
    // Compact only while auto-sizing in the glyph or label size state.
    const bool compact = m_autoSize && (m_sizeState == bsGlyph || m_sizeState == bsLabel);
    QString text = m_caption;
    // Replaces each two-character backslash-n pair in the caption, matched case-insensitively,
    // with a real line break, or with a space when compact. For example, Save\nAll becomes two
    // lines.
    text.replace(QStringLiteral("\\n"), compact ? QStringLiteral(" ") : QStringLiteral("\n"),
                 Qt::CaseInsensitive);
    return text;
}

QPixmap TAdvCustomGlowButton::currentImage() const
{
    const bool enabled = isEnabled();
    // Any index outside the list, including a negative one, yields a null pixmap, so the next
    // fallback is tried.
    auto fromList = [this](const QList<QPixmap> &list) {
        return (m_imageIndex >= 0 && m_imageIndex < list.size()) ? list[m_imageIndex] : QPixmap();
    };
    QPixmap image;
    // Order of fallbacks: the disabled list, then the disabled picture when disabled; the hot
    // list, then the hot picture when hot; then the normal list, the normal picture, and finally
    // the action's icon at 16 by 16 when the image list type is ipActionList.
    if (!enabled) {
        image = fromList(m_disabledImages);
        if (image.isNull())
            image = m_disabledPicture;
    } else if (m_interaction.hot()) {
        image = fromList(m_hotImages);
        if (image.isNull())
            image = m_hotPicture;
    }
    if (!image.isNull())
        return image;
    image = fromList(m_images);
    if (image.isNull())
        image = m_picture;
    if (image.isNull() && m_imageListType == ipActionList && m_action && !m_action->icon().isNull())
        image = m_action->icon().pixmap(16, 16);
    // Only a normal image reaching here while disabled is greyed through QIcon's Disabled mode; a
    // disabled-specific image was returned above unchanged.
    if (!image.isNull() && !enabled)
        image = QIcon(image).pixmap(image.size(), QIcon::Disabled);
    return image;
}

QSize TAdvCustomGlowButton::contentSize(const QString &caption, const QFont &font) const
{
    const int wrap = m_wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine;
    QSize text;
    if (!caption.isEmpty()) {
        // The 4096-pixel square is only a measuring bound: with word wrap on, lines break only
        // past that width, so the natural size is measured.
        text =
            QFontMetrics(font)
                .boundingRect(QRect(0, 0, 4096, 4096),
                              Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic | wrap, caption)
                .size();
    }
    const QString notes = m_notes.join(QLatin1Char('\n'));
    if (!notes.isEmpty()) {
        const QSize n =
            QFontMetrics(m_notesFont)
                .boundingRect(QRect(0, 0, 4096, 4096), Qt::AlignLeft | Qt::AlignTop, notes)
                .size();
        // Notes stack under the caption: the wider width wins and the heights add up.
        text = QSize(std::max(text.width(), n.width()), text.height() + n.height());
    }
    const QSize image = currentImage().deviceIndependentSize().toSize();
    // With only text or only an image, no spacing is added.
    if (image.isEmpty())
        return text;
    if (text.isEmpty())
        return image;
    const bool vertical = m_layout == blGlyphTop || m_layout == blGlyphBottom ||
                          m_layout == blGlyphTopAdjusted || m_layout == blGlyphBottomAdjusted;
    // Stacking is vertical only without notes. With notes, image and text always sit side by side,
    // matching the left-adjusted layout drawContent forces.
    if (vertical && m_notes.isEmpty())
        return QSize(std::max(image.width(), text.width()),
                     image.height() + m_spacing + text.height());
    // Example: a 16x16 image, 40x13 text and spacing 4 give 60x16.
    return QSize(image.width() + m_spacing + text.width(), std::max(image.height(), text.height()));
}

QSize TAdvCustomGlowButton::autoSizeExtent() const
{
    const QSize content = contentSize(displayCaption(), captionFont());
    // Example: content 60x16, spacing 4, margins 2 and 2 give w = 12 + 60 + 4 + 2 = 78 and h = 8 +
    // 16 + 4 = 28, before the drop-down part grows it.
    const int w = 3 * m_spacing + content.width() + 2 * m_marginHorz + 2;
    const int h = 2 * m_spacing + content.height() + 2 * m_marginVert;
    return m_dropDown.grown(QSize(w, h));
}

bool TAdvCustomGlowButton::showsTransparent() const
{
    // Body and border are skipped only for a transparent button at rest: pointer outside, not
    // down, no menu open, not focus-hot and not pressed.
    if (!m_transparent || m_interaction.mouseInside() || m_interaction.down() ||
        m_interaction.menuOpen())
        return false;
    const bool focusHot =
        (m_focusType == ftHot || m_focusType == ftHotBorder) && m_interaction.focused();
    return !focusHot && m_interaction.drawState() != DrawState::Pressed;
}

void TAdvCustomGlowButton::drawBody(QPainter &p, const QRect &r, const ColorSet &set)
{
    const int half = r.height() / 2;
    // The lower half starts one row above the middle and the upper half is
    // painted last, so the two overlap where the upper fill wins.
    const QRect lower(r.left(), r.top() + half - 1, r.width(), r.height() - half + 1);
    // Example: h 21 gives half 10, a lower part on rows 9 to 20 and an upper part on rows 0 to 10,
    // so rows 9 and 10 overlap. With h 20 only row 9 does.
    const QRect upper(r.left(), r.top(), r.width(), r.height() - half);
    // The lower half gets mirrorTo as its first colour, so its linear gradient starts from
    // mirrorTo at the top.
    fillHalf(p, lower, set.mirrorTo, set.mirror, set.gradientMirror, false);
    fillHalf(p, upper, set.color, set.colorTo, set.gradient, true);
}

void TAdvCustomGlowButton::drawBorderAndFocus(QPainter &p, const QRect &r, const ColorSet &set)
{
    // Radius 0 selects the square drawing paths below.
    const qreal radius = m_rounded ? 3 : 0;
    // Half-pixel offsets put a one-pixel pen exactly on the outer pixel rows.
    const QRectF box(r.left() + 0.5, r.top() + 0.5, r.width() - 1, r.height() - 1);
    p.setBrush(Qt::NoBrush);

    // No border when the button shows transparent, when drawBorderWanted declines, or when the
    // chosen look's border is clNone.
    if (!showsTransparent() && drawBorderWanted() && set.border != clNone) {
        const QColor border = opaque(set.border);
        // The joint colour marks edges that touch a neighbour in a row of buttons.
        const QColor joint = opaque(Darken(set.border, -5));
        // Straight edges are filled as one-pixel rows and columns: a stroked
        // square corner would come out only partly covered.
        const QRect top(r.left(), r.top(), r.width(), 1);
        const QRect bottom(r.left(), r.bottom(), r.width(), 1);
        const QRect left(r.left(), r.top(), 1, r.height());
        const QRect right(r.right(), r.top(), 1, r.height());
        const qreal l = box.left(), t = box.top(), rt = box.right(), b = box.bottom();
        const qreal d = 2 * radius;
        p.setPen(QPen(border, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        // Each position draws its outer edges in the border colour and its inner edges in the
        // joint colour. A middle button is never rounded; left and right buttons round only their
        // outer corners.
        switch (m_position) {
        case bpStandalone:
            if (radius > 0) {
                p.drawRoundedRect(box, radius, radius);
            } else {
                for (const QRect &e : {top, bottom, left, right})
                    p.fillRect(e, border);
            }
            break;
        case bpLeft:
            if (radius > 0) {
                QPainterPath path;
                path.moveTo(rt, t);
                path.lineTo(l + radius, t);
                // Arcs start at 90 degrees, the top, and sweep 90 counter-clockwise to the left
                // side for the top-left corner.
                path.arcTo(QRectF(l, t, d, d), 90, 90);
                path.lineTo(l, b - radius);
                path.arcTo(QRectF(l, b - d, d, d), 180, 90);
                path.lineTo(rt, b);
                p.drawPath(path);
            } else {
                for (const QRect &e : {top, bottom, left})
                    p.fillRect(e, border);
            }
            p.fillRect(right, joint);
            break;
        case bpRight:
            if (radius > 0) {
                QPainterPath path;
                path.moveTo(l, t);
                path.lineTo(rt - radius, t);
                // Negative sweeps run clockwise: top to right side for the top-right corner, right
                // side to bottom for the bottom-right.
                path.arcTo(QRectF(rt - d, t, d, d), 90, -90);
                path.lineTo(rt, b - radius);
                path.arcTo(QRectF(rt - d, b - d, d, d), 0, -90);
                path.lineTo(l, b);
                p.drawPath(path);
            } else {
                for (const QRect &e : {top, bottom, right})
                    p.fillRect(e, border);
            }
            p.fillRect(left, joint);
            break;
        case bpMiddle:
            p.fillRect(top, border);
            p.fillRect(bottom, border);
            p.fillRect(left, joint);
            p.fillRect(right, joint);
            break;
        }
    }

    // Two frames are drawn: a solid one one pixel inside the edge, and a dotted grey one a pixel
    // further in.
    if (drawFocusFrameWanted()) {
        const QColor frame = opaque(kFocusFrameColor);
        if (radius > 0) {
            p.setPen(QPen(frame, 1));
            p.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius, radius);
        } else {
            const QRect in = r.adjusted(1, 1, -1, -1);
            p.fillRect(QRect(in.left(), in.top(), in.width(), 1), frame);
            p.fillRect(QRect(in.left(), in.bottom(), in.width(), 1), frame);
            p.fillRect(QRect(in.left(), in.top(), 1, in.height()), frame);
            p.fillRect(QRect(in.right(), in.top(), 1, in.height()), frame);
        }
        QPen dots(opaque(RGBColor(128, 128, 128)), 1);
        // One pen width on, one off, giving alternate dotted pixels.
        dots.setDashPattern({1.0, 1.0});
        p.setPen(dots);
        p.drawRoundedRect(box.adjusted(2, 2, -2, -2), radius, radius);
    }
}

namespace {

// Horizontal and vertical alignment of the caption for a layout.
int captionAlignment(TButtonLayout layout)
{
    int hAlign = Qt::AlignHCenter;
    int vAlign = Qt::AlignVCenter;
    // Only the adjusted layouts move the caption to a side; every other layout centres it both
    // ways.
    if (layout == blGlyphLeftAdjusted)
        hAlign = Qt::AlignLeft;
    else if (layout == blGlyphRightAdjusted)
        hAlign = Qt::AlignRight;
    if (layout == blGlyphTopAdjusted)
        vAlign = Qt::AlignTop;
    else if (layout == blGlyphBottomAdjusted)
        vAlign = Qt::AlignBottom;
    return hAlign | vAlign;
}

} // namespace

TAdvCustomGlowButton::ContentPlaces
TAdvCustomGlowButton::placeContent(const QRect &r, TButtonLayout layout, const QSize &image) const
{
    // The text rectangle starts as the whole area and only its side facing the image moves; the
    // image point is its top-left corner.
    const int iw = image.width();
    const int ih = image.height();
    // Without an image width there is no gap.
    const int gap = iw > 0 ? m_spacing : 0;
    ContentPlaces places{r, {}};
    QRect &text = places.text;
    switch (layout) {
    case blGlyphLeft:
    case blGlyphLeftAdjusted:
        // Example: r at 0,0 sized 80x24 with a 16x16 image and spacing 4: image at (2, 4), text
        // left at 0 + 16 + 2 + 4 = 22.
        places.image = QPoint(r.left() + 2, r.top() + (r.height() - ih) / 2);
        text.setLeft(r.left() + iw + 2 + gap);
        break;
    case blGlyphRight:
    case blGlyphRightAdjusted:
        // Same example on the right: r.right() is 79, so the image x is 62 and the text right is
        // 79 - 2 - 16 - 4 = 57.
        places.image = QPoint(r.right() - 1 - iw, r.top() + (r.height() - ih) / 2);
        text.setRight(r.right() - 2 - iw - gap);
        break;
    case blGlyphTop:
    case blGlyphTopAdjusted:
        places.image = QPoint(r.left() + (r.width() - iw) / 2, r.top() + m_marginVert + m_spacing);
        // Without an image height the text keeps the full height.
        if (ih > 0)
            text.setTop(places.image.y() + ih + gap);
        break;
    case blGlyphBottom:
    case blGlyphBottomAdjusted:
        places.image =
            QPoint(r.left() + (r.width() - iw) / 2, r.bottom() + 1 - m_marginVert - m_spacing - ih);
        if (ih > 0)
            text.setBottom(places.image.y() - gap - 1);
        break;
    }
    // The caption is laid out one pixel left of its rectangle.
    text.translate(-1, 0);
    return places;
}

void TAdvCustomGlowButton::drawContent(QPainter &p, const QRect &area)
{
    // Content is laid out only in the part the drop-down leaves free.
    const QRect r = m_dropDown.contentArea(area);
    const QPixmap image = currentImage();
    const QSize imageSize = image.isNull() ? QSize() : image.deviceIndependentSize().toSize();
    // Notes force the left-adjusted layout, matching how contentSize measures them.
    const TButtonLayout layout = m_notes.isEmpty() ? m_layout : blGlyphLeftAdjusted;
    const ContentPlaces places = placeContent(r, layout, imageSize);
    if (!image.isNull())
        p.drawPixmap(places.image, image);

    const QString caption = displayCaption();
    const QFont font = captionFont();
    p.setFont(font);
    p.setPen(opaque(captionColor()));
    // With notes the caption is drawn by drawCaptionAndNotes and is not trimmed.
    if (!m_notes.join(QLatin1Char('\n')).isEmpty()) {
        drawCaptionAndNotes(p, places.text, caption, font);
        return;
    }
    if (caption.isEmpty())
        return;
    int flags = captionAlignment(layout) | Qt::TextShowMnemonic |
                (m_wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine);
    // May rewrite flags to left alignment when it cuts without an ellipsis.
    const QString shown = trimmedCaption(caption, font, places.text.width(), flags);
    p.save();
    // Clipped to the whole button rather than the text rectangle, so a long caption can spill past
    // its text room but not past the button.
    p.setClipRect(area, Qt::IntersectClip);
    p.drawText(places.text, flags, shown);
    p.restore();
}

// Caption with its notes under it, the pair centred as one block.
void TAdvCustomGlowButton::drawCaptionAndNotes(QPainter &p, const QRect &text,
                                               const QString &caption, const QFont &font) const
{
    const QString notes = m_notes.join(QLatin1Char('\n'));
    const int wrap = m_wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine;
    const QFontMetrics cm(font);
    const QFontMetrics nm(m_notesFont);
    // Both heights are measured at the text rectangle's width, so wrapping matches the drawn
    // lines.
    const int ch =
        caption.isEmpty()
            ? 0
            : cm.boundingRect(text, Qt::AlignLeft | Qt::TextShowMnemonic | wrap, caption).height();
    const int nh = nm.boundingRect(text, Qt::AlignLeft | Qt::TextWordWrap, notes).height();
    // Example: a text height of 40 with ch 13 and nh 13 puts the block 7 pixels down. A taller
    // block gives a negative offset and starts above the rectangle.
    int top = text.top() + (text.height() - ch - nh) / 2;
    if (!caption.isEmpty())
        p.drawText(QRect(text.left(), top, text.width(), ch),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic | wrap, caption);
    top += ch;
    // The notes font is left set on the painter afterwards.
    p.setFont(m_notesFont);
    p.drawText(QRect(text.left(), top, text.width(), nh),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, notes);
}

// A one-line caption wider than its room, shortened as Trimming says; a cut
// without an ellipsis aligns it left and lets the clip end it.
QString TAdvCustomGlowButton::trimmedCaption(const QString &caption, const QFont &font, int width,
                                             int &flags) const
{
    // Only single-line captions without word wrap are ever shortened.
    if (m_wordWrap || m_trimming == StringTrimmingNone || caption.contains(QLatin1Char('\n')))
        return caption;
    const QFontMetrics fm(font);
    // Ampersands are removed before measuring because they mark mnemonics rather than drawn
    // characters.
    if (fm.horizontalAdvance(QString(caption).remove(QLatin1Char('&'))) <= width)
        return caption;
    switch (m_trimming) {
    case StringTrimmingEllipsisCharacter:
    case StringTrimmingEllipsisWord:
        return fm.elidedText(caption, Qt::ElideRight, width, Qt::TextShowMnemonic);
    case StringTrimmingEllipsisPath:
        return fm.elidedText(caption, Qt::ElideMiddle, width, Qt::TextShowMnemonic);
    default:
        // Any other trimming value: left alignment keeps the start of the caption visible and the
        // clip cuts the end.
        flags = (flags & ~Qt::AlignHCenter & ~Qt::AlignRight) | Qt::AlignLeft;
        return caption;
    }
}

void TAdvCustomGlowButton::paintButton(QPainter &p)
{
    // One colour set serves the body, border and drop-down in this paint.
    const ColorSet set = chooseColors();
    const QRect r = rect();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, m_antiAlias != aaNone);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);

    // Drawing order: the beforeDraw hook, body, border and focus, drop-down, content, the
    // afterDraw hook, and then OnDrawButton, so listeners paint over everything else.
    beforeDraw(p);
    if (!showsTransparent())
        drawBody(p, r, set);
    drawBorderAndFocus(p, r, set);
    m_dropDown.paint(p, r, set.border, captionColor(), m_dropDown.split && !isWholeDropDown());
    drawContent(p, r);
    afterDraw(p);

    // gsHot follows mouseInside, not hot(), and pressed takes precedence.
    const TGlowButtonState state = m_interaction.drawState() == DrawState::Pressed ? gsDown
                                   : m_interaction.mouseInside()                   ? gsHot
                                                                                   : gsNormal;
    emit OnDrawButton(this, &p, r, state);

    // The rounded border leaves the corner pixels to the parent behind.
    if (m_rounded && parentWidget() &&
        (!m_transparent || m_interaction.mouseInside() ||
         m_interaction.drawState() == DrawState::Pressed || m_interaction.hot())) {
        // Skipped for a transparent button at rest, which drew no body. Clear mode with
        // antialiasing off zeroes exactly each corner pixel in the buffer, so the parent shows
        // through there once the buffer is copied.
        p.save();
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        const int right = r.right();
        const int bottom = r.bottom();
        // Corners are cleared only where the border is rounded: all four for a standalone button,
        // and the two outer ones for a left or right button.
        if (m_position == bpStandalone || m_position == bpLeft) {
            clearPixel(p, r.left(), r.top());
            clearPixel(p, r.left(), bottom);
        }
        if (m_position == bpStandalone || m_position == bpRight) {
            clearPixel(p, right, r.top());
            clearPixel(p, right, bottom);
        }
        p.restore();
    }
}

void TAdvCustomGlowButton::paintEvent(QPaintEvent *)
{
    // A paint request arriving while paintButton runs, for example from an OnDrawButton slot, is
    // dropped instead of recursing.
    if (m_painting)
        return;
    m_painting = true;
    // Drawn off screen and copied in one go, so fades do not flicker.
    const qreal dpr = devicePixelRatioF();
    // The buffer is sized in device pixels, and its ratio is set so paintButton can work in
    // logical coordinates.
    QImage buffer(size() * dpr, QImage::Format_ARGB32_Premultiplied);
    buffer.setDevicePixelRatio(dpr);
    // Starts fully transparent, so anything left unpainted, such as a transparent look or the
    // cleared corners, shows the parent.
    buffer.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the buffer is drawn onto the widget.
        QPainter painter(&buffer);
        paintButton(painter);
    }
    QPainter painter(this);
    painter.drawImage(0, 0, buffer);
    m_painting = false;
}
