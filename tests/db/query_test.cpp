/*
 * Exercises TQuery against the embedded database that the EmbeddedDatabase fixture provides,
 * through its helpers setUpMain, exec, value and expectThrow. Each test first connects "_Main"
 * with setUpMain. It then fills or creates what it needs with exec, and checks results through a
 * TQuery or through value, often on a second connection "Second" to show what is already
 * committed. The tests pin down parameter binding, field lookup, the shape of EDatabaseError and
 * EDBEngineError messages, and when cursors end their transactions. They also cover how read-ahead
 * failures surface at Next or Close, how values read as text under a regional setting, and
 * statements sent with a known result. Tests that change the regional setting reset it at their
 * end.
 */
#include "embedded_fixture.h"
#include "platform/regional.h"

#include <QThread>

namespace {

// Reservations around the cut-over; a dialect-1 DATE carries a time of day.
void fillReservations()
{
    // One reservation, with its day.month.year texts as dialect 1 reads them; against the cut-over
    // 1.1.2022 each row lands on a different side of the two comparisons the first test makes.
    struct Row {
        int id;
        const char *arrive, *depart;
    } rows[] = {
        {1, "30.12.2021", "3.1.2022"},       // spans the date
        {2, "1.1.2022", "5.1.2022"},         // arrives on it
        {3, "20.12.2021", "1.1.2022"},       // leaves on it
        {4, "31.12.2021 23:00", "2.1.2022"}, // spans it by an hour
        {5, "2.1.2022", "9.1.2022"},         // after it
    };
    // The texts go into the SQL by formatting, not as parameters, so each row is inserted by its
    // own exec; the ids 1 to 5 are what the later expectations list.
    for (const Row &r : rows) {
        exec(QStringLiteral("insert into RES (ID, ARRIVE, DEPART) values (%1, '%2', '%3')")
                 .arg(r.id)
                 .arg(QLatin1String(r.arrive), QLatin1String(r.depart)));
    }
}

// Opens the query, reads the ID column of each row until Eof and closes again, so the same TQuery
// can be reopened with another text; the query must have an ID column, and a throw from Open or
// FieldByName leaves without the Close.
QList<int> ids(TQuery &q)
{
    QList<int> result;
    q.Open();
    while (!q.Eof()) {
        result.append(q.FieldByName(QStringLiteral("ID")).AsInteger());
        q.Next();
    }
    q.Close();
    return result;
}

} // namespace

// ADatum appears twice in the text, yet one setAsDate serves both places. For 1.1.2022 under
// "ARRIVE < date and DEPART > date": row 1 (30.12 to 3.1) passes, row 2 arrives on the date and
// fails the first test, row 3 leaves on it and fails the second, row 4 arrives at 23:00 the
// evening before and passes, row 5 fails; so {1, 4}.
TEST_F(EmbeddedDatabase, OneDateParameterServesBothReferences)
{
    TDatabase db;
    setUpMain(db);
    fillReservations();
    TQuery q;
    q.setName(QStringLiteral("QueryPobyty"));
    q.setDatabaseName(QStringLiteral("_Main"));
    q.SQL().Add(QStringLiteral("select ID from RES"));
    q.SQL().Add(QStringLiteral("where ARRIVE < :ADatum and DEPART > :ADatum order by ID"));
    // The date carries midnight, which is why the 23:00 arrival of row 4 counts as before it.
    q.ParamByName(QStringLiteral("ADatum")).setAsDate(QDate(2022, 1, 1));
    EXPECT_EQ(ids(q), (QList<int>{1, 4}));

    // The other query of the run: arriving on or after the date.
    q.SQL().setStrings(1,
                       QStringLiteral("where DEPART > :ADatum and ARRIVE >= :ADatum order by ID"));
    // No value is set again after the second line is replaced, so this relies on ADatum's value
    // surviving the new text. With DEPART > date and ARRIVE >= date, row 2 (arrives 1.1) and row 5
    // qualify, while row 4 arrives before midnight; so {2, 5}.
    EXPECT_EQ(ids(q), (QList<int>{2, 5}));
}

// No value is ever set for ADatum, so Open must refuse with the query's own error rather than one
// from the engine.
TEST_F(EmbeddedDatabase, AParameterWithoutValueFailsTheOpen)
{
    TDatabase db;
    setUpMain(db);
    TQuery q;
    q.setName(QStringLiteral("QueryPobyty"));
    q.setDatabaseName(QStringLiteral("_Main"));
    q.SQL().setText(
        QStringLiteral("select ID from RES where ARRIVE < :ADatum and DEPART > :ADatum"));
    const EDatabaseError e = expectThrow<EDatabaseError>(
        [&] {
            try {
                q.Open();
            } catch (const EDBEngineError &) {
                // Records the wrong kind of error, then rethrows so the exception still leaves the
                // lambda and expectThrow sees the Open fail.
                ADD_FAILURE() << "an engine error instead of the layer's own";
                throw;
            }
        },
        "opened without a value");
    // The message is prefixed by the query's name and quotes the parameter's name as written in
    // the text.
    EXPECT_EQ(e.Message(), QStringLiteral("QueryPobyty: No value for parameter 'ADatum'"));
    // The failed Open must leave nothing behind: the query neither active nor prepared, the
    // connection still open with no user, and no statement handle left with the engine.
    EXPECT_FALSE(q.Active());
    EXPECT_FALSE(q.Prepared());
    EXPECT_TRUE(db.Connected());
    EXPECT_EQ(db.UseCount(), 0);
    EXPECT_EQ(engine::openHandles().statements, 0);
}

