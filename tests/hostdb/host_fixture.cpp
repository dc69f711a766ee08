/*
 * Supplies HostDatabaseTest. Each test gets its own copy of one template database, which is made
 * once per program with every generator set to 1000 and reached through an alias written to a
 * per-test engine configuration. The SQL helpers first connect through database(). They read
 * results through text(), which writes dates as d.M.yyyy and nulls as '<null>', or through
 * exactNumber() for doubles. The add helpers insert reservations, lines, guests and the -801 fee
 * template row from the values the tests pass. installThroughLayer() sends both procedures' source
 * through a TQuery.
 */
#include "tests/hostdb/host_fixture.h"

#include "db/errors.h"
#include "hostdb/hostdatabase.h"
#include "hostdb/isql.h"
#include "sql/procedures.h"
#include "tests/support/query/test_query.h"

#include <QFile>
#include <QMutex>

namespace {

// Made once per test program and copied for every test.
QString templateDatabase()
{
    // Static locals guarded by the mutex: the first caller builds the file and later callers get
    // the stored path. The directory lives until the program exits.
    static QTemporaryDir dir;
    static QString path;
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    if (!path.isEmpty())
        return path;
    const QString file = dir.filePath(QStringLiteral("template.fdb"));
    QString error;
    bool fed = false;
    // fed keeps the SET lines to the first time the callback runs; the callback returns false
    // every time. Starting the generators at 1000 keeps the small IDs the tests insert, such as 10
    // or 21, below any drawn number.
    const bool ok = createHostDatabase(
        file,
        [&](QByteArray &buffer) {
            if (!fed)
                buffer += "SET GENERATOR REC_MM_Rezervace TO 1000;\n"
                          "SET GENERATOR REC_MM_RezervacePobyt TO 1000;\n"
                          "SET GENERATOR REC_MM_RezDet TO 1000;\n"
                          "SET GENERATOR REC_MM_RoomingList_Gen TO 1000;\n";
            fed = true;
            return false;
        },
        &error);
    if (!ok)
        qFatal("Cannot create the template database: %s", qPrintable(error));
    path = file;
    return path;
}

// Gives NULL for an absent value and the quoted text otherwise.
QString literal(const std::optional<QString> &text)
{
    return text ? sqlQuoted(*text) : QStringLiteral("NULL");
}

// Dates as the host reads them in its literals, whatever the regional settings.
QString text(const TField &field)
{
    if (field.IsNull())
        return QStringLiteral("<null>");
    // A date prints as, for example, '3.1.2022'. A time other than midnight is appended as '
    // HH:mm:ss'.
    if (dynamic_cast<const TDateTimeField *>(&field)) {
        const QDateTime when = field.AsDateTime();
        QString result = when.date().toString(QStringLiteral("d.M.yyyy"));
        if (when.time() != QTime(0, 0))
            result += when.time().toString(QStringLiteral(" HH:mm:ss"));
        return result;
    }
    return field.AsString();
}

// A float as text that reads back to the same double.
QString exactNumber(const TField &field)
{
    // 17 significant digits with 'g' read back to the same double, so comparisons see the stored
    // value.
    return QString::number(field.AsFloat(), 'g', 17);
}

} // namespace

// Lets gtest print QString values in failure messages.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

// Must run inside a catch block, because it rethrows the current exception to read its message.
// Exceptions of any other type propagate out.
QString describeCurrentException()
{
    try {
        throw;
    } catch (const EDatabaseError &e) {
        return e.Message();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    }
}

void HostDatabaseTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    m_path = m_dir.filePath(QStringLiteral("kvt.fdb"));
    // The fresh directory holds no kvt.fdb yet, so the copy cannot fail on an existing file.
    ASSERT_TRUE(QFile::copy(templateDatabase(), m_path));
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);

    // Points an alias at this test's file. ScopedEngineConfig keeps the written configuration in
    // effect until TearDown resets it.
    fbtest::AliasConfig alias;
    alias.serverName = m_path;
    const QString ini = m_dir.filePath(QStringLiteral("dbengine.ini"));
    ASSERT_TRUE(fbtest::writeEngineConfig(ini, {alias}));
    m_engineConfig = std::make_unique<fbtest::ScopedEngineConfig>(ini);
}

