#pragma once

#include <QString>

// The window's side of the check before the first change: the two calls the
// window hands to Preflight as its Ask and Fits.

// The window's question: the program's message dialog with Yes and No;
// true for Yes.
bool AskInDialog(const QString &question);
// True when AskInDialog's dialog for this question, title bar included, is no
// taller than its screen's available height.
bool QuestionFitsScreen(const QString &question);
