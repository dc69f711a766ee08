/*
 * Removes a fee template row left by an interrupted run. It checks the number, counts the matching
 * rows with a private query, and only then logs and deletes the row through the runner.
 */
#include "app/leftover_template.h"

#include "app/loglabels.h"
#include "app/run_statements.h"
#include "app/statement_runner.h"
#include "db/database.h"
#include "db/errors.h"
#include "db/query.h"

#include <QRegularExpression>

namespace {

bool IsPositiveWholeNumber(const QString &text)
{
    // At most nine digits, so toInt cannot overflow; the > 0 check turns away all-zero texts such
    // as "000".
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    return digits.match(text).hasMatch() && text.toInt() > 0;
}

// Looked at quietly: a plain run has no row there and must log nothing new.
bool TemplateRowExists(TDatabase &database, const QString &number)
{
    // A local query bypasses the runner, so the check writes nothing to the run log; it reaches
    // the connection through the database name.
    TQuery q;
    q.setName(QStringLiteral("QueryLeftover"));
    q.setDatabaseName(database.DatabaseName());
    q.setParamCheck(false);
    q.setSQL(FeeTemplateCountText(number));
    q.Open();
    const bool found = !q.Eof() && q.Fields(0).AsInteger() > 0;
    q.Close();
    return found;
}

} // namespace

void RemoveLeftoverTemplate(TDatabase &database, StatementRunner &runner,
                            const QString &feeServiceNumber)
{
    if (!IsPositiveWholeNumber(feeServiceNumber))
        return;
    try {
        if (!TemplateRowExists(database, feeServiceNumber))
            return;
    } catch (const EDatabaseError &) {
        // Not known: step 2's copy meets whatever is there and says so.
        return;
    }
    runner.WriteLog(loglabel::Leftover +
                    QStringLiteral("Kopie služby poplatku (CisloSluzby = -%1) "
                                   "zůstala z přerušené aktualizace, odstraňuje se.")
                        .arg(feeServiceNumber));
    runner.ExecStatement(FeeTemplateRemoval(feeServiceNumber));
}
