/*
 * Holds the six colours in a QObject so that listeners can connect to OnChange. Each setter goes
 * through store, which emits only when the value actually changes. The background and border
 * default to clNone, and the four segment colours default to fixed RGB values.
 */
#pragma once

#include "platform/color.h"

#include <QObject>

// The colours of the circular progress indicator. Setters store a changed
// value and fire OnChange; clNone means "not drawn".
class TProgressAppearance : public QObject {
    Q_OBJECT

public:
    explicit TProgressAppearance(QObject *parent = nullptr) : QObject(parent) {}

    // Self-assignment does nothing.
    void Assign(const TProgressAppearance &source);

    TColor BackGroundColor() const { return m_backGroundColor; }
    void SetBackGroundColor(TColor v) { store(m_backGroundColor, v); }
    TColor BorderColor() const { return m_borderColor; }
    void SetBorderColor(TColor v) { store(m_borderColor, v); }
    TColor ActiveSegmentColor() const { return m_activeSegmentColor; }
    void SetActiveSegmentColor(TColor v) { store(m_activeSegmentColor, v); }
    TColor InActiveSegmentColor() const { return m_inActiveSegmentColor; }
    void SetInActiveSegmentColor(TColor v) { store(m_inActiveSegmentColor, v); }
    TColor TransitionSegmentColor() const { return m_transitionSegmentColor; }
    void SetTransitionSegmentColor(TColor v) { store(m_transitionSegmentColor, v); }
    TColor ProgressSegmentColor() const { return m_progressSegmentColor; }
    void SetProgressSegmentColor(TColor v) { store(m_progressSegmentColor, v); }

signals:
    void OnChange();

private:
    // An equal value returns without emitting, so repeated sets with the same colour trigger no
    // repaint.
    void store(TColor &field, TColor value)
    {
        if (field == value)
            return;
        field = value;
        emit OnChange();
    }

    TColor m_backGroundColor = clNone;
    TColor m_borderColor = clNone;
    TColor m_activeSegmentColor = RGBColor(159, 159, 255);
    TColor m_inActiveSegmentColor = RGBColor(192, 192, 192);
    TColor m_transitionSegmentColor = RGBColor(0, 0, 160);
    TColor m_progressSegmentColor = RGBColor(128, 0, 64);
};
