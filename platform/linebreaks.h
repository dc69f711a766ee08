#pragma once

#include <QString>
#include <QStringList>

// The lines of a text as Windows programs write and read them: CR LF, a bare
// LF and a bare CR each end a line. A break at the very end gives no empty
// last line.
QStringList SplitLines(const QString &text);
