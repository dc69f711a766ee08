/*
 * Cuts Mini-HTML text into runs and trims blanks for the line breaker; each function looks only at
 * the string view it is given.
 */
#include "ui/html/htmlbreak.h"

qsizetype HTMLRunLength(QStringView text, bool wordWrap)
{
    const qsizetype tag = text.indexOf(QLatin1Char('<'));
    const qsizetype limit = tag < 0 ? text.size() : tag;
    if (wordWrap) {
        // Only the part before the tag is searched: a space further on
        // cannot end this run.
        const qsizetype space = text.left(limit).indexOf(QLatin1Char(' '));
        if (space >= 0)
            return space + 1;
    }
    return limit;
}

// With available 100, a line of 120 ending in a run of 130 fits because the run alone is wider
// than the line, while a line of 120 ending in a run of 40 does not.
bool HTMLRunFits(long long lineWidth, long long runWidth, long long available)
{
    return lineWidth < available || runWidth >= available;
}

qsizetype HTMLLeadingBlanks(QStringView text)
{
    qsizetype i = 0;
    // Every code unit at or below U+0020 counts as blank, so tabs and line feeds are skipped too.
    while (i < text.size() && text.at(i).unicode() <= 0x20)
        ++i;
    return i;
}

qsizetype HTMLLengthWithoutTrailingBlanks(QStringView text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1).unicode() <= 0x20)
        --n;
    return n;
}