// Field names match regardless of case, so "pocet" finds the alias Pocet and "Oid" finds OID; the
// count over the five filled reservations reads as "5".
TEST_F(EmbeddedDatabase, FieldsAreFoundIgnoringCaseAndNullReadsAsEmpty)
{
    TDatabase db;
    setUpMain(db);
    fillReservations();
    TQuery q;
    q.setName(QStringLiteral("Q"));
    q.setDatabaseName(QStringLiteral("_Main"));
    q.SQL().setText(
        QStringLiteral("select count(*) Pocet, cast(null as integer) OID, -12 NEG from RES"));
    q.Open();
    EXPECT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName(QStringLiteral("pocet")).AsString(), QStringLiteral("5"));
    TField &oid = q.FieldByName(QStringLiteral("Oid"));
    // A null column still gets a field of its declared type, here TIntegerField from the cast to
    // integer, and reads as an empty string rather than "0".
    EXPECT_NE(dynamic_cast<TIntegerField *>(&oid), nullptr);
    EXPECT_TRUE(oid.IsNull());
    EXPECT_EQ(oid.AsString(), QString());
    // Fields takes a zero-based index into the select list, so 2 is the NEG column.
    EXPECT_EQ(q.Fields(2).AsString(), QStringLiteral("-12"));
    // An unknown name throws EDatabaseError prefixed with the query's name "Q" instead of
    // returning a field.
    const EDatabaseError e =
        expectThrow<EDatabaseError>([&] { q.FieldByName(QStringLiteral("Missing")); });
    EXPECT_EQ(e.Message(), QStringLiteral("Q: Field 'Missing' not found"));
    // The single-row result ends after one Next; Eof turns true, but the fields still read the row
    // just passed.
    q.Next();
    EXPECT_TRUE(q.Eof());
    // After the last row the fields keep it.
    EXPECT_EQ(q.Fields(0).AsString(), QStringLiteral("5"));
    q.Close();
}

// No fillReservations here, so RES is empty: Open still makes the query active, Eof is true at
// once, and a Next at the end neither throws nor changes Eof.
TEST_F(EmbeddedDatabase, AnEmptyResultIsAtItsEndAtOnce)
{
    TDatabase db;
    setUpMain(db);
    TQuery q;
    q.setDatabaseName(QStringLiteral("_Main"));
    q.SQL().setText(QStringLiteral("select ID from RES"));
    q.Open();
    EXPECT_TRUE(q.Active());
    EXPECT_TRUE(q.Eof());
    q.Next();
    EXPECT_TRUE(q.Eof());
    q.Close();
}

// With ParamCheck off, the colons in the procedure body and inside its string literal are not
// taken for parameters, so Text returns the string exactly as set, CR LF included.
TEST_F(EmbeddedDatabase, ProcedureTextsReachTheServerUnchanged)
{
    TDatabase db;
    setUpMain(db);
    // Colons of the procedure language, and colons inside its strings.
    const QString procedure = QStringLiteral("create procedure P_ECHO (IValue integer)\r\n"
                                             "returns (OID integer, TXT varchar(20))\r\n"
                                             "as\r\n"
                                             "declare variable X integer;\r\n"
                                             "begin\r\n"
                                             "  X = :IValue * 2;\r\n"
                                             "  OID = :X;\r\n"
                                             "  TXT = 'a::b :c';\r\n"
                                             "  if (:IValue < 0) then OID = null;\r\n"
                                             "  suspend;\r\n"
                                             "end\r\n");
    TQuery q;
    q.setName(QStringLiteral("Q"));
    q.setDatabaseName(QStringLiteral("_Main"));
    q.setParamCheck(false);
    q.SQL().setText(procedure);
    EXPECT_EQ(q.Text(), procedure);
    q.ExecSQL();

    // P_ECHO(21) doubles its input into X, so OID reads "42", and TXT returns the literal with its
    // colons intact.
    q.SQL().setText(QStringLiteral("select OID, TXT from P_ECHO(21)"));
    q.Open();
    EXPECT_EQ(q.Fields(0).AsString(), QStringLiteral("42"));
    EXPECT_EQ(q.Fields(1).AsString(), QStringLiteral("a::b :c"));
    // For a negative input the procedure sets OID to null, which reads as an empty string after
    // the reopen.
    q.SQL().setText(QStringLiteral("select OID from P_ECHO(-1)"));
    EXPECT_FALSE(q.Active()); // a new text closes the query
    q.Open();
    EXPECT_EQ(q.Fields(0).AsString(), QString());
    q.Close();
}

