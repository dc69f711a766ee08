#pragma once

#include "platform/color.h"
#include "ui/controls/progressappearance.h"

#include <QMenu>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <array>

// A busy indicator: a ring of twelve segments in which a highlighted head
// runs round clockwise, one segment per tick, colouring the segments it
// passes. The timer runs exactly while the control is enabled: it is created
// stopped and follows Enabled from the end of loading (Loaded, which the first
// polish of the widget also runs) and on every change of Enabled; disabling
// stops the head where it is.
class TAdvCircularProgress : public QWidget {
    Q_OBJECT

public:
    explicit TAdvCircularProgress(QWidget *parent = nullptr);

    TProgressAppearance *Appearance() const { return m_appearance; }
    void SetAppearance(const TProgressAppearance &value) { m_appearance->Assign(value); }

    int Min() const { return m_min; }
    void SetMin(int value);
    int Max() const { return m_max; }
    void SetMax(int value);
    int Position() const { return m_position; }
    void SetPosition(int value);
    // Kept for completeness; it does not change the drawing.
    int Step() const { return m_step; }
    void SetStep(int value) { m_step = value; }
    // The tick interval in milliseconds; 0 stops the ticks.
    int Interval() const { return m_timer.interval(); }
    void SetInterval(int value);
    QMenu *PopupMenu() const { return m_popupMenu; }
    void SetPopupMenu(QMenu *menu) { m_popupMenu = menu; }
    QString Version() const { return QStringLiteral("1.0.1.1"); }

    // One tick: what the timer runs. Advances the head while enabled and
    // repaints only the part of the ring whose segments changed.
    void timerTick();

    // Run-time state, read by the painting and by tests.
    int head() const { return m_head; }
    bool isFirstTurn() const { return m_firstTurn; }
    bool isTimerActive() const { return m_timer.isActive(); }
    // Sweep of one segment in degrees, by the control's size.
    int sweepAngle() const;
    // The centre disc that no segment covers.
    QRectF holeRect() const;
    // Segments shown in the progress colour: 12 at Max, -1 at or below Min.
    int progressCount() const;
    // The colour of segment 1..12 now.
    TColor segmentColor(int index) const;
    // The area a tick that moves the head to newHead repaints, in this
    // control's coordinates.
    QRect tickArea(int newHead) const;

    QSize sizeHint() const override { return QSize(60, 60); }

    // End of loading: the timer takes the control's Enabled.
    void Loaded();

signals:
    void OnProgressUpdate();
    void OnClick();
    void OnDblClick();
    void OnContextPopup(const QPoint &pos, bool &handled);
    void OnMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void OnMouseMove(Qt::KeyboardModifiers modifiers, int x, int y);
    void OnMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void OnMouseEnter();
    void OnMouseLeave();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void rebuildGeometry();
    void updateTimer();
    QRectF drawingRect() const;

    TProgressAppearance *m_appearance;
    QTimer m_timer;
    // The timer's own enabled flag; it runs while this is set and the
    // interval is positive.
    bool m_timerEnabled = false;
    int m_min = 0;
    int m_max = 100;
    int m_position = 0;
    int m_step = 10;
    int m_head = 1;
    bool m_firstTurn = true;
    bool m_pressed = false;
    std::array<QPainterPath, 12> m_segments;
    QPainterPath m_hole;
    QPointer<QMenu> m_popupMenu;
};
