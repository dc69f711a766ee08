/*
 * Builds hotel database files by driving the command-line SQL client. createHostDatabase streams
 * one generated script through runIsql: a header that creates the file, the schema and catalogue
 * texts, the 'RPK' semaphore insert, the caller's data pieces, and finally the semaphore's removal
 * and a commit. createDemoDatabase first makes an empty database that way. It then fills the
 * database through a BulkLoader with prepared inserts fed by DemoGenerator, sets the generators
 * past the numbers used and commits. Last, it runs a second client script that recomputes index
 * statistics. When any of these steps fails, the file is removed, so a later run does not find a
 * half-made database.
 */
#include "hostdb/hostdatabase.h"

#include "hostdb/bulkloader.h"
#include "hostdb/isql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Both scripts are plain null-terminated text; createHostDatabase appends their raw bytes to the
// client script, while the two getters below decode them as UTF-8.
extern const char kHostSchemaText[];
extern const char kHostCatalogueText[];

QString hostSchemaScript()
{
    return QString::fromUtf8(kHostSchemaText);
}

QString hostCatalogueScript()
{
    return QString::fromUtf8(kHostCatalogueText);
}

namespace {

// "?, ?, ?" for a column list.
QString placeholders(const char *columns)
{
    // The number of columns is the number of commas plus one, so "A, B, C" gives 3 and "?, ?, ?";
    // an empty list still gives a single "?".
    const qsizetype count = QLatin1String(columns).count(QLatin1Char(',')) + 1;
    QStringList marks(count, QStringLiteral("?"));
    return marks.join(QLatin1String(", "));
}

} // namespace

bool createHostDatabase(const QString &path, const std::function<bool(QByteArray &)> &data,
                        QString *error)
{
    const QFileInfo file(path);
    if (file.exists()) {
        if (error)
            *error = QStringLiteral("%1 exists already.").arg(path);
        return false;
    }
    // The existing file and the missing folder are checked before the client starts, so the
    // message names the cause.
    if (!file.absoluteDir().exists()) {
        if (error)
            *error = QStringLiteral("The folder of %1 does not exist.").arg(path);
        return false;
    }

    // Header, schema and base data first, then the caller's statements, then the end.
    enum class Part { Head, Data, Tail, Done };
    // The feed is a small state machine that runIsql calls again and again, each call appending to
    // its buffer, until a call returns false.
    Part part = Part::Head;
    const auto feed = [&](QByteArray &buffer) {
        switch (part) {
        case Part::Head:
            // SET BAIL ON stops the client at the first failing statement, so a failed schema or
            // data statement ends the run with a failure.
            buffer += "SET SQL DIALECT 1;\nSET BAIL ON;\n";
            // The path goes in as a quoted literal, with any single quote in it doubled by
            // sqlQuoted.
            buffer += QStringLiteral("CREATE DATABASE %1 USER 'SYSDBA' PAGE_SIZE 8192 "
                                     "DEFAULT CHARACTER SET WIN1250;\n")
                          .arg(sqlQuoted(file.absoluteFilePath()))
                          .toUtf8();
            // One commit per block of the schema rather than one per statement.
            buffer += "SET AUTODDL OFF;\n";
            buffer += kHostSchemaText;
            buffer += kHostCatalogueText;
            buffer += "INSERT INTO TMP_SEM_TABLESYNCH (SEMAPHORE_NAME) VALUES ('RPK');\n";
            // An empty data function skips straight to the tail.
            part = data ? Part::Data : Part::Tail;
            return true;
        case Part::Data:
            // The call that returns false has still appended its last piece; only the next call
            // moves on to the tail.
            if (!data(buffer))
                part = Part::Tail;
            return true;
        case Part::Tail:
            // Returning false here makes runIsql write this last piece and stop calling; Done only
            // answers a further call.
            buffer += "DELETE FROM TMP_SEM_TABLESYNCH WHERE SEMAPHORE_NAME = 'RPK';\nCOMMIT;\n";
            part = Part::Done;
            return false;
        case Part::Done:
            break;
        }
        return false;
    };
    // No connection is given, so the script's own CREATE DATABASE opens the file.
    const IsqlResult result = runIsql(feed);
    if (!result.ok) {
        // A half-made file would pass for a database next time.
        QFile::remove(file.absoluteFilePath());
        if (error)
            *error = result.error;
        return false;
    }
    return true;
}

bool createHostDatabase(const QString &path, QString *error)
{
    return createHostDatabase(path, {}, error);
}