// An unknown table makes the server refuse the statement. The first entry is the engine's generic
// ServerError with native code 0 and the engine's own status text. The entries after it carry the
// server's reasons, each with a nonzero native code, the first being SQLCODE -204, and together
// they name the table.
TEST_F(EmbeddedDatabase, AServerErrorKeepsTheServersReasons)
{
    TDatabase db;
    setUpMain(db);
    TQuery q;
    q.setDatabaseName(QStringLiteral("_Main"));
    q.setParamCheck(false);
    q.SQL().setText(QStringLiteral("update NO_SUCH_TABLE set A = 1"));
    const EDBEngineError e = expectThrow<EDBEngineError>([&] { q.ExecSQL(); });
    ASSERT_GE(e.ErrorCount(), 3);
    const TDBError &top = e.Errors(0);
    EXPECT_EQ(top.ErrorCode(), engine::status::ServerError);
    EXPECT_EQ(top.NativeError(), 0);
    EXPECT_EQ(top.Message(), QString::fromLatin1(engine::statusText(engine::status::ServerError)));
    EXPECT_EQ(e.Errors(1).NativeError(), -204); // the SQLCODE
    QStringList texts;
    // Collects the server's reasons, every entry after the first, in order for comparison with the
    // message lines.
    for (int i = 1; i < e.ErrorCount(); ++i) {
        EXPECT_NE(e.Errors(i).NativeError(), 0);
        texts.append(e.Errors(i).Message());
    }
    EXPECT_TRUE(texts.join(u'\n').contains(QStringLiteral("NO_SUCH_TABLE")))
        << texts.join(u'\n').toStdString();
    // The message: the generic text, then each reason once, CR LF between.
    const QStringList lines = e.Message().split(QStringLiteral("\r\n"));
    // Splitting at CR LF gives the generic text first and then the reasons in entry order, with no
    // empty last line because no separator trails.
    EXPECT_EQ(lines.first(), top.Message());
    EXPECT_EQ(lines.mid(1), texts);
    EXPECT_FALSE(e.Message().endsWith(QStringLiteral("\r\n")));
    // After the failed ExecSQL the query is not left prepared, RowsAffected still reports -1 as
    // before any statement ran, and the connection stays up.
    EXPECT_FALSE(q.Prepared());
    EXPECT_EQ(q.RowsAffected(), -1);
    EXPECT_TRUE(db.Connected());
}

// P_REFUSE inserts and then raises E_REFUSED. The first entry is ServerException, and unlike a
// plain server error its generic text is left out of the message, which carries the exception's
// text instead.
TEST_F(EmbeddedDatabase, ProcedureExceptionsShowOnlyTheServersText)
{
    TDatabase db;
    setUpMain(db);
    exec(QStringLiteral("create procedure P_REFUSE (IId integer) as begin\r\n"
                        "  insert into RES (ID) values (:IId);\r\n"
                        "  exception E_REFUSED;\r\n"
                        "end"));
    const EDBEngineError e =
        expectThrow<EDBEngineError>([&] { exec(QStringLiteral("execute procedure P_REFUSE(7)")); });
    EXPECT_EQ(e.Errors(0).ErrorCode(), engine::status::ServerException);
    EXPECT_FALSE(e.Message().contains(e.Errors(0).Message()));
    EXPECT_TRUE(e.Message().contains(QStringLiteral(u"Rezervace byla odmítnuta")))
        << e.Message().toStdString();
    // The failed execution was rolled back as a whole.
    EXPECT_EQ(value(QStringLiteral("select count(*) from RES")), QStringLiteral("0"));
}

// Opens a second connection through the same alias, so that what it reads shows what has been
// committed; the reader sees the insert exec made just before its Open.
TEST_F(EmbeddedDatabase, EveryStatementTakesEffectAtOnce)
{
    TDatabase main;
    setUpMain(main);
    TDatabase second;
    second.setDatabaseName(QStringLiteral("Second"));
    second.setAliasName(QStringLiteral("KVT"));
    second.Open();

    // A reader in its own transaction sees work committed while it reads.
    TQuery reader;
    reader.setDatabaseName(QStringLiteral("Second"));
    reader.SQL().setText(QStringLiteral("select count(*) from RES"));
    exec(QStringLiteral("insert into RES (ID) values (1)"));
    reader.Open();
    EXPECT_EQ(reader.Fields(0).AsString(), QStringLiteral("1"));
    reader.Close();

    TQuery update;
    update.setDatabaseName(QStringLiteral("_Main"));
    update.SQL().setText(QStringLiteral("update RES set NAME = :N where ID = :Id"));
    // 19 characters: "Poplatek z pobytu" has 17, and the space and á add 2, so an octet length of
    // 19 means one byte each, where UTF-8 would need 20.
    update.ParamByName(QStringLiteral("N")).setAsString(QStringLiteral(u"Poplatek z pobytu á"));
    update.ParamByName(QStringLiteral("Id")).setAsInteger(1);
    update.ExecSQL();
    // The one row with ID 1 is updated, and "Second" then reads the new name, so ExecSQL committed
    // without any explicit commit.
    EXPECT_EQ(update.RowsAffected(), 1);
    EXPECT_EQ(value(QStringLiteral("select NAME from RES"), QStringLiteral("Second")),
              QStringLiteral(u"Poplatek z pobytu á"));
    // Stored as code page 1250: one byte a letter.
    EXPECT_EQ(value(QStringLiteral("select octet_length(NAME) from RES"), QStringLiteral("Second")),
              QStringLiteral("19"));
}

