#pragma once

#include <QDate>
#include <QString>

// The date text of the stay-split call. text is the date as the short date
// format writes it, format that Qt date format. The text stays when the server
// reads it as the same date: ASCII digits in day-month-year or month-day-year
// order (or a four-digit year first) with one of ".", "/", "-" between them.
// Otherwise (native digits, month names, blanks, text around the fields) the
// date goes as "d.M.yyyy", which the server always reads.
QString SplitCallDateText(const QDate &date, const QString &text, const QString &format);
