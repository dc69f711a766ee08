/*
 * Declares the Mini-HTML label that lays its text out itself. layoutText measures the text,
 * resizes the label along the axes growsAlongX and growsAlongY allow, works out the vertical
 * offset and stores the result in m_textRect. paintEvent then draws into that rectangle without
 * measuring again. The using-declarations make the base class's protected setters public.
 */
#pragma once

#include "ui/html/htmllabelbase.h"

// A label showing Mini-HTML: sizes itself to its text, aligns it vertically,
// paints a background, bevels and a border, and turns anchors into links.
class THTMLabel : public HTMLLabelBase {
    Q_OBJECT
public:
    explicit THTMLabel(QWidget *parent = nullptr);
    ~THTMLabel() override;

    using HTMLLabelBase::setAnchorHint;
    using HTMLLabelBase::setAutoSizeType;
    using HTMLLabelBase::setAutoSizing;
    using HTMLLabelBase::setBevelInner;
    using HTMLLabelBase::setBevelOuter;
    using HTMLLabelBase::setBevelWidth;
    using HTMLLabelBase::setBorderColor;
    using HTMLLabelBase::setBorderStyle;
    using HTMLLabelBase::setBorderWidth;
    using HTMLLabelBase::setColorTo;
    using HTMLLabelBase::setEllipsis;
    using HTMLLabelBase::setGradientType;
    using HTMLLabelBase::setHintShowFull;
    using HTMLLabelBase::setHover;
    using HTMLLabelBase::setHoverColor;
    using HTMLLabelBase::setHoverFontColor;
    using HTMLLabelBase::setHTMLHint;
    using HTMLLabelBase::setLineSpacing;
    using HTMLLabelBase::setLineWidth;
    using HTMLLabelBase::setShadowColor;
    using HTMLLabelBase::setShadowOffset;
    using HTMLLabelBase::setVAlignment;

    quint32 VersionNr() const override { return 0x01080304; }

protected:
    void paintEvent(QPaintEvent *e) override;
    void layoutText() override;

private:
    bool growsAlongX() const;
    bool growsAlongY() const;
    // Resizes to w plus 6 and h plus 6 along the growing axes, and returns how far the text moves
    // down: 3 when centred, 6 at the bottom, 0 at the top.
    int sizeToText(int w, int h);

    // Where layoutText last placed the text; it stays valid only until the next layout.
    CanvasRect m_textRect;
};