// P_ADD inserts and gives one row through a cursor. After value has read that row, the "Second"
// connection counts the inserted ID 10, so the work was committed by the time the cursor closed.
TEST_F(EmbeddedDatabase, ACursorCommitsItsWorkWhenItCloses)
{
    TDatabase db;
    setUpMain(db);
    exec(QStringLiteral("create procedure P_ADD (IId integer) returns (OID integer) as begin\r\n"
                        "  insert into RES (ID) values (:IId);\r\n"
                        "  OID = gen_id(GEN_RES, 1);\r\n"
                        "  suspend;\r\n"
                        "end"));
    // OID comes from GEN_RES, here read as "1".
    EXPECT_EQ(value(QStringLiteral("select OID from P_ADD(10)")), QStringLiteral("1"));
    TDatabase second;
    second.setDatabaseName(QStringLiteral("Second"));
    second.setAliasName(QStringLiteral("KVT"));
    EXPECT_EQ(
        value(QStringLiteral("select count(*) from RES where ID = 10"), QStringLiteral("Second")),
        QStringLiteral("1"));
}

namespace {

// The transaction the connection's cursors run in.
QString readingTransaction()
{
    // Compared before and after a slow walk to tell whether the connection's reading transaction
    // was replaced.
    return value(QStringLiteral("select current_transaction from rdb$database"));
}

// Longer than the connection's transactions live before they are replaced.
void pauseBeyondTransactionLifetime()
{
    // Blocks the calling thread for 600 ms; the cursor under test fetches nothing meanwhile.
    QThread::msleep(600);
}

} // namespace

// A cursor walked slowly must not hold a transaction meanwhile: that would
// keep the server from cleaning up the versions the caller's statements leave.
TEST_F(EmbeddedDatabase, ACursorEndsItsTransactionOnceItsLastRowHasCome)
{
    // Five rows, small enough to be read whole at Open. Each walked row is updated through exec,
    // and after a pause past the transaction lifetime at the second row, the reading transaction
    // is no longer the one current at Open.
    TDatabase db;
    setUpMain(db);
    fillReservations();
    TQuery q;
    q.setDatabaseName(QStringLiteral("_Main"));
    q.SQL().setText(QStringLiteral("select distinct ID from RES"));
    q.Open();
    const QString atOpen = readingTransaction();
    QList<int> walked;
    while (!q.Eof()) {
        walked << q.Fields(0).AsInteger();
        // Each update is its own statement that commits at once; a held reading transaction would
        // keep the server from cleaning up after them.
        exec(QStringLiteral("update RES set NAME = 'x' where ID = %1").arg(walked.last()));
        if (walked.size() == 2)
            pauseBeyondTransactionLifetime();
        q.Next();
    }
    // The walk ended at Eof, so the cursor's transaction had ended and a new one is current now.
    EXPECT_NE(readingTransaction(), atOpen);
    q.Close();
    // All five ids came despite the updates made during the walk.
    EXPECT_EQ(walked, (QList<int>{1, 2, 3, 4, 5}));

    // A result too big to read at once keeps its transaction until its last
    // row has come.
    exec(QStringLiteral("create procedure P_WIDE returns (N integer, T varchar(30000)) as\r\n"
                        "begin\r\n"
                        "  N = 0;\r\n"
                        "  T = lpad('', 30000, 'x');\r\n"
                        "  while (N < 700) do begin N = N + 1; suspend; end\r\n"
                        "end"));
    // 700 rows of 30000 characters each cannot be read at once, so the cursor must keep its
    // transaction while rows are still to come.
    q.SQL().setText(QStringLiteral("select N, T from P_WIDE"));
    q.Open();
    const QString wideOpen = readingTransaction();
    int rows = 0;
    while (!q.Eof()) {
        ++rows;
        EXPECT_EQ(q.Fields(0).AsInteger(), rows);
        // At row 100, well before the end, a pause beyond the lifetime plus a statement must still
        // find the transaction opened with the cursor.
        if (rows == 100) {
            pauseBeyondTransactionLifetime();
            exec(QStringLiteral("update RES set NAME = 'y' where ID = 1"));
            EXPECT_EQ(readingTransaction(), wideOpen);
        }
        q.Next();
    }
    EXPECT_EQ(rows, 700);
    // Once the 700th row has come, the same pause and statement must find a different transaction.
    pauseBeyondTransactionLifetime();
    exec(QStringLiteral("update RES set NAME = 'z' where ID = 1"));
    EXPECT_NE(readingTransaction(), wideOpen);
    q.Close();
}

