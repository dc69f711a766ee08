#pragma once

#include "platform/color.h"

#include <QWidget>

// A rectangle drawn behind other controls: filled with the brush colour and
// outlined with the pen inside the control's bounds.
class TShape : public QWidget {
    Q_OBJECT

public:
    explicit TShape(QWidget *parent = nullptr);

    TColor BrushColor() const { return m_brushColor; }
    void SetBrushColor(TColor value);
    TColor PenColor() const { return m_penColor; }
    void SetPenColor(TColor value);
    int PenWidth() const { return m_penWidth; }
    void SetPenWidth(int value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TColor m_brushColor = clWhite;
    TColor m_penColor = clBlack;
    int m_penWidth = 1;
};
