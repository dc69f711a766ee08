/*
 * Copies all six colours through the setters, so OnChange fires once for each colour that differs.
 */
#include "ui/controls/progressappearance.h"

void TProgressAppearance::Assign(const TProgressAppearance &source)
{
    if (&source == this)
        return;
    SetBackGroundColor(source.BackGroundColor());
    SetBorderColor(source.BorderColor());
    SetActiveSegmentColor(source.ActiveSegmentColor());
    SetInActiveSegmentColor(source.InActiveSegmentColor());
    SetTransitionSegmentColor(source.TransitionSegmentColor());
    SetProgressSegmentColor(source.ProgressSegmentColor());
}
