/*
 * Tests REC_MG_Nastaveni, the procedure a run calls for each reservation with service 801, on
 * reservations built row by row. SetUp installs both procedures in the test's fresh database.
 * addFeeTemplate then adds the -801 template row, and addStay adds a stay with a main line at ID
 * number*10 and its fee line at number*10+1 priced 21. assign() calls the procedure as the driver
 * does. After the call, pricesOf() reads the fee line's prices and rates, and marker() reads the
 * reservation's VybSluz. The cases cover repricing, which fee lines qualify, number drawing, how
 * the marker is appended, the choice of rate type, a zero price and an unknown currency.
 */
#include "db/errors.h"
#include "tests/hostdb/host_fixture.h"

#include <cmath>

namespace {

// Rates of the base data for the configured rate type 'PR' (selling), and the
// national bank rates that stand in where a currency has no such rate.
constexpr double kEurPr = 25.5;
constexpr double kUsdPr = 22.5;
// GBP has no PR rate, so its national bank rate is the expected one; for EUR the bank rate is what
// addStay stores before the call.
constexpr double kGbpNb = 29.59;
constexpr double kEurNb = 24.86;

class FeeLinesTest : public HostDatabaseTest {
protected:
    void SetUp() override
    {
        HostDatabaseTest::SetUp();
        // Every test here calls the procedures, so they are installed into each test's own copy of
        // the template.
        installThroughLayer();
    }

    // A reservation after the turn with one main line and its fee line (ID
    // number * 10 + 1), priced the old way at 21 CZK.
    void addStay(int number, const QString &mena, double menaRate, const QString &menaMas,
                 double masRate, const std::optional<QString> &option = QStringLiteral("Q"),
                 const QString &feeFrom = QStringLiteral("3.1.2022"), bool invoiced = false)
    {
        // The group number equals the reservation number. The stay runs from 3.1 to 6.1.2022,
        // after the turn.
        addReservation(
            Reservation(number, number, QStringLiteral("3.1.2022"), QStringLiteral("6.1.2022")));
        // The main line carries the same currencies as its fee, so only the fee's values are at
        // stake.
        addLine(Line(number * 10, number, 0, QStringLiteral("3.1.2022"), QStringLiteral("6.1.2022"))
                    .inCurrencies(mena, menaRate, menaMas, masRate));
        Line fee(number * 10 + 1, number, number * 10, feeFrom, QStringLiteral("6.1.2022"));
        // With option Q and price 21 before the call, a repriced fee is recognised by its new
        // price of 50.
        fee.ofService(801, option).inCurrencies(mena, menaRate, menaMas, masRate).pricedAt(21);
        // Fills MarkovanoDo through addLine, which makes the fee count as invoiced.
        if (invoiced)
            fee.invoicedUntilDate(QStringLiteral("6.1.2022"));
        addLine(fee);
    }

    // The call as the driver sends it; gives OID as text.
    QString assign(int reservation)
    {
        // Gives OID as text, or '<null>' when the procedure returns none.
        return value(
            QStringLiteral("select OID from REC_MG_Nastaveni(%1, 801, 1)").arg(reservation));
    }

    struct Prices {
        double cena, cenaCiz, cenaMas, kurz, kurzMas;
    };
    // Each column is read by its own query through number(). number() passes 17 significant
    // digits, so EXPECT_NEAR sees the stored doubles.
    Prices pricesOf(int lineId)
    {
        const QString where = QStringLiteral(" FROM REC_MM_REZDET WHERE ID = %1").arg(lineId);
        return {number(QStringLiteral("SELECT Cena") + where),
                number(QStringLiteral("SELECT CenaCiz") + where),
                number(QStringLiteral("SELECT CenaMas") + where),
                number(QStringLiteral("SELECT Kurz") + where),
                number(QStringLiteral("SELECT KurzMas") + where)};
    }

