#pragma once

#include "platform/color.h"
#include "ui/controls/glowtypes.h"

#include <QMenu>
#include <QPointer>
#include <QRect>

class QPainter;
class QWidget;

// The drop-down part of a glow button: its settings, where it lies, how it
// is drawn and where its menu opens.
class GlowDropDown {
public:
    // Width (or height, at the bottom) of the part.
    static constexpr int kPartSize = 14;

    bool enabled = false; // the button has a drop-down part
    bool split = true;    // a line sets the part apart from the body
    TDropDownPosition position = dpRight;
    TDropDownDirection direction = ddDown;
    QPointer<QMenu> menu;

    // Whether a point of a button of that size lies on the part.
    bool contains(const QPoint &pos, const QSize &size) const;
    // The button's area without the part.
    QRect contentArea(const QRect &area) const;
    // A size grown by the part.
    QSize grown(QSize size) const;

    // The split line (in `border` darkened, unless drawSplit is false or the
    // border is clNone) and the arrow pointing where the menu opens.
    void paint(QPainter &p, const QRect &r, TColor border, TColor arrow, bool drawSplit) const;

    // Opens the menu below or beside the button and returns when it closes;
    // false when there is no menu.
    bool exec(const QWidget *button) const;
};
