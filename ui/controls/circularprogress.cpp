/*
 * Draws a busy ring of twelve segment paths, each a pie slice minus the centre hole, rebuilt on
 * resize and on any appearance change. A QTimer calls timerTick, which moves m_head one step and
 * flips m_firstTurn after segment 12; segmentColor combines the head, the turn and progressCount,
 * which comes from Position between Min and Max. The timer starts only through updateTimer, run
 * from Loaded on first polish and on every change of Enabled.
 */
#include "ui/controls/circularprogress.h"

#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

TAdvCircularProgress::TAdvCircularProgress(QWidget *parent)
    : QWidget(parent), m_appearance(new TProgressAppearance(this))
{
    resize(60, 60);
    // The interval is set here but the timer stays stopped until updateTimer runs.
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &TAdvCircularProgress::timerTick);
    connect(m_appearance, &TProgressAppearance::OnChange, this, [this] {
        // The frame colour decides the drawing rectangle.
        rebuildGeometry();
        update();
    });
    rebuildGeometry();
}

void TAdvCircularProgress::Loaded()
{
    m_timerEnabled = isEnabled();
    updateTimer();
}

void TAdvCircularProgress::updateTimer()
{
    if (m_timerEnabled && m_timer.interval() > 0) {
        if (!m_timer.isActive())
            m_timer.start();
    } else {
        m_timer.stop();
    }
}

void TAdvCircularProgress::SetInterval(int value)
{
    // A negative interval becomes 0, which stops the timer; an unchanged value returns before
    // setInterval touches a running timer.
    value = std::max(value, 0);
    if (value == m_timer.interval())
        return;
    m_timer.setInterval(value);
    updateTimer();
}

void TAdvCircularProgress::SetPosition(int value)
{
    // Out-of-range positions are ignored; a valid one also moves the head to that value and starts
    // the first turn again.
    if (value < m_min || value > m_max)
        return;
    m_position = value;
    m_head = value;
    m_firstTurn = true;
    update();
}

void TAdvCircularProgress::SetMax(int value)
{
    // A maximum below the minimum would leave no valid position.
    if (value == m_max || value < 0 || value < m_min)
        return;
    m_max = value;
    if (m_position > m_max)
        m_position = m_max;
    update();
}

void TAdvCircularProgress::SetMin(int value)
{
    if (value == m_min || value < 0 || value > m_max)
        return;
    m_min = value;
    if (m_position < m_min)
        m_position = m_min;
    update();
}

int TAdvCircularProgress::sweepAngle() const
{
    // Based on the longer side: a 60 by 60 control gets 24 degrees, leaving a 6 degree gap before
    // the next segment, which starts 30 degrees on.
    const int s = std::max(width(), height());
    if (s < 40)
        return 22;
    if (s < 60)
        return 23;
    if (s < 100)
        return 24;
    if (s < 200)
        return 25;
    return 26;
}

QRectF TAdvCircularProgress::drawingRect() const
{
    if (m_appearance->BorderColor() != clNone)
        return QRectF(0, 0, width() - 1, height() - 1);
    return QRectF(0, 0, width(), height());
}

QRectF TAdvCircularProgress::holeRect() const
{
    const QRectF r = drawingRect();
    const double w = r.width();
    const double h = r.height();
    // Insets 7/30 of each side, truncated: a 60 by 60 drawing rectangle gives a hole at (14, 14)
    // sized 32 by 32.
    return QRectF(std::trunc(w * 7 / 30), std::trunc(h * 7 / 30), std::trunc(w - w * 14 / 30),
                  std::trunc(h - h * 14 / 30));
}

void TAdvCircularProgress::rebuildGeometry()
{
    const QRectF r = drawingRect();
    const int sweep = sweepAngle();
    m_hole = QPainterPath();
    m_hole.addEllipse(holeRect());
    for (int i = 1; i <= 12; ++i) {
        // Segment 1 starts at twelve o'clock; angles run clockwise, which
        // is negative in the painter's convention.
        const double start = (i - 1) * 30 - 90;
        QPainterPath pie;
        pie.moveTo(r.center());
        pie.arcTo(r, -start, -sweep);
        pie.closeSubpath();
        m_segments[size_t(i - 1)] = pie.subtracted(m_hole);
    }
}

int TAdvCircularProgress::progressCount() const
{
    // Checked first, so Min equal to Max gives 12 at that position instead of dividing by zero.
    if (m_position == m_max)
        return 12;
    if (m_position <= m_min)
        return -1;
    // The share is counted from Min, so a raised minimum does not overfill.
    return int(std::trunc(double(m_position - m_min) / (double(m_max - m_min) / 12.0)));
}

