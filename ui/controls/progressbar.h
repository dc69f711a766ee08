#pragma once

#include "platform/color.h"

#include <QWidget>

// The framework's progress bar: a bar filled in proportion to
// (Position - Min) / (Max - Min). It keeps its values while its progress
// window does not exist yet and hands them over when the window is created
// (on first show, or by HandleNeeded()); from then on the window holds the
// range and position and clamps positions into the range.
class TProgressBar : public QWidget {
    Q_OBJECT

public:
    enum TProgressBarOrientation { pbHorizontal, pbVertical };

    explicit TProgressBar(QWidget *parent = nullptr);

    // Setting a maximum below the minimum throws EInvalidOperation; outside
    // 32-bit mode a limit outside 0..65535 throws EControlError.
    int Min() const;
    void SetMin(int value);
    int Max() const;
    void SetMax(int value);
    void SetRange(int min, int max);
    int Position() const;
    void SetPosition(int value);
    int Step() const { return m_step; }
    void SetStep(int value);
    // Advances by Step, starting over from Min past Max.
    void StepIt();
    // Moves by delta, clamped to the range.
    void StepBy(int delta);
    TProgressBarOrientation Orientation() const { return m_orientation; }
    void SetOrientation(TProgressBarOrientation value);
    // A continuous bar rather than separate blocks.
    bool Smooth() const { return m_smooth; }
    void SetSmooth(bool value);

    // Whether ranges beyond 16 bits are allowed (true here; a 16-bit bar
    // only takes limits and positions in 0..65535).
    bool Is32BitMode() const { return m_32BitMode; }
    void Set32BitMode(bool value) { m_32BitMode = value; }

    bool HandleAllocated() const { return m_window.exists; }
    void HandleNeeded();
    // Destroys and creates the window again, keeping the position.
    void RecreateWnd();

    QSize sizeHint() const override { return QSize(150, 17); }

protected:
    // Colours of the window; an unset colour follows the system colours.
    void sendBarColor(TColor rgb);
    void sendBackgroundColor(TColor rgb);

    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Window {
        bool exists = false;
        int low = 0;
        int high = 100;
        int position = 0;
        int step = 10;
    };

    void setParams(int min, int max);
    void checkLimit(int value) const;
    void windowSetRange(int low, int high);
    void windowSetPosition(int value);
    void createWindow();
    void destroyWindow();

    int m_min = 0;
    int m_max = 100;
    int m_position = 0;
    int m_step = 10;
    TProgressBarOrientation m_orientation = pbHorizontal;
    bool m_smooth = false;
    bool m_32BitMode = true;
    TColor m_barColor = clNone;
    TColor m_backgroundColor = clNone;
    Window m_window;
};
