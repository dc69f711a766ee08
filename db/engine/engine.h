#pragma once

#include "db/engine/status.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

// The database engine: sessions, aliases, connections, statements and cursors,
// reached through calls that each return a Status. Texts cross this boundary as
// 8-bit bytes in the connection's character set. The engine talks to the
// database server through a client library loaded at run time; nothing of that
// library's own types shows here.
namespace engine {

struct SessionObject;
struct DatabaseObject;
struct StatementObject;
struct CursorObject;
using SessionHandle = SessionObject *;
using DatabaseHandle = DatabaseObject *;
using StatementHandle = StatementObject *;
using CursorHandle = CursorObject *;

using ParamList = QList<QPair<QByteArray, QByteArray>>; // NAME=value pairs

struct Environment {
    char language[32] = {}; // language code, e.g. "0009"
};

// Alias scopes visible to a session.
enum AliasScope : unsigned {
    ScopeVirtual = 1,
    ScopePersistent = 2,
    ScopeSession = 4,
    ScopeAll = ScopeVirtual | ScopePersistent | ScopeSession,
};

struct AliasDescription {
    QByteArray name;
    QByteArray driverType; // e.g. "FIREBIRD"
};

enum class OpenMode { ReadWrite, ReadOnly };
enum class ShareMode { Shared, Exclusive };

// Properties that can be read or set through getProperty / setProperty.
namespace prop {
constexpr std::uint32_t DatabaseDriverType = 0x40002; // text, read only
// Each execution in its own transaction, committed on success and rolled back
// on failure. The engine works no other way; switching it off is refused.
constexpr std::uint32_t DatabaseAutoCommit = 0x40004;
// Fixed-length text columns are read without their trailing blanks.
constexpr std::uint32_t DatabaseTrimFixedText = 0x40005;
// Every connection switches it on; the server's warnings are of no use to
// the program, so it is taken and changes nothing.
constexpr std::uint32_t DatabaseKeepWarnings = 0x4040011;
constexpr std::uint32_t StatementUniDirectional = 0x60010;
constexpr std::uint32_t StatementRowsAffected = 0x60014; // read only
constexpr std::uint32_t StatementLiveResult = 0x60021;
} // namespace prop

enum class FieldType {
    Unknown,
    SmallInt, // 16-bit
    Integer,  // 32-bit
    LargeInt, // 64-bit
    Float,    // double
    Numeric,  // scaled integer; value in FieldValue::integer with FieldDesc::scale
    String,   // text in the connection's character set
    Date,     // day number, 1 = 1 January 0001
    Time,     // milliseconds since midnight
    DateTime, // day number and milliseconds
    Memo,     // text blob
    Blob,     // binary blob
    Boolean,
};

struct FieldDesc {
    QByteArray name;
    FieldType type = FieldType::Unknown;
    int size = 0;  // bytes of text, 0 for other types
    int scale = 0; // decimal places of a Numeric
    bool fixedLength = false;
};

struct FieldValue {
    bool isNull = true;
    std::int64_t integer = 0; // SmallInt, Integer, LargeInt, Numeric, Boolean
    double number = 0;        // Float
    std::int32_t date = 0;    // Date, DateTime: day number
    std::int32_t time = 0;    // Time, DateTime: milliseconds
    QByteArray bytes;         // String, Memo, Blob
};

// One parameter of a statement, described against a shared value buffer.
// position: 1 for the first "?". The value lies at offset in the buffer,
// little-endian: SmallInt int16, Integer int32, LargeInt int64, Float double,
// Boolean int16, Date int32 day number, Time int32 ms, DateTime int32 day
// number and int32 ms, String and Memo length bytes. When nullOffset is not 0
// and the int16 there is -1, the parameter is null.
struct ParamDesc {
    int position = 0;
    FieldType type = FieldType::Unknown;
    int length = 0;
    int offset = 0;
    int nullOffset = 0;
};

enum class FetchDirection { Next, Prior, Current };

struct ErrorEntry {
    Status status = status::Ok;
    std::int32_t nativeCode = 0;
    QByteArray text;
    // LockConflict: the transaction that holds the row, 0 when not named.
    std::int64_t otherTransaction = 0;
};

// Starting and stopping. Initialisation loads the client library named in the
// configuration; each successful call must be matched by exitEngine(); the
// library is released when the count returns to zero. A second initialisation
// answers AlreadyInitialized and counts as well.
Status initialize(const Environment *environment);
Status exitEngine();
bool isInitialized();

// Sessions. The first session is created by initialisation.
Status currentSession(SessionHandle *session);
Status startSession(const QByteArray &name, SessionHandle *session);
Status closeSession(SessionHandle session);
Status setAliasScope(SessionHandle session, unsigned scopes);
Status aliasScope(SessionHandle session, unsigned *scopes);

// Aliases: those of the configuration file and those added to a session.
Status aliasDescription(SessionHandle session, const QByteArray &alias, AliasDescription *out);
Status aliasOpenParams(SessionHandle session, const QByteArray &alias, ParamList *out);
Status aliasNames(SessionHandle session, QList<QByteArray> *out);
// configuredAs: the alias a session alias stands in for, named by its errors.
Status addAlias(SessionHandle session, const QByteArray &name, const QByteArray &driverType,
                const ParamList &params, const QByteArray &configuredAs = {});
Status deleteAlias(SessionHandle session, const QByteArray &name);

// Connections. name is an alias of the session; driverType may be empty.
Status openDatabase(SessionHandle session, const QByteArray &name, const QByteArray &driverType,
                    OpenMode openMode, ShareMode shareMode, const QByteArray &password,
                    DatabaseHandle *database);
Status closeDatabase(DatabaseHandle database);
// How long a transaction started from now on waits for a row another
// connection has locked before its statement fails with the lock conflict;
// 0 (the default) waits without limit.
Status setLockTimeout(DatabaseHandle database, int seconds);
// Ends the connection's transactions now (their statements have committed
// their work), so that none stays open while the program waits; the next
// statement starts new ones. A cursor the server still holds keeps its own.
Status endTransactions(DatabaseHandle database);
// The connection character set, e.g. "WIN1250".
Status languageDriver(DatabaseHandle database, QByteArray *charset);

Status getProperty(DatabaseHandle database, std::uint32_t property, QByteArray *value);
Status setProperty(DatabaseHandle database, std::uint32_t property, bool value);
Status getProperty(StatementHandle statement, std::uint32_t property, std::int64_t *value);
Status setProperty(StatementHandle statement, std::uint32_t property, bool value);

// Statements and cursors.
Status allocStatement(DatabaseHandle database, StatementHandle *statement);
Status prepare(StatementHandle statement, const QByteArray &text);
// Takes a statement without asking the server what it is, which saves that
// round trip; the caller vouches for it. It takes no parameters, and gives
// no rows (its execution then gives no row count) or, with fields given, one
// row of those types (Integer, SmallInt, LargeInt or Float): it runs with its
// row in one call and its work is committed with the row. A statement that
// gives no row or more than one is undone and read as a prepared cursor.
Status prepareDirect(StatementHandle statement, const QByteArray &text,
                     const std::vector<FieldDesc> &fields);
Status setParams(StatementHandle statement, const std::vector<ParamDesc> &params,
                 const QByteArray &buffer);
// Runs the statement. With cursor given, a statement that returns rows leaves a
// cursor there (nullptr when it returns none); without, any rows are dropped.
Status execute(StatementHandle statement, CursorHandle *cursor);
Status rowsAffected(StatementHandle statement, std::int64_t *count);
Status cursorDescription(CursorHandle cursor, std::vector<FieldDesc> *fields);
Status fetch(CursorHandle cursor, FetchDirection direction);
// fieldNumber: 1 for the first column.
Status readField(CursorHandle cursor, int fieldNumber, FieldValue *value);
Status closeCursor(CursorHandle cursor);
Status freeStatement(StatementHandle statement);

// What the server's monitoring tables say about the connections to the
// database of a connection. Each call runs its own query on the connection,
// in a transaction that changes nothing (but the mark); the query's failure
// is the call's.
struct AttachmentInfo {
    std::int64_t id = 0;
    QByteArray user;          // in the connection's character set
    QByteArray remoteAddress; // empty for a connection inside the server's host process
    QByteArray remoteProcess; // the client's executable, when the client told
    std::int64_t remotePid = 0;
    FieldValue since; // DateTime
};
// The connections other than database's own, leaving out the server's own
// system connections, oldest first; with markName, only those that carry
// that mark (see markAttachment).
Status otherAttachments(DatabaseHandle database, const QByteArray &markName,
                        std::vector<AttachmentInfo> *out);
// Sets a context variable of the connection that every other connection can
// see at once; an empty value takes it away.
Status markAttachment(DatabaseHandle database, const QByteArray &name, const QByteArray &value);
// The connection that runs transaction; *found is false when the server
// shows none (it ended, or the user may not see it).
Status transactionAttachment(DatabaseHandle database, std::int64_t transaction, bool *found,
                             AttachmentInfo *out);

// Errors. statusText gives the engine's text for a status (at most 128
// characters); errorEntry gives entry i (from 1) of the last failed call, with
// status 0 when there is no such entry.
QByteArray statusText(Status status);
Status errorEntry(int index, ErrorEntry *entry);

// What makes the configuration file unusable. While there is a problem no
// alias of the file is found: a lookup fails with BadConfiguration, and no
// other alias is ever taken in its place.
struct ConfigurationProblem {
    enum class Kind {
        None,
        FileMissing,    // DBENGINE_INI names a file that does not exist
        NotRegularFile, // a folder, FIFO or device
        TooLarge,       // more than 1 MiB
        Unreadable,     // see error (errno)
        NameNotCp1250,  // names: the sections that code page 1250 cannot write
        NamesCollide,   // names: two sections that match the same alias
    };
    Kind kind = Kind::None;
    QString file;
    QStringList names;
    int error = 0;
};
ConfigurationProblem configurationProblem();

// The value of name among params (ignoring case), or nothing.
const QByteArray *findParam(const ParamList &params, const QByteArray &name);

// Handles of each kind currently open; for leak checks.
struct HandleCounts {
    int sessions = 0, databases = 0, statements = 0, cursors = 0;
};
HandleCounts openHandles();

// Day numbers as the engine counts them (1 = 1 January 0001).
std::int32_t dayNumber(int year, int month, int day);
void dayNumberToDate(std::int32_t dayNumber, int *year, int *month, int *day);

} // namespace engine
