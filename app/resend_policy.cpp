#include "app/resend_policy.h"

#include <QRegularExpression>

namespace {

bool StartsWith(const QString &statement, const char *prefix)
{
    return statement.trimmed().startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

} // namespace

ResendDecision DecideResend(const QString &statement, bool commitUncertain)
{
    // The row calls of step 7 never come back here: their walk opens its
    // query again, and that query no longer yields a group whose stays were
    // split (no stay spans the cut-over any more) nor, without service mode, a
    // reservation that carries the marker. So a call that took effect is not
    // made twice and one that did not is made again.
    if (StartsWith(statement, "execute procedure REC_DIZ_DeleniPobytu(") ||
        StartsWith(statement, "select OID from REC_MG_Nastaveni("))
        return {AfterLoss::LeaveToWalk, {}};

    // Lost before the commit: each statement runs in a transaction of its
    // own, and the server rolls back a transaction whose connection ended. The
    // work did not happen, so sending it again is the only way to get it done.
    if (!commitUncertain)
        return {AfterLoss::SendAgain, {}};

    // Lost during the commit, statement by statement:
    // Counting rows changes nothing, however often it is done.
    if (StartsWith(statement, "select count(*)"))
        return {AfterLoss::SendAgain, {}};
    // Setting the price and removing letters from LOption gives the same row
    // the second time; a second delete of the template finds nothing; the
    // procedures are installed with CREATE OR ALTER, so the same text again
    // leaves the same procedure.
    static const QRegularExpression pricing(
        QStringLiteral("^update CISSLUZ set Cena = [0-9.E+-]+, LOption = UDF_DeleteStr\\('c', "
                       "UDF_DeleteStr\\('Q', LOption\\)\\) where CisloSluzby = -?\\d+$"),
        QRegularExpression::CaseInsensitiveOption);
    if (pricing.match(statement.trimmed()).hasMatch() ||
        StartsWith(statement, "delete from CISSLUZ where CisloSluzby = -") ||
        StartsWith(statement, "CREATE or ALTER PROCEDURE"))
        return {AfterLoss::SendAgain, {}};
    // The probe insert of the fee name has done its job once it executed
    // without an error, which it did: only its commit went astray. A second
    // row would only add to the scratch table.
    if (StartsWith(statement, "insert into TMP_1("))
        return {AfterLoss::TakeAsDone, {}};
    // A second copy of the fee template would fail on the catalogue's key and
    // be logged as a failure; a missing one would leave the fee lines without
    // their price. The template's number says which it is.
    static const QRegularExpression templateCopy(
        QStringLiteral("^INSERT INTO CISSLUZ .* where CisloSluzby = (\\d+)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch copy = templateCopy.match(statement.trimmed());
    if (copy.hasMatch())
        return {AfterLoss::CheckFirst,
                QStringLiteral("select count(*) from CISSLUZ where CisloSluzby = -") +
                    copy.captured(1)};
    return {AfterLoss::CountFailed, {}};
}