// Before the program waits for the operator, nothing of it stays open on the
// server.
TEST_F(EmbeddedDatabase, EndingTheTransactionsLeavesNothingOpenWhileTheProgramWaits)
{
    // EndTransactions must end every transaction of the connection, so the monitoring tables, read
    // from "Second", show none left for the attachment counted below.
    TDatabase db;
    setUpMain(db);
    fillReservations();
    EXPECT_EQ(value(QStringLiteral("select count(*) from RES")), QStringLiteral("5"));
    TDatabase second;
    second.setDatabaseName(QStringLiteral("Second"));
    second.setAliasName(QStringLiteral("KVT"));
    second.Open();
    // current_connection is read through value, giving the attachment whose transactions are then
    // counted from "Second".
    const QString heldByMain =
        QStringLiteral("select count(*) from mon$transactions where mon$attachment_id = %1")
            .arg(value(QStringLiteral("select current_connection from rdb$database")));
    // At least one transaction exists right after the read just made.
    EXPECT_GE(value(heldByMain, QStringLiteral("Second")).toInt(), 1);
    // EndTransactions reports true; "Second" must end its own too, so that its next read sees
    // fresh monitoring data.
    EXPECT_TRUE(db.EndTransactions());
    // The monitoring tables hold still for as long as the reader's transaction.
    EXPECT_TRUE(second.EndTransactions());
    EXPECT_EQ(value(heldByMain, QStringLiteral("Second")), QStringLiteral("0"));
    // The next statement starts afresh and takes effect at once.
    exec(QStringLiteral("update RES set NAME = 'w' where ID = 1"));
    // The update after EndTransactions starts a new transaction and commits at once, so "Second"
    // finds the row named 'w'.
    EXPECT_EQ(value(QStringLiteral("select count(*) from RES where NAME = 'w'"),
                    QStringLiteral("Second")),
              QStringLiteral("1"));
}

// Rows read ahead must not move a failure: the rows before it come, the fetch
// that reaches it fails with the server's reason, and the work is undone.
TEST_F(EmbeddedDatabase, AFailureAfterSomeRowsShowsWhereItHappened)
{
    // The procedure inserts, gives two rows and then raises E_REFUSED; reading ahead may meet the
    // exception early, but Open and the first Next must still deliver rows 1 and 2.
    TDatabase db;
    setUpMain(db);
    exec(QStringLiteral("create procedure P_TWO_THEN_REFUSE returns (N integer) as begin\r\n"
                        "  insert into RES (ID) values (1);\r\n"
                        "  N = 1; suspend;\r\n"
                        "  N = 2; suspend;\r\n"
                        "  exception E_REFUSED;\r\n"
                        "end"));
    TQuery q;
    q.setName(QStringLiteral("Q"));
    q.setDatabaseName(QStringLiteral("_Main"));
    q.SQL().setText(QStringLiteral("select N from P_TWO_THEN_REFUSE"));
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 1);
    q.Next();
    EXPECT_EQ(q.Fields(0).AsInteger(), 2);
    // The third fetch is the one that reaches the exception; it throws ServerException with the
    // exception's text.
    const EDBEngineError e =
        expectThrow<EDBEngineError>([&] { q.Next(); }, "the third fetch passed");
    EXPECT_EQ(e.Errors(0).ErrorCode(), engine::status::ServerException);
    EXPECT_TRUE(e.Message().contains(QStringLiteral(u"Rezervace byla odmítnuta")))
        << e.Message().toStdString();
    // Close after the failure does not throw again, and the insert made before the rows was
    // undone.
    q.Close();
    EXPECT_EQ(value(QStringLiteral("select count(*) from RES")), QStringLiteral("0"));
}

// The commit made when the last row comes can be refused; the close reports it.
TEST_F(EmbeddedDatabase, ARefusedCommitOfACursorShowsAtItsClose)
{
    // A commit trigger raises E_REFUSED whenever ID 99 exists, so any transaction that keeps
    // P_ADD99's insert is refused at commit.
    TDatabase db;
    setUpMain(db);
    exec(QStringLiteral(
        "create trigger T_NO_99 on transaction commit as begin\r\n"
        "  if (exists(select * from RES where ID = 99)) then exception E_REFUSED;\r\n"
        "end"));
    exec(QStringLiteral("create procedure P_ADD99 returns (N integer) as begin\r\n"
                        "  insert into RES (ID) values (99);\r\n"
                        "  N = 99; suspend;\r\n"
                        "end"));
    TQuery q;
    q.setDatabaseName(QStringLiteral("_Main"));
    q.SQL().setText(QStringLiteral("select N from P_ADD99"));
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 99);
    // Moving past the only row reaches the end, where the cursor commits; the refusal is held
    // until Close.
    q.Next();
    EXPECT_TRUE(q.Eof());
    // Close throws the refusal, yet the query ends inactive and the insert is gone.
    const EDBEngineError e = expectThrow<EDBEngineError>([&] { q.Close(); }, "the close passed");
    EXPECT_TRUE(e.Message().contains(QStringLiteral(u"Rezervace byla odmítnuta")))
        << e.Message().toStdString();
    EXPECT_FALSE(q.Active());
    EXPECT_EQ(value(QStringLiteral("select count(*) from RES")), QStringLiteral("0"));
}

