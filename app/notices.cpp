/*
 * Supplies the Czech Mini-HTML text of the notice dialog. It gives fixed lines for each notice
 * kind, plus two lines a caller appends to the completion notice after failed statements or
 * unsplit stays, each naming the log file. NoticePlainText turns any such list into plain text for
 * a run without a display.
 */
#include "app/notices.h"

#include <QRegularExpression>

QStringList NoticeLines(int kind)
{
    // kind is a plain int, so a value outside NoticeKind reaches the default and yields an empty
    // list.
    switch (kind) {
    case NoticeCloseApplications:
        return {
            QStringLiteral("<P align=\"center\">Před spuštěním aktualizace zkontrolujte,<br>"),
            QStringLiteral(
                "zda máte <B><FONT color=\"#FF0000\">vypnutu aplikaci Velmora</FONT></B> "
                "<br>"),
            QStringLiteral("na všech počítačích v počítačové síti.<br></P>"),
        };
    case NoticeUpdateFinished:
        return {QStringLiteral("<P align=\"center\">Aktualizace byla dokončena.<br></P>")};
    case NoticeConnectFailed:
        return {
            QStringLiteral("<P align=\"center\"><FONT color=\"#FF0000\">Chyba při pokusu o "
                           "připojení k serveru!</FONT><br>"),
            QStringLiteral("Restartujte počítač a spusťte aplikaci znovu!<br>"),
            QStringLiteral("Pokud chyba nastane znovu, spusťe aplikaci na jiném počítači!<br><br>"),
            QStringLiteral("Aplikace musí být spuštěna na počítači, <br>"),
            QStringLiteral("kde lze spustit aplikaci Velmora!<br></P>"),
        };
    default:
        return {};
    }
}

QString FailedStatementsNoticeLine(int failedStatements, const QString &logFileName)
{
    // The count fills %1; the second arg call then fills the only marker left, %2, with the file
    // name.
    return QStringLiteral("<P align=\"center\"><FONT color=\"#FF0000\">Počet neúspěšných "
                          "příkazů: %1. Podrobnosti najdete v souboru %2.</FONT><br></P>")
        .arg(failedStatements)
        .arg(logFileName);
}

QString LeftAloneNoticeLine(const QString &logFileName)
{
    return QStringLiteral("<P align=\"center\"><FONT color=\"#FF0000\">Některé pobyty nemají "
                          "číslo skupiny a nebyly rozděleny. Podrobnosti najdete v souboru "
                          "%1.</FONT><br></P>")
        .arg(logFileName);
}

QString NoticePlainText(const QStringList &lines)
{
    // Lines are joined with nothing between them, so only <br>, in any letter case, makes a line
    // break. All other tags are then removed, each line is trimmed and trailing empty lines are
    // dropped. "<P align=\"center\">Aktualizace byla dokončena.<br></P>" becomes "Aktualizace byla
    // dokončena.\n", and its empty last line is removed. Both expressions are static, so they are
    // compiled once.
    static const QRegularExpression lineBreak(QStringLiteral("<br>"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString text = lines.join(QString());
    text.replace(lineBreak, QStringLiteral("\n"));
    text.remove(tag);
    QStringList out;
    for (const QString &line : text.split(u'\n'))
        out << line.trimmed();
    while (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out.join(u'\n');
}
