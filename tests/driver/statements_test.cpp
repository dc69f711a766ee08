// How each statement of a run is recovered after a lost connection: chosen
// with the statement, whatever its wording.
#include "app/resend_policy.h"
#include "app/run_statements.h"

#include <gtest/gtest.h>

namespace {

TEST(ResendAfterLoss, EachStatementKindIsSentAgainOnlyWhereThatIsHarmless)
{
    struct Case {
        const char *what;
        Statement statement;
        AfterLoss beforeCommit;
        AfterLoss inCommit;
        const char *check;
    };
    const QString number = QStringLiteral("801");
    const Case cases[] = {
        // Counting changes nothing.
        {"VAT count", VatRateCount(15), AfterLoss::SendAgain, AfterLoss::SendAgain, ""},
        {"fee service count", FeeServiceCount(number), AfterLoss::SendAgain, AfterLoss::SendAgain,
         ""},
        // Executed without an error, the probe has told what it was for.
        {"fee name probe", FeeNameProbe(QStringLiteral("Poplatek z pobytu")), AfterLoss::SendAgain,
         AfterLoss::TakeAsDone, ""},
        // A second copy would break the key, a missing one the fee lines.
        {"template copy", FeeTemplateCopy(number), AfterLoss::SendAgain, AfterLoss::CheckFirst,
         "select count(*) from CISSLUZ where CisloSluzby = -801"},
        {"template price", FeePricing(QStringLiteral("50"), number, PricedRow::Template),
         AfterLoss::SendAgain, AfterLoss::SendAgain, ""},
        {"live price", FeePricing(QStringLiteral("12.5"), number, PricedRow::LiveService),
         AfterLoss::SendAgain, AfterLoss::SendAgain, ""},
        {"procedure install",
         ProcedureInstall(QStringLiteral("CREATE or ALTER PROCEDURE REC_MG_Nastaveni "
                                         "(ICisloRezervace INTEGER)\r\nAS BEGIN END")),
         AfterLoss::SendAgain, AfterLoss::SendAgain, ""},
        // The walk's reopened query knows which rows are left.
        {"stay split", StaySplitCall(QStringLiteral("13"), QStringLiteral("1.1.2022")),
         AfterLoss::LeaveToWalk, AfterLoss::LeaveToWalk, ""},
        {"fee call", FeeCall(QStringLiteral("20"), number), AfterLoss::LeaveToWalk,
         AfterLoss::LeaveToWalk, ""},
        {"template removal", FeeTemplateRemoval(number), AfterLoss::SendAgain, AfterLoss::SendAgain,
         ""},
        // A statement nobody said is harmless twice is not sent twice.
        {"statement without a rule",
         Statement{QStringLiteral("update CISSLUZ set Cena = Cena + 1"), Resend()},
         AfterLoss::SendAgain, AfterLoss::CountFailed, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.statement.resend.after(false).action, c.beforeCommit);
        const ResendDecision inCommit = c.statement.resend.after(true);
        EXPECT_EQ(inCommit.action, c.inCommit);
        EXPECT_EQ(inCommit.check, QString::fromUtf8(c.check));
    }
}

} // namespace
