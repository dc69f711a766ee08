#pragma once

#include <QStringView>

// Where Mini-HTML lines break. Text is cut into runs: the text before the next
// tag, or, when wrapping, the text up to and including the next space before
// it. A run is the unit that fits on a line or moves to the next one.

// Length of the run at the start of `text`.
qsizetype HTMLRunLength(QStringView text, bool wordWrap);

// Whether a run fits on a line. `lineWidth` already includes the run. A run
// at least as wide as the whole line is placed anyway, so that every line
// takes something and a long word is drawn past the edge rather than lost.
bool HTMLRunFits(long long lineWidth, long long runWidth, long long available);

// Number of leading characters a line starts without: blanks and control
// characters.
qsizetype HTMLLeadingBlanks(QStringView text);

// Length of `text` without its trailing blanks and control characters.
qsizetype HTMLLengthWithoutTrailingBlanks(QStringView text);
