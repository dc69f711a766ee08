/*
 * Handles the geometry and drawing of a glow button's drop-down part, a strip kPartSize pixels
 * wide at the right edge or tall at the bottom edge. When the part is disabled, contains,
 * contentArea, grown and paint do nothing, so callers can use them unconditionally. exec opens the
 * menu at the button's bottom-left corner for a downward menu, or its top-right corner otherwise.
 */
#include "ui/controls/glowdropdown.h"

#include "ui/controls/colorblend.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

bool GlowDropDown::contains(const QPoint &pos, const QSize &size) const
{
    if (!enabled)
        return false;
    // Example: for a 60×24 button with the part on the right, x from 46 to 59 lies on the part.
    if (position == dpRight)
        return pos.x() >= size.width() - kPartSize;
    return pos.y() >= size.height() - kPartSize;
}

QRect GlowDropDown::contentArea(const QRect &area) const
{
    QRect r = area;
    if (!enabled)
        return r;
    if (position == dpRight)
        r.setRight(r.right() - kPartSize);
    else
        r.setBottom(r.bottom() - kPartSize);
    return r;
}

QSize GlowDropDown::grown(QSize size) const
{
    if (!enabled)
        return size;
    if (position == dpRight)
        size.rwidth() += kPartSize;
    else
        size.rheight() += kPartSize;
    return size;
}

void GlowDropDown::paint(QPainter &p, const QRect &r, TColor border, TColor arrowColor,
                         bool drawSplit) const
{
    if (!enabled)
        return;
    // QRect::right() is left() + width() - 1, hence the +1. For a rect from x 0 to 59, the part
    // spans x 46 to 59.
    const QRect part = position == dpRight
                           ? QRect(r.right() - kPartSize + 1, r.top(), kPartSize, r.height())
                           : QRect(r.left(), r.bottom() - kPartSize + 1, r.width(), kPartSize);
    if (drawSplit && border != clNone) {
        p.setPen(QPen(ToQColor(Darken(border, -5)), 1));
        // Half-pixel offsets centre the 1-pixel line on a pixel row or column. The line stops 3
        // pixels short of one end and 2 of the other.
        if (position == dpRight)
            p.drawLine(QPointF(part.left() + 0.5, r.top() + 3),
                       QPointF(part.left() + 0.5, r.bottom() - 2));
        else
            p.drawLine(QPointF(r.left() + 3, part.top() + 0.5),
                       QPointF(r.right() - 2, part.top() + 0.5));
    }
    // A small filled triangle pointing where the menu opens.
    const QPointF c = QRectF(part).center();
    QPainterPath arrow;
    if (direction == ddDown) {
        arrow.moveTo(c.x() - 3.5, c.y() - 1.5);
        arrow.lineTo(c.x() + 3.5, c.y() - 1.5);
        arrow.lineTo(c.x(), c.y() + 2);
    } else {
        arrow.moveTo(c.x() - 1.5, c.y() - 3.5);
        arrow.lineTo(c.x() - 1.5, c.y() + 3.5);
        arrow.lineTo(c.x() + 2, c.y());
    }
    arrow.closeSubpath();
    p.fillPath(arrow, ToQColor(arrowColor));
}

bool GlowDropDown::exec(const QWidget *button) const
{
    if (!menu)
        return false;
    const QPoint at = direction == ddDown ? button->mapToGlobal(QPoint(0, button->height()))
                                          : button->mapToGlobal(QPoint(button->width(), 0));
    // QMenu::exec runs its own event loop and returns only when the menu closes.
    menu->exec(at);
    return true;
}
