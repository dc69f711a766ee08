#include "app/run_statements.h"

#include "app/fee_rules.h"

#include "app/sqltext.h"

Statement VatRateCount(int rate)
{
    // Counting changes nothing, however often it is done.
    return {QStringLiteral("select count(*) Pocet from fbs_vat where vat_rate = %1").arg(rate),
            Resend::Repeatable()};
}

Statement FeeServiceCount(const QString &number)
{
    return {FeeServiceCountQuery(number), Resend::Repeatable()};
}

Statement FeeNameProbe(const QString &name)
{
    // The probe has done its job once it executed without an error; only its
    // commit can have gone astray then. A second row would only add to the
    // scratch table.
    return {QStringLiteral("insert into TMP_1(ID, STR2) values (GEN_ID(TMP_TRANS_GEN,1), ") +
                SqlQuoted(name) + u')',
            Resend::DoneOnceExecuted()};
}

Statement FeeTemplateCopy(const QString &number)
{
    // A second copy would fail on the catalogue's key and be logged as a
    // failure; a missing one would leave the fee lines without their price.
    return {QStringLiteral(
                "INSERT INTO CISSLUZ (CISLOSLUZBY, NAZEVSLUZBY, POCETOSOB, TYPPOKOJE, CISLOPOKOJE, "
                "TYPSLUZBY, KODRASTRU, CENA, DIZ, LOPTION, CENA1, CENA2, CENA3, CENA4, VATDPH, "
                "PROVIZE, PLATNY, KODSLUZ, CS_BEZDPH, EXTRA_CODE, SKLADBA_PROC) select "
                "-1*CISLOSLUZBY, NAZEVSLUZBY, POCETOSOB, TYPPOKOJE, CISLOPOKOJE, TYPSLUZBY, "
                "KODRASTRU, CENA, DIZ, LOPTION, CENA1, CENA2, CENA3, CENA4, VATDPH, PROVIZE, "
                "PLATNY, KODSLUZ, CS_BEZDPH, EXTRA_CODE, SKLADBA_PROC from CISSLUZ where "
                "CisloSluzby = ") +
                number,
            Resend::CheckedBy(FeeTemplateCountText(number))};
}

QString FeeTemplateCountText(const QString &number)
{
    return QStringLiteral("select count(*) from CISSLUZ where CisloSluzby = -") + number;
}

Statement FeeTemplateRemoval(const QString &number)
{
    // A second delete finds nothing.
    return {QStringLiteral("delete from CISSLUZ where CisloSluzby = -") + number,
            Resend::Repeatable()};
}

Statement FeePricing(const QString &priceSqlText, const QString &number, PricedRow row)
{
    // Setting the price and removing letters gives the same row the second
    // time.
    return {QStringLiteral("update CISSLUZ set Cena = ") + priceSqlText +
                QStringLiteral(", LOption = UDF_DeleteStr('c', UDF_DeleteStr('Q', LOption)) "
                               "where CisloSluzby = ") +
                (row == PricedRow::Template ? QStringLiteral("-") : QString()) + number,
            Resend::Repeatable()};
}

Statement ProcedureInstall(const QString &text)
{
    // CREATE OR ALTER: the same text again leaves the same procedure.
    return {text, Resend::Repeatable()};
}

Statement StaySplitCall(const QString &group, const QString &dateText)
{
    return {QStringLiteral("execute procedure REC_DIZ_DeleniPobytu(") + group +
                QStringLiteral(",\"") + dateText + QStringLiteral("\")"),
            Resend::RowCall()};
}

Statement FeeCall(const QString &reservation, const QString &service)
{
    return {QStringLiteral("select OID from REC_MG_Nastaveni(") + reservation +
                QStringLiteral(", ") + service + QStringLiteral(", 1)"),
            Resend::RowCall()};
}