// RowsAffected starts at -1 before any statement ran.
TEST_F(EmbeddedDatabase, StatementsWithoutRowsAndWarnings)
{
    TDatabase db;
    setUpMain(db);
    TQuery q;
    q.setName(QStringLiteral("Q"));
    q.setDatabaseName(QStringLiteral("_Main"));
    q.setParamCheck(false);
    EXPECT_EQ(q.RowsAffected(), -1);

    // Opening a statement without rows: it ran, but gives no cursor.
    q.SQL().setText(QStringLiteral("insert into RES (ID) values (3)"));
    // Open on an insert runs it but has no rows to give, so it throws ENoResultSet with the
    // query's name in front.
    const ENoResultSet e = expectThrow<ENoResultSet>([&] { q.Open(); });
    EXPECT_EQ(e.Message(), QStringLiteral("Q: Error creating cursor handle"));
    EXPECT_FALSE(q.Active());

    // Dialect 1 warns about CAST AS DATE; a warning is no error.
    q.SQL().setText(QStringLiteral("select cast('1.1.2022' as date) D from rdb$database"));
    // The warning the server returns for the cast must not make Open throw; the date reads back as
    // midnight of 1.1.2022.
    q.Open();
    EXPECT_EQ(q.Fields(0).AsDateTime(), QDateTime(QDate(2022, 1, 1), QTime(0, 0)));
    q.Close();

    q.SQL().setText(QStringLiteral("update RES set ID = ID"));
    q.ExecSQL();
    // One row, the ID 3 inserted by the failed Open above, which confirms that insert ran and was
    // kept.
    EXPECT_EQ(q.RowsAffected(), 1);
    // With the text cleared there is nothing to run, and ExecSQL throws EDatabaseError.
    EXPECT_THROW(
        {
            q.SQL().Clear();
            q.ExecSQL();
        },
        EDatabaseError);
}

// The regional setting gives day.month.year dates, hours without a leading zero and a comma as
// decimal separator; AsString follows it for each column kind.
TEST_F(EmbeddedDatabase, ValuesOfEveryColumnKindReadAsText)
{
    TDatabase db;
    setUpMain(db);
    regional::setCurrent({QStringLiteral("d.M.yyyy"), QStringLiteral("H:mm:ss"), u','});
    exec(QStringLiteral("insert into RES (ID, ARRIVE, NAME, AMOUNT, RATE, CODE) values "
                        "(1, '31.12.2021 14:24', 'Ž', 49.90, 0.000001, 'ab')"));
    TQuery q;
    q.setDatabaseName(QStringLiteral("_Main"));
    q.SQL().setText(QStringLiteral("select ARRIVE, NAME, AMOUNT, RATE, CODE, DEPART from RES"));
    q.Open();
    // The dialect-1 DATE keeps its time of 14:24 and prints with seconds.
    EXPECT_EQ(q.Fields(0).AsString(), QStringLiteral("31.12.2021 14:24:00"));
    EXPECT_EQ(q.Fields(1).AsString(), QStringLiteral(u"Ž"));
    // 49.90 loses its trailing zero and takes the comma.
    EXPECT_EQ(q.Fields(2).AsString(), QStringLiteral("49,9"));
    // 0.000001 reads in exponent form.
    EXPECT_EQ(q.Fields(3).AsString(), QStringLiteral("1E-6"));
    EXPECT_EQ(q.Fields(4).AsString(), QStringLiteral("ab"));
    // DEPART was not inserted, and its null reads as an empty string.
    EXPECT_EQ(q.Fields(5).AsString(), QString());
    q.Close();
    // Restores the system's regional setting so later tests format as usual.
    regional::resetToSystem();
}

