#pragma once

#include <QString>
#include <QStringList>

// Extra information shown as a rich tooltip while the pointer rests on a button.
struct TAdvHintInfo {
    QString Title;
    QStringList Notes;
    bool ShowHelp = false;
    bool isEmpty() const { return Title.isEmpty() && Notes.isEmpty(); }
};

// The tooltip text of a hint: the title in bold, then each note on a line.
QString OfficeHintText(const TAdvHintInfo &hint);