bool createDemoDatabase(const QString &path, const DemoOptions &options, QString *error)
{
    if (!createHostDatabase(path, error))
        return false;
    const auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    // The loader lives only in this block, so it is gone before the client opens the file again
    // for the statistics.
    bool loaded = false;
    {
        BulkLoader loader;
        // Each prepare runs only when the one before gave a handle; -1 marks a failure and skips
        // all later steps, so errorText reports the first error.
        const int reservationInsert =
            loader.open(path) ? loader.prepare(QStringLiteral("INSERT INTO REC_MM_REZERVACE (%1) "
                                                              "VALUES (%2)")
                                                   .arg(QLatin1String(kDemoReservationColumns),
                                                        placeholders(kDemoReservationColumns)))
                              : -1;
        const int lineInsert =
            reservationInsert < 0
                ? -1
                : loader.prepare(
                      QStringLiteral("INSERT INTO REC_MM_REZDET (%1) VALUES (%2)")
                          .arg(QLatin1String(kDemoLineColumns), placeholders(kDemoLineColumns)));
        const int guestInsert =
            lineInsert < 0
                ? -1
                : loader.prepare(
                      QStringLiteral("INSERT INTO REC_MM_RoomingList (%1) VALUES (%2)")
                          .arg(QLatin1String(kDemoGuestColumns), placeholders(kDemoGuestColumns)));
        // The semaphore is taken again inside the loader's own transaction, because the creation
        // script removed it before its commit.
        bool ok = guestInsert >= 0 &&
                  loader.executeImmediate(QStringLiteral(
                      "INSERT INTO TMP_SEM_TABLESYNCH (SEMAPHORE_NAME) VALUES ('RPK')"));
        DemoGenerator generator(options);
        DemoReservation r;
        // The generator refills the same reservation each time; its row goes in first, then its
        // lines, then its rooming list, and the loop stops at the first failed insert.
        while (ok && generator.next(r)) {
            ok = loader.execute(reservationInsert, reservationValues(r));
            for (int i = 0; ok && i < r.lines.size(); ++i)
                ok = loader.execute(lineInsert, lineValues(r, r.lines.at(i)));
            for (int i = 0; ok && i < r.roomingList.size(); ++i)
                ok = loader.execute(guestInsert, guestValues(r, r.roomingList.at(i)));
        }
        // Both reservation generators are set to lastReservation, because stay numbers follow
        // reservation numbers one to one; later inserts by the generators then continue after the
        // demo rows.
        const QStringList tail{
            QStringLiteral("DELETE FROM TMP_SEM_TABLESYNCH WHERE SEMAPHORE_NAME = 'RPK'"),
            QStringLiteral("SET GENERATOR REC_MM_Rezervace TO %1").arg(generator.lastReservation()),
            QStringLiteral("SET GENERATOR REC_MM_RezervacePobyt TO %1")
                .arg(generator.lastReservation()),
            QStringLiteral("SET GENERATOR REC_MM_RezDet TO %1").arg(generator.lastLineId()),
            QStringLiteral("SET GENERATOR REC_MM_RoomingList_Gen TO %1")
                .arg(generator.lastGuestId())};
        // Once one statement has failed, the rest are not run.
        for (const QString &statement : tail)
            ok = ok && loader.executeImmediate(statement);
        loaded = ok && loader.commit();
        if (!loaded)
            fail(loader.errorText());
    }
    // SET TERM ^ lets the semicolons inside EXECUTE BLOCK stay in the block; the block runs SET
    // STATISTICS on each index whose system flag is 0 or null.
    if (loaded) {
        // A maintained hotel database has index statistics; without them the
        // server plans the driver's row queries as full scans.
        const IsqlResult statistics =
            runIsql(QStringLiteral("SET TERM ^ ;\n"
                                   "EXECUTE BLOCK AS DECLARE n VARCHAR(63); BEGIN\n"
                                   "  FOR SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES\n"
                                   "      WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 INTO :n DO\n"
                                   "    EXECUTE STATEMENT 'SET STATISTICS INDEX ' || n;\n"
                                   "END^\nCOMMIT^\n"),
                    path);
        if (statistics.ok)
            return true;
        // When there is no error text, the raw client messages are reported instead.
        fail(statistics.error.isEmpty() ? statistics.messages : statistics.error);
    }
    // This is reached when loading or the statistics failed.
    QFile::remove(QFileInfo(path).absoluteFilePath());
    return false;
}