TColor TAdvCircularProgress::segmentColor(int index) const
{
    const TProgressAppearance &a = *m_appearance;
    if (index == m_head)
        return a.TransitionSegmentColor();
    // Example on the first turn with the head at 5 and progressCount 6: segment 5 takes the
    // transition colour, 1 to 4 the active colour, 6 the progress colour, 7 to 12 the inactive
    // colour. On later turns the two sides swap, so the active colour lies ahead of the head.
    const int p = progressCount();
    const TColor progressOrInactive =
        index <= p ? a.ProgressSegmentColor() : a.InActiveSegmentColor();
    if (index > m_head)
        return m_firstTurn ? progressOrInactive : a.ActiveSegmentColor();
    return m_firstTurn ? a.ActiveSegmentColor() : progressOrInactive;
}

QRect TAdvCircularProgress::tickArea(int newHead) const
{
    // In the parent's coordinates, as the ring is part of its surface.
    const QRect g = parentWidget() ? geometry() : rect();
    const int L = g.left();
    const int T = g.top();
    const int R = g.left() + g.width();
    const int B = g.top() + g.height();
    const int w = (R - L) / 2;
    const int h = (B - T) / 2;
    int left = L, top = T, right = R, bottom = B;
    // Each case keeps the half or quarter around the new head; for a 60 by 60 control at (10, 20),
    // head 2 gives (40, 20, 30, 30), translated to (30, 0, 30, 30), the top-right quarter.
    switch (newHead) {
    case 1:
        bottom = T + h;
        break;
    case 2:
    case 3:
        left = L + w;
        bottom = T + h;
        break;
    case 4:
        left = L + w;
        break;
    case 5:
    case 6:
        left = L + w;
        top = T + h;
        break;
    case 7:
        top = T + h;
        break;
    case 8:
    case 9:
        right = R - w + 4;
        top = T + h;
        break;
    case 10:
        right = R - w;
        break;
    default:
        right = R - w;
        bottom = T + h + 4;
        break;
    }
    return QRect(left, top, right - left, bottom - top).translated(-L, -T);
}

void TAdvCircularProgress::timerTick()
{
    if (isEnabled()) {
        // After segment 12 the head wraps to 1 and the turn flag flips, swapping the colour sides
        // in segmentColor.
        if (m_head >= 12) {
            m_head = 1;
            m_firstTurn = !m_firstTurn;
        } else {
            ++m_head;
        }
        update(tickArea(m_head));
    }
    emit OnProgressUpdate();
}

void TAdvCircularProgress::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const TProgressAppearance &a = *m_appearance;
    if (a.BackGroundColor() != clNone)
        p.fillRect(rect(), ToQColor(a.BackGroundColor()));
    if (a.BorderColor() != clNone) {
        p.setPen(QPen(ToQColor(a.BorderColor()), 1));
        p.setBrush(Qt::NoBrush);
        // The half-pixel offset centres the one-pixel pen on the pixel grid so the frame stays
        // sharp.
        p.drawRect(QRectF(0.5, 0.5, width() - 1, height() - 1));
    }
    p.setRenderHint(QPainter::Antialiasing, true);
    for (int i = 1; i <= 12; ++i) {
        const TColor c = segmentColor(i);
        if (c != clNone)
            p.fillPath(m_segments[size_t(i - 1)], ToQColor(c));
    }
}

void TAdvCircularProgress::resizeEvent(QResizeEvent *event)
{
    rebuildGeometry();
    QWidget::resizeEvent(event);
}

void TAdvCircularProgress::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) {
        m_timerEnabled = isEnabled();
        updateTimer();
    }
    QWidget::changeEvent(event);
}

bool TAdvCircularProgress::event(QEvent *event)
{
    // A widget is polished once, when its window is first shown: the end of
    // building the form.
    if (event->type() == QEvent::Polish)
        Loaded();
    return QWidget::event(event);
}

void TAdvCircularProgress::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    const QPoint pos = event->position().toPoint();
    emit OnMouseDown(event->button(), event->modifiers(), pos.x(), pos.y());
}

void TAdvCircularProgress::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    emit OnMouseMove(event->modifiers(), pos.x(), pos.y());
}

void TAdvCircularProgress::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // A click needs a left press and a left release inside the control; releasing outside still
    // emits OnMouseUp.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(pos);
    m_pressed = false;
    if (click)
        emit OnClick();
    emit OnMouseUp(event->button(), event->modifiers(), pos.x(), pos.y());
}

void TAdvCircularProgress::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Setting m_pressed here means the release after a double click also emits OnClick.
    m_pressed = event->button() == Qt::LeftButton;
    if (m_pressed)
        emit OnDblClick();
}

void TAdvCircularProgress::contextMenuEvent(QContextMenuEvent *event)
{
    bool handled = false;
    // A slot sets handled to true to suppress the popup menu; a menu deleted elsewhere reads as
    // null through QPointer.
    emit OnContextPopup(event->pos(), handled);
    if (!handled && m_popupMenu)
        m_popupMenu->exec(event->globalPos());
}

void TAdvCircularProgress::enterEvent(QEnterEvent *event)
{
    emit OnMouseEnter();
    QWidget::enterEvent(event);
}

void TAdvCircularProgress::leaveEvent(QEvent *event)
{
    emit OnMouseLeave();
    QWidget::leaveEvent(event);
}
