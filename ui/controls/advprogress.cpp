#include "ui/controls/advprogress.h"

TAdvProgress::TAdvProgress(QWidget *parent) : TProgressBar(parent)
{
    // The defaults are shown from the start, not only once written.
    sendBarColor(ColorToRGB(m_barColorValue));
    sendBackgroundColor(ColorToRGB(m_bkColorValue));
}

void TAdvProgress::SetBarColor(TColor value)
{
    m_barColorValue = value;
    HandleNeeded();
    sendBarColor(ColorToRGB(value));
}

void TAdvProgress::SetBkColor(TColor value)
{
    m_bkColorValue = value;
    HandleNeeded();
    sendBackgroundColor(ColorToRGB(value));
}