void HostDatabaseTest::TearDown()
{
    // The connection is closed before the engine configuration it was opened under is dropped.
    disconnect();
    m_engineConfig.reset();
}

TDatabase &HostDatabaseTest::database()
{
    // The connection is created once and reopened if it was closed. Every helper calls this first
    // so the '_Main' name its queries use is connected.
    if (!m_database) {
        m_database = std::make_unique<TDatabase>();
        m_database->setDatabaseName(QStringLiteral("_Main"));
        m_database->setAliasName(QStringLiteral("KVT"));
        m_database->setLoginPrompt(false);
        m_database->Params().setValue(QStringLiteral("USER NAME"), QStringLiteral("SYSDBA"));
        m_database->Params().setValue(QStringLiteral("PASSWORD"), QStringLiteral("x"));
    }
    if (!m_database->Connected())
        m_database->Open();
    return *m_database;
}

void HostDatabaseTest::disconnect()
{
    if (m_database)
        m_database->Close();
    m_database.reset();
}

void HostDatabaseTest::exec(const QString &sql)
{
    database();
    fbtest::exec(sql);
}

QList<QStringList> HostDatabaseTest::rows(const QString &sql)
{
    database();
    return fbtest::rows(sql, QStringLiteral("_Main"), text);
}

QString HostDatabaseTest::value(const QString &sql)
{
    database();
    // Gives '<no row>' when the query returns nothing.
    return fbtest::value(sql, QStringLiteral("_Main"), QStringLiteral("<no row>"), text);
}

double HostDatabaseTest::number(const QString &sql)
{
    database();
    const QString found = fbtest::value(sql, QStringLiteral("_Main"), {}, exactNumber);
    // No row gives an empty string and so NaN, which fails any EXPECT_NEAR.
    return found.isEmpty() ? qQNaN() : found.toDouble();
}

int HostDatabaseTest::generator(const char *name)
{
    // GEN_ID with step 0 reads the current value without drawing a number.
    return value(QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(QLatin1String(name)))
        .toInt();
}

void HostDatabaseTest::installThroughLayer()
{
    for (HostProcedure procedure :
         {HostProcedure::RecDizDeleniPobytu, HostProcedure::RecMgNastaveni}) {
        database();
        TQuery query;
        query.setDatabaseName(QStringLiteral("_Main"));
        // With parameter checking off, colon-prefixed names inside the procedure bodies are not
        // taken as query parameters.
        query.setParamCheck(false);
        query.SQL().Assign(procedureLines(procedure));
        query.ExecSQL();
    }
}

void HostDatabaseTest::addReservation(const Reservation &r)
{
    // An 'RPK' semaphore row is present only during the insert and deleted afterwards, leaving
    // TMP_SEM_TABLESYNCH empty.
    exec(QStringLiteral("INSERT INTO TMP_SEM_TABLESYNCH (SEMAPHORE_NAME) VALUES ('RPK')"));
    // CisloPobytu takes the reservation number, and the room price of 1800 CZK is the same for
    // every reservation.
    exec(QStringLiteral(
             "INSERT INTO REC_MM_REZERVACE (CisloRezervace, CisloSkupiny, CisloPobytu, Status, "
             "DatumPrijezd, DatumOdjezd, TypPokoje, CisloPokoje, PocetOsob, JmenoSkupiny, "
             "CenaUbyt, Mena, CenaDle, VybSluz, Poznamka) VALUES (%1, %2, %1, %3, '%4', '%5', "
             "'DBL', %6, 2, 'Skupina %2', 1800, 'CZK', 1, %7, 'jen originál')")
             .arg(r.number)
             .arg(r.group)
             .arg(r.status)
             .arg(r.arrival, r.departure, sqlQuoted(r.room), literal(r.services)));
    exec(QStringLiteral("DELETE FROM TMP_SEM_TABLESYNCH"));
}