// Every kind of parameter reaches its column intact, a text longer than a
// plain parameter may be goes into a blob, and a cleared parameter is null.
TEST_F(EmbeddedDatabase, ParametersOfEveryKindReachTheirColumns)
{
    // The memo has 13 characters repeated 3000 times, 39000 in all, far beyond the varchar
    // columns, so it goes into the blob M.
    TDatabase db;
    setUpMain(db);
    regional::setCurrent({QStringLiteral("d.M.yyyy"), QStringLiteral("H:mm:ss"), u','});
    exec(QStringLiteral("create table PARAMS (S smallint, I integer, L integer, F double precision,"
                        " BL boolean, D date, DT date, T varchar(20), N varchar(40),"
                        " M blob sub_type 1, E varchar(10))"));
    const QString memo = QStringLiteral(u"Dlouhý text. ").repeated(3000);
    TQuery q;
    q.setDatabaseName(QStringLiteral("_Main"));
    q.SQL().setText(QStringLiteral("insert into PARAMS values (:S, :I, :L, :F, :BL, :D, :DT, :T,"
                                   " :N, :M, :E)"));
    q.ParamByName(QStringLiteral("S")).setAsSmallInt(-7);
    q.ParamByName(QStringLiteral("I")).setAsInteger(-40000);
    q.ParamByName(QStringLiteral("L")).setAsLargeInt(123456);
    q.ParamByName(QStringLiteral("F")).setAsFloat(2.5);
    q.ParamByName(QStringLiteral("BL")).setAsBoolean(true);
    q.ParamByName(QStringLiteral("D")).setAsDate(QDate(2022, 1, 1));
    q.ParamByName(QStringLiteral("DT")).setAsDateTime(QDateTime(QDate(2021, 12, 31), QTime(23, 5)));
    // A time sent into the varchar T keeps its milliseconds: "14:05:06.007".
    q.ParamByName(QStringLiteral("T")).setAsTime(QTime(14, 5, 6, 7));
    q.ParamByName(QStringLiteral("N")).setAsString(QStringLiteral(u"Žluťoučký kůň"));
    q.ParamByName(QStringLiteral("M")).setAsMemo(memo);
    q.ParamByName(QStringLiteral("E")).setAsString(QStringLiteral("x"));
    // Clearing after a value makes E null, which the count of rows with E null checks.
    q.ParamByName(QStringLiteral("E")).Clear();
    q.ExecSQL();

    const struct {
        const char *select;
        QString expected;
    } columns[] = {
        {"S", QStringLiteral("-7")},
        {"I", QStringLiteral("-40000")},
        {"L", QStringLiteral("123456")},
        {"F", QStringLiteral("2,5")},
        {"count(*) from PARAMS where BL", QStringLiteral("1")},
        {"D", QStringLiteral("1.1.2022")},
        {"DT", QStringLiteral("31.12.2021 23:05:00")},
        {"T", QStringLiteral("14:05:06.007")},
        {"N", QStringLiteral(u"Žluťoučký kůň")},
        {"M", memo},
        {"count(*) from PARAMS where E is null", QStringLiteral("1")},
    };
    // An entry without a space is a column name, so "S" becomes "select S from PARAMS"; one with a
    // space is a whole select tail, so "count(*) from PARAMS where BL" becomes "select count(*)
    // from PARAMS where BL".
    for (const auto &c : columns) {
        const QString select = QLatin1String(c.select);
        const QString sql = select.contains(u' ')
                                ? QStringLiteral("select ") + select
                                : QStringLiteral("select %1 from PARAMS").arg(select);
        EXPECT_EQ(value(sql), c.expected) << c.select;
    }
    // Restores the system's regional setting.
    regional::resetToSystem();
}

// A caller that reads only the first row of a procedure that fails later must
// hear of the failure: reading ahead met it, and the work was undone.
TEST_F(EmbeddedDatabase, AFailureBeyondTheRowsReadShowsAtTheClose)
{
    // Only the first row is read; reading ahead went past it into the exception, so Close must
    // throw that failure, leave the query inactive and leave neither insert in RES.
    TDatabase db;
    setUpMain(db);
    exec(QStringLiteral("create procedure P_ONE_THEN_REFUSE returns (N integer) as begin\r\n"
                        "  insert into RES (ID) values (1);\r\n"
                        "  N = 1; suspend;\r\n"
                        "  insert into RES (ID) values (2);\r\n"
                        "  exception E_REFUSED;\r\n"
                        "end"));
    TQuery q;
    q.setDatabaseName(QStringLiteral("_Main"));
    q.SQL().setText(QStringLiteral("select N from P_ONE_THEN_REFUSE"));
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 1);
    const EDBEngineError e = expectThrow<EDBEngineError>(
        [&] { q.Close(); }, "the failure after the first row was not reported");
    EXPECT_TRUE(e.Message().contains(QStringLiteral(u"Rezervace byla odmítnuta")))
        << e.Message().toStdString();
    EXPECT_FALSE(q.Active());
    EXPECT_EQ(value(QStringLiteral("select count(*) from RES")), QStringLiteral("0"));
}

namespace {

// Describes a one-column result, an integer named N, the shape the N-returning procedures below
// give, for setKnownResult to vouch for.
std::vector<engine::FieldDesc> oneInteger()
{
    engine::FieldDesc n;
    n.name = "N";
    n.type = engine::FieldType::Integer;
    return {n};
}

} // namespace