    QString marker(int reservation)
    {
        return value(
            QStringLiteral("SELECT VybSluz FROM REC_MM_REZERVACE WHERE CisloRezervace = %1")
                .arg(reservation));
    }
};

// The last four fields matter only when repriced is true; otherwise the fee must keep the values
// it had before the call.
struct PriceCase {
    const char *name;
    const char *mena;
    double menaRate;
    const char *menaMas;
    double masRate;
    std::optional<QString> option;
    const char *feeFrom;
    bool invoiced;
    bool repriced;
    double cenaCiz; // expected when re-priced
    double cenaMas;
    double kurz;
    double kurzMas;
};

TEST_F(FeeLinesTest, RepricesTheFeeLineIntoTheMainLinesCurrencies)
{
    const std::optional<QString> q = QStringLiteral("Q");
    // EUR with master CZK: 50 at the selling rate 25.5 gives CenaCiz ≈ 1.9608 and Kurz 25.5, while
    // CenaMas stays 50 at rate 1. GBP has no selling rate, so the bank rate 29.59 applies instead.
    const PriceCase cases[] = {
        {"CZK", "CZK", 1, "CZK", 1, q, "3.1.2022", false, true, 50, 50, 1, 1},
        {"EUR, master CZK", "EUR", kEurNb, "CZK", 1, q, "3.1.2022", false, true, 50 / kEurPr, 50,
         kEurPr, 1},
        {"EUR, master EUR", "EUR", kEurNb, "EUR", kEurNb, q, "3.1.2022", false, true, 50 / kEurPr,
         50 / kEurPr, kEurPr, kEurPr},
        {"USD, master EUR", "USD", 21.95, "EUR", kEurNb, q, "3.1.2022", false, true, 50 / kUsdPr,
         50 / kEurPr, kUsdPr, kEurPr},
        {"GBP has no selling rate", "GBP", kGbpNb, "CZK", 1, q, "3.1.2022", false, true,
         50 / kGbpNb, 50, kGbpNb, 1},
        {"fee starting on 1.1.2022", "CZK", 1, "CZK", 1, q, "1.1.2022", false, true, 50, 50, 1, 1},
        {"LOption with the marker", "EUR", kEurNb, "CZK", 1, QStringLiteral("Qá"), "3.1.2022",
         false, false, 0, 0, 0, 0},
        {"LOption null", "EUR", kEurNb, "CZK", 1, std::nullopt, "3.1.2022", false, false, 0, 0, 0,
         0},
        {"fee invoiced", "EUR", kEurNb, "CZK", 1, q, "3.1.2022", true, false, 0, 0, 0, 0},
        {"fee starting before 2022", "EUR", kEurNb, "CZK", 1, q, "31.12.2021", false, false, 0, 0,
         0, 0},
    };
    // One template row serves every case, since all cases share this test's database.
    addFeeTemplate();
    int number = 0;
    for (const PriceCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own reservation number, so line IDs 10, 11, 20, 21 and so on never
        // collide.
        ++number;
        addStay(number, QLatin1String(c.mena), c.menaRate, QLatin1String(c.menaMas), c.masRate,
                c.option, QLatin1String(c.feeFrom), c.invoiced);
        const Prices before = pricesOf(number * 10 + 1);
        assign(number);
        const Prices after = pricesOf(number * 10 + 1);
        // Cena 50 comes from the template row. A case that is not repriced must equal its own
        // state from before the call.
        const Prices expected =
            c.repriced ? Prices{50, c.cenaCiz, c.cenaMas, c.kurz, c.kurzMas} : before;
        EXPECT_NEAR(after.cena, expected.cena, 1e-9);
        EXPECT_NEAR(after.cenaCiz, expected.cenaCiz, 1e-9);
        EXPECT_NEAR(after.cenaMas, expected.cenaMas, 1e-9);
        EXPECT_NEAR(after.kurz, expected.kurz, 1e-9);
        EXPECT_NEAR(after.kurzMas, expected.kurzMas, 1e-9);
        EXPECT_NEAR(pricesOf(number * 10).cena, 1800, 1e-9) << "the main line keeps its price";
    }
}

TEST_F(FeeLinesTest, RepricesOnlyOneOfTwoQualifyingFeeLinesUnderAMainLine)
{
    addFeeTemplate();
    addStay(1, QStringLiteral("CZK"), 1, QStringLiteral("CZK"), 1);
    addLine(Line(12, 1, 10, QStringLiteral("3.1.2022"), QStringLiteral("6.1.2022"))
                .ofService(801, QStringLiteral("Q"))
                .pricedAt(21));
    // A line of another service under the same main line is no fee line.
    addLine(Line(13, 1, 10, QStringLiteral("3.1.2022"), QStringLiteral("6.1.2022"))
                .ofService(110, QStringLiteral("Q"))
                .pricedAt(250));
    assign(1);
    // Exactly one of the two fees moves to 50 and the other keeps 21. Ordering by Cena keeps the
    // check independent of which fee was chosen, and the service 110 line keeps 250.
    EXPECT_EQ(rows(QStringLiteral("SELECT CisloSluzby, Cena FROM REC_MM_REZDET WHERE "
                                  "CisloRezervace = 1 AND Link = 10 ORDER BY Cena")),
              (QList<QStringList>{{"801", "21"}, {"801", "50"}, {"110", "250"}}));
}

struct DrawCase {
    const char *name;
    int mainLines;
    bool feeTemplate;
    // Counted as the change of the REC_MM_RezDet generator across the call.
    int draws;    // numbers drawn from REC_MM_RezDet
    int repriced; // fee lines priced at 50 afterwards
};

// OID is the last number drawn, one per main line while the template row
// exists, and null when nothing was drawn; no row receives it.
TEST_F(FeeLinesTest, DrawsOneNumberPerMainLineAndTemplateRowAndGivesTheLastAsOid)
{
    const DrawCase cases[] = {
        {"no main lines", 0, true, 0, 0},
        {"one main line", 1, true, 1, 1},
        {"two main lines", 2, true, 2, 2},
        {"two main lines, no template row", 2, false, 0, 0},
    };
    int number = 0;
    for (const DrawCase &c : cases) {
        SCOPED_TRACE(c.name);
        ++number;
        // The template row is removed before every case, because earlier cases added one and the
        // last case must run without it.
        exec(QStringLiteral("DELETE FROM CISSLUZ WHERE CisloSluzby = -801"));
        if (c.feeTemplate)
            addFeeTemplate();
        addReservation(
            Reservation(number, number, QStringLiteral("3.1.2022"), QStringLiteral("6.1.2022")));
        for (int m = 0; m < c.mainLines; ++m) {
            // Main lines take even IDs number*10 + 2m, with each fee at the next odd ID. Only the
            // first main line has Link 0; the others have a null Link.
            const int main = number * 10 + 2 * m;
            addLine(Line(main, number, m == 0 ? std::optional<int>(0) : std::nullopt,
                         QStringLiteral("3.1.2022"), QStringLiteral("6.1.2022")));
            addLine(
                Line(main + 1, number, main, QStringLiteral("3.1.2022"), QStringLiteral("6.1.2022"))
                    .ofService(801, QStringLiteral("Q"))
                    .pricedAt(21));
        }
        const int before = generator("REC_MM_RezDet");
        const QString oid = assign(number);
        const int after = generator("REC_MM_RezDet");
        EXPECT_EQ(after - before, c.draws);
        // OID equals the generator's value after the call, that is, the last number drawn.
        EXPECT_EQ(oid, c.draws ? QString::number(after) : QStringLiteral("<null>"));
        // No line takes the last drawn number as its ID.
        EXPECT_EQ(
            value(QStringLiteral("SELECT COUNT(*) FROM REC_MM_REZDET WHERE ID = %1").arg(after)),
            QStringLiteral("0"));
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM REC_MM_REZDET WHERE CisloRezervace = "
                                       "%1 AND Cena = 50")
                            .arg(number)),
                  QString::number(c.repriced));
        EXPECT_EQ(marker(number), QStringLiteral("á")) << "the marker comes on every call";
    }
}