void HostDatabaseTest::addLine(const Line &l)
{
    // Derived columns: CenaCiz = price / rate and CenaMas = price / masterRate, so 21 at rate
    // 24.86 gives ≈ 0.8447. DatumDO is also used for REC_DUZP, and MarkovanoDo takes invoicedUntil
    // or NULL.
    exec(QStringLiteral(
             "INSERT INTO REC_MM_REZDET (ID, CisloRezervace, Link, PocetPeriod, DatumOD, DatumDO, "
             "KodRastru, TypSluzby, PocetOsob, Pocet, CisloSluzby, Cena, Mena, CisloKlienta, "
             "LOption, Nazev, DIZ, CenaCiz, Kurz, CenaMas, KurzMas, MenaMas, REC_DUZP, Luzko, "
             "MarkovanoDo) VALUES (%1, %2, %3, 99, '%4', '%5', 'K%1', 1, 2, 3, %6, %7, '%8', 77, "
             "%9, ")
             .arg(l.id)
             .arg(l.reservation)
             .arg(l.link ? QString::number(*l.link) : QStringLiteral("NULL"))
             .arg(l.from, l.to)
             .arg(l.service)
             .arg(l.price)
             .arg(l.currency, literal(l.option)) +
         QStringLiteral("'Řádek %1', 1, %2, %3, %4, %5, '%6', '%7', 2, %8)")
             .arg(l.id)
             .arg(l.price / l.rate)
             .arg(l.rate)
             .arg(l.price / l.masterRate)
             .arg(l.masterRate)
             .arg(l.masterCurrency, l.to, literal(l.invoicedUntil)));
}

void HostDatabaseTest::addGuest(int id, int reservation, int client, int bed)
{
    exec(QStringLiteral("INSERT INTO REC_MM_RoomingList (ID, CisloRezervace, CisloKlienta, Luzko, "
                        "TridaKlienta, Cenik, Prijezd) VALUES (%1, %2, %3, %4, 'DOS', 3, 1)")
             .arg(id)
             .arg(reservation)
             .arg(client)
             .arg(bed));
}

void HostDatabaseTest::addFeeTemplate(const QString &price)
{
    // Copies service 801 into a row numbered -801, which the procedure takes its price from. That
    // row's price is then replaced and its LOption passed through UDF_DeleteStr with 'Q' and then
    // 'c'. Tests that call this without a price expect fees repriced to 50.
    exec(QStringLiteral(
        "INSERT INTO CISSLUZ (CISLOSLUZBY, NAZEVSLUZBY, POCETOSOB, TYPPOKOJE, CISLOPOKOJE, "
        "TYPSLUZBY, KODRASTRU, CENA, DIZ, LOPTION, CENA1, CENA2, CENA3, CENA4, VATDPH, PROVIZE, "
        "PLATNY, KODSLUZ, CS_BEZDPH, EXTRA_CODE, SKLADBA_PROC) select -1*CISLOSLUZBY, "
        "NAZEVSLUZBY, POCETOSOB, TYPPOKOJE, CISLOPOKOJE, TYPSLUZBY, KODRASTRU, CENA, DIZ, LOPTION, "
        "CENA1, CENA2, CENA3, CENA4, VATDPH, PROVIZE, PLATNY, KODSLUZ, CS_BEZDPH, EXTRA_CODE, "
        "SKLADBA_PROC from CISSLUZ where CisloSluzby = 801"));
    exec(QStringLiteral("update CISSLUZ set Cena = %1, LOption = UDF_DeleteStr('c', "
                        "UDF_DeleteStr('Q', LOption)) where CisloSluzby = -801")
             .arg(price));
}
