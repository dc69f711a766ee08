/*
 * Chooses the date text for the stay-split call. The short-date text is kept only when the
 * format's field order and the text's shape match one of the patterns the server reads. Otherwise
 * a fixed C-locale day.month.year text is sent.
 */
#include "app/sqldate.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

// The order of the day (d), month (M) and year (y) fields of a Qt date format,
// each once; quoted text is skipped.
QString FieldOrder(const QString &format)
{
    QString order;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'\'') {
            quoted = !quoted;
            continue;
        }
        if (quoted || (c != u'd' && c != u'M' && c != u'y'))
            continue;
        // Repeated letters of one field, as in "dd" or "yyyy", count once: "dd.MM.yyyy" gives
        // "dMy".
        if (order.isEmpty() || order.back() != c)
            order += c;
    }
    return order;
}

bool ServerReads(const QString &text, const QString &order)
{
    static const QRegularExpression yearLast(
        QStringLiteral("^[0-9]{1,2}([./-])[0-9]{1,2}\\1([0-9]{2}|[0-9]{4})$"));
    static const QRegularExpression yearFirst(
        QStringLiteral("^[0-9]{4}([./-])[0-9]{1,2}\\1[0-9]{1,2}$"));
    if (order == QLatin1String("dMy") || order == QLatin1String("Mdy"))
        return yearLast.match(text).hasMatch();
    if (order == QLatin1String("yMd"))
        return yearFirst.match(text).hasMatch();
    // Any other order, such as a missing field or a letter repeated after another field, takes the
    // fixed text.
    return false;
}

} // namespace

QString SplitCallDateText(const QDate &date, const QString &text, const QString &format)
{
    if (ServerReads(text, FieldOrder(format)))
        return text;
    return QLocale::c().toString(date, QStringLiteral("d.M.yyyy"));
}