struct MarkerCase {
    const char *name;
    std::optional<QString> before;
    int calls;
    const char *after;
};

TEST_F(FeeLinesTest, AppendsTheMarkerOnEveryCall)
{
    // Blanks around the old value are trimmed before appending, so '  SN ' becomes 'SNá'. The
    // marker is appended again even when it is already present.
    const MarkerCase cases[] = {
        {"null", std::nullopt, 1, "á"},
        {"empty", QString(), 1, "á"},
        {"blanks around", QStringLiteral("  SN "), 1, "SNá"},
        {"already marked", QStringLiteral("á"), 1, "áá"},
        {"called twice", QStringLiteral("SN"), 2, "SNáá"},
    };
    addFeeTemplate();
    int number = 0;
    for (const MarkerCase &c : cases) {
        SCOPED_TRACE(c.name);
        ++number;
        addReservation(
            Reservation(number, number, QStringLiteral("3.1.2022"), QStringLiteral("6.1.2022"))
                .withServices(c.before));
        for (int i = 0; i < c.calls; ++i)
            assign(number);
        EXPECT_EQ(marker(number), QString::fromUtf8(c.after));
    }
}

struct RateTypeCase {
    const char *name;
    std::optional<QString> setting; // HodnotaCZ of 'REC_CM_KurzNaUB'; no value: no row
    double rate;                    // of EUR
};

