#pragma once

#include "ui/controls/progressbar.h"

// The progress bar with its two colours as properties. A colour is resolved
// to RGB when written; a later change of the system colour does not follow.
class TAdvProgress : public TProgressBar {
    Q_OBJECT

public:
    explicit TAdvProgress(QWidget *parent = nullptr);

    TColor BarColor() const { return m_barColorValue; }
    void SetBarColor(TColor value);
    TColor BkColor() const { return m_bkColorValue; }
    void SetBkColor(TColor value);
    QString Version() const { return QStringLiteral("1.2.0.0"); }

private:
    TColor m_barColorValue = clHighlight;
    TColor m_bkColorValue = clWindow;
};