// A statement sent without a prepare, its result vouched for, leaves the same
// rows and work as a prepared one, also when the vouched-for single row is
// none or several: the server's refusal undoes it, and the statement is read
// as a prepared cursor, once.
TEST_F(EmbeddedDatabase, AStatementSentUnpreparedRunsOnceWhateverItGives)
{
    // P_ROWS inserts -1 first and then one row per result row. For each count, Eof is true only
    // for 0, the first row's N reads "1", and after Close "Second" counts rows + 1, for 5 that is
    // 6, showing the work committed and ran once.
    TDatabase db;
    setUpMain(db);
    exec(QStringLiteral("create procedure P_ROWS (ICount integer) returns (N integer) as begin\r\n"
                        "  insert into RES (ID) values (-1);\r\n"
                        "  N = 0;\r\n"
                        "  while (N < ICount) do begin\r\n"
                        "    N = N + 1;\r\n"
                        "    insert into RES (ID) values (:N);\r\n"
                        "    suspend;\r\n"
                        "  end\r\n"
                        "end"));
    TDatabase second;
    second.setDatabaseName(QStringLiteral("Second"));
    second.setAliasName(QStringLiteral("KVT"));
    for (const int rows : {1, 0, 2, 5}) {
        SCOPED_TRACE(rows);
        // Each round starts from an empty RES so its count stands alone.
        exec(QStringLiteral("delete from RES"));
        TQuery q;
        q.setDatabaseName(QStringLiteral("_Main"));
        q.SQL().setText(QStringLiteral("select N from P_ROWS(%1)").arg(rows));
        q.setKnownResult(oneInteger());
        q.Open();
        EXPECT_EQ(q.Eof(), rows == 0);
        if (rows > 0) {
            EXPECT_EQ(q.FieldByName(QStringLiteral("N")).AsString(), QStringLiteral("1"));
        }
        q.Close();
        // Committed, and once: the procedure's first insert and one a row.
        EXPECT_EQ(value(QStringLiteral("select count(*) from RES"), QStringLiteral("Second")),
                  QString::number(rows + 1));
    }

    // Without rows: the procedure's work takes effect at once.
    exec(QStringLiteral("delete from RES"));
    TQuery call;
    call.setDatabaseName(QStringLiteral("_Main"));
    call.SQL().setText(QStringLiteral("execute procedure P_ROWS(0)"));
    // An empty description vouches for a statement without rows; RowsAffected stays at -1 and the
    // procedure's one insert is seen from "Second" at once.
    call.setKnownResult(std::vector<engine::FieldDesc>{});
    call.ExecSQL();
    EXPECT_EQ(call.RowsAffected(), -1);
    EXPECT_EQ(value(QStringLiteral("select count(*) from RES"), QStringLiteral("Second")),
              QStringLiteral("1"));
}

// Each case fails with ServerException whether sent with Open or ExecSQL; afterwards the query is
// inactive and RES is empty, so the insert before the exception was undone.
TEST_F(EmbeddedDatabase, AStatementSentUnpreparedFailsAsAPreparedOneDoes)
{
    TDatabase db;
    setUpMain(db);
    exec(QStringLiteral("create procedure P_ONE_THEN_REFUSE returns (N integer) as begin\r\n"
                        "  insert into RES (ID) values (1);\r\n"
                        "  N = 1; suspend;\r\n"
                        "  exception E_REFUSED;\r\n"
                        "end"));
    exec(QStringLiteral("create procedure P_REFUSE (IId integer) as begin\r\n"
                        "  insert into RES (ID) values (:IId);\r\n"
                        "  exception E_REFUSED;\r\n"
                        "end"));
    struct Case {
        const char *sql;
        bool rows;
    } cases[] = {
        {"select N from P_ONE_THEN_REFUSE", true},
        {"execute procedure P_REFUSE(7)", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        TQuery q;
        q.setDatabaseName(QStringLiteral("_Main"));
        q.SQL().setText(QLatin1String(c.sql));
        q.setKnownResult(c.rows ? oneInteger() : std::vector<engine::FieldDesc>{});
        const EDBEngineError e = expectThrow<EDBEngineError>(
            [&] {
                // Cases with rows go through Open, the procedure call through ExecSQL.
                if (c.rows)
                    q.Open();
                else
                    q.ExecSQL();
            },
            "the failure was not reported");
        EXPECT_EQ(e.Errors(0).ErrorCode(), engine::status::ServerException);
        EXPECT_TRUE(e.Message().contains(QStringLiteral(u"Rezervace byla odmítnuta")))
            << e.Message().toStdString();
        EXPECT_FALSE(q.Active());
        EXPECT_EQ(value(QStringLiteral("select count(*) from RES")), QStringLiteral("0"));
    }

    // A text the server does not understand is refused with its reason.
    TQuery bad;
    bad.setDatabaseName(QStringLiteral("_Main"));
    // An unknown procedure sent unprepared still fails with the engine error, and the connection
    // survives it.
    bad.SQL().setText(QStringLiteral("execute procedure NO_SUCH_PROCEDURE(1)"));
    bad.setKnownResult(std::vector<engine::FieldDesc>{});
    EXPECT_THROW(bad.ExecSQL(), EDBEngineError);
    EXPECT_TRUE(db.Connected());
}