TEST_F(FeeLinesTest, TakesTheRateTypeFromTheLastTwoCharactersOfTheConfiguration)
{
    // Only the last two characters count, so 'KURZ_PR' selects the same type as 'PR' and 'NA'
    // gives 24.2 for EUR. A type with no EUR rate, or no configuration row at all, falls back to
    // the bank rate 24.86.
    const RateTypeCase cases[] = {
        {"selling rate", QStringLiteral("KURZ_PR"), kEurPr},
        {"buying rate", QStringLiteral("NA"), 24.2},
        {"a type without rates", QStringLiteral("KURZ_XY"), kEurNb},
        {"no configuration row", std::nullopt, kEurNb},
    };
    addFeeTemplate();
    int number = 0;
    for (const RateTypeCase &c : cases) {
        SCOPED_TRACE(c.name);
        ++number;
        // The row is cleared for every case, so the last case really sees none.
        exec(QStringLiteral("DELETE FROM KVT_KONFIG WHERE ITEM = 'REC_CM_KurzNaUB'"));
        if (c.setting)
            exec(QStringLiteral("INSERT INTO KVT_KONFIG (ITEM, HodnotaCZ) VALUES "
                                "('REC_CM_KurzNaUB', '%1')")
                     .arg(*c.setting));
        addStay(number, QStringLiteral("EUR"), kEurNb, QStringLiteral("CZK"), 1);
        assign(number);
        // CenaCiz is 50 divided by the chosen rate, for example 50 / 24.2 ≈ 2.066 for 'NA'.
        EXPECT_NEAR(pricesOf(number * 10 + 1).cenaCiz, 50 / c.rate, 1e-9);
        EXPECT_NEAR(pricesOf(number * 10 + 1).kurz, c.rate, 1e-9);
    }
}

// A price of 0 passes the driver's check. Dividing by the converted price
// would then fail for every reservation; the lines keep their rates instead.
TEST_F(FeeLinesTest, PriceZeroKeepsTheLinesRatesAndStillMarks)
{
    // The template is priced at 0 instead of the usual price.
    addFeeTemplate(QStringLiteral("0"));
    addStay(1, QStringLiteral("EUR"), kEurNb, QStringLiteral("CZK"), 1);
    addStay(2, QStringLiteral("EUR"), kEurNb, QStringLiteral("EUR"), kEurNb);
    for (int number : {1, 2}) {
        SCOPED_TRACE(number);
        const QString oid = assign(number);
        EXPECT_NE(oid, QStringLiteral("<null>"));
        const Prices after = pricesOf(number * 10 + 1);
        EXPECT_EQ(after.cena, 0);
        EXPECT_EQ(after.cenaCiz, 0);
        EXPECT_EQ(after.cenaMas, 0);
        EXPECT_NEAR(after.kurz, kEurNb, 1e-9);
        // Stay 1 keeps master CZK at rate 1, and stay 2 keeps master EUR at 24.86, as addStay
        // wrote them.
        EXPECT_NEAR(after.kurzMas, number == 1 ? 1 : kEurNb, 1e-9);
        EXPECT_EQ(marker(number), QStringLiteral("á"));
    }
}

// An error before the marker leaves the reservation unmarked, so that a later
// run takes it again.
TEST_F(FeeLinesTest, AnUnknownCurrencyFailsTheCallAndLeavesTheReservationUnmarked)
{
    addFeeTemplate();
    addStay(1, QStringLiteral("XYZ"), 1, QStringLiteral("CZK"), 1);
    // value() throws EDBEngineError when the procedure fails, and the message must name the
    // unknown currency.
    try {
        assign(1);
        ADD_FAILURE() << "the call succeeded";
    } catch (const EDBEngineError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("XYZ"))) << e.Message().toStdString();
    }
    // Neither the marker nor the fee's old price of 21 may change.
    EXPECT_EQ(marker(1), QStringLiteral("<null>"));
    EXPECT_NEAR(pricesOf(11).cena, 21, 1e-9);
}

} // namespace
