/*
 * Maps each HostProcedure to its server name and to its text, which is held in an extern character
 * array. It turns that text into lines, into the statement the run sends, or into a client script.
 * Both procedureStatement overloads and procedureIsqlScript get their text through procedureLines.
 */
#include "sql/procedures.h"

extern const char kRecDizDeleniPobytuText[];
extern const char kRecMgNastaveniText[];

namespace {

const char *rawText(HostProcedure procedure)
{
    switch (procedure) {
    case HostProcedure::RecDizDeleniPobytu:
        return kRecDizDeleniPobytuText;
    case HostProcedure::RecMgNastaveni:
        return kRecMgNastaveniText;
    }
    // A value outside the enum gives an empty text, and so no lines.
    return "";
}

} // namespace

QString procedureName(HostProcedure procedure)
{
    switch (procedure) {
    case HostProcedure::RecDizDeleniPobytu:
        return QStringLiteral("REC_DIZ_DeleniPobytu");
    case HostProcedure::RecMgNastaveni:
        return QStringLiteral("REC_MG_Nastaveni");
    }
    return {};
}

QStringList procedureLines(HostProcedure procedure)
{
    QStringList lines = QString::fromUtf8(rawText(procedure)).split(QLatin1Char('\n'));
    // The file's last line end leaves an empty tail, which is no line of the text.
    while (!lines.isEmpty() && lines.constLast().trimmed().isEmpty())
        lines.removeLast();
    return lines;
}

QString procedureStatement(const QStringList &lines)
{
    QString statement;
    for (const QString &line : lines) {
        statement += line;
        statement += QLatin1String("\r\n");
    }
    return statement;
}

QString procedureStatement(HostProcedure procedure)
{
    return procedureStatement(procedureLines(procedure));
}

QString procedureIsqlScript(HostProcedure procedure)
{
    QString script = QStringLiteral("SET TERM ^ ;\n");
    script += procedureLines(procedure).join(QLatin1Char('\n'));
    // '^' ends the procedure under the changed terminator. The terminator is then set back to ';'
    // before COMMIT.
    script += QLatin1String("\n^\nSET TERM ; ^\nCOMMIT;\n");
    return script;
}
