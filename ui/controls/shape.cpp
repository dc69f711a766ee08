/*
 * Paints a rectangle control: an optional fill, then an outline drawn as four bands of pen width
 * along the edges; setters ignore unchanged values and otherwise repaint.
 */
#include "ui/controls/shape.h"

#include <QPainter>

TShape::TShape(QWidget *parent) : QWidget(parent)
{
    // Mouse events go to whatever lies beneath the shape.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TShape::SetBrushColor(TColor value)
{
    if (value == m_brushColor)
        return;
    m_brushColor = value;
    update();
}

void TShape::SetPenColor(TColor value)
{
    if (value == m_penColor)
        return;
    m_penColor = value;
    update();
}

void TShape::SetPenWidth(int value)
{
    // Negative widths become 0, which draws no outline.
    value = qMax(0, value);
    if (value == m_penWidth)
        return;
    m_penWidth = value;
    update();
}

void TShape::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_brushColor != clNone)
        painter.fillRect(rect(), ToQColor(m_brushColor));
    if (m_penWidth <= 0 || m_penColor == clNone)
        return;
    // The outline lies inside the bounds, pen width by pen width.
    const QColor pen = ToQColor(m_penColor);
    const int w = width();
    const int h = height();
    // The band is capped at the smaller side: a 3x10 control with pen 5 gets bands of 3 and ends
    // up fully covered.
    const int p = qMin(m_penWidth, qMin(w, h));
    painter.fillRect(0, 0, w, p, pen);
    painter.fillRect(0, h - p, w, p, pen);
    painter.fillRect(0, 0, p, h, pen);
    painter.fillRect(w - p, 0, p, h, pen);
}
