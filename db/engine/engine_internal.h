#pragma once

// What the engine's sources share beyond its objects: the client library's
// status vectors, the connections' transactions, the values' encoding and the
// aliases. Only the engine's own sources include this header.

#include "db/engine/configuration.h"
#include "db/engine/engine_state.h"

#include <cstring>
#include <optional>

namespace engine {

// ---------------------------------------------------------------- Firebird errors

// What a failed call was doing, which decides what a lost connection means.
enum class Call {
    Attach,  // no connection yet: the server is merely unavailable
    Request, // no work of the statement done yet, or undone by the server
    Commit,  // the server may have committed the work before the answer was lost
};

// Records the errors of a failed Firebird call as entries and picks the status.
Status fromFirebird(const ISC_STATUS *sv, Call call);
// The status vector ends its errors where warnings begin.
void cutWarnings(ISC_STATUS *sv);
Status firebirdFailure(ISC_STATUS *sv, Call call = Call::Request);

#define NEED(entry)                                                                                \
    do {                                                                                           \
        const Status needStatus = client::need(client::entry);                                     \
        if (needStatus != status::Ok)                                                              \
            return needStatus;                                                                     \
    } while (false)

// ---------------------------------------------------------------- transactions

void dropTransaction(DatabaseObject *db, Transaction &t);
void dropTransactions(DatabaseObject *db);
Status endTransaction(DatabaseObject *db, Transaction &t);
Status beginTransaction(DatabaseObject *db, Transaction &t);
void finishStatement(DatabaseObject *db);
Status callFailed(DatabaseObject *db, ISC_STATUS *sv, Call call);
void undo(DatabaseObject *db, Transaction &t);
Status statementFailed(StatementObject *st, ISC_STATUS *sv);
Status commitReading(DatabaseObject *db);
Status commitCursorWork(CursorObject *c);

// ---------------------------------------------------------------- values

constexpr std::int32_t IscDateOffset = 678576; // day number of 17 November 1858

FieldType fieldType(const XSQLVAR &v, bool *fixed);
Status decodeRow(StatementObject *st, std::vector<FieldValue> *row);
template <typename T> T readBuffer(const QByteArray &buffer, int offset)
{
    T value;
    std::memcpy(&value, buffer.constData() + offset, sizeof value);
    return value;
}

int valueSize(const ParamDesc &p);
Status writeBlob(StatementObject *st, const QByteArray &bytes, ISC_QUAD *id);

// ---------------------------------------------------------------- statements

// Fills the input XSQLDA from the parameter descriptors and buffer.
Status bindParams(StatementObject *st);
// A cursor over the statement's output, registered with it.
CursorObject *newCursor(StatementObject *st);
void readAhead(CursorObject *c);

// ---------------------------------------------------------------- aliases

std::optional<SessionAlias> findAlias(const SessionObject *session, const QByteArray &name);
Status unknownAlias(const QByteArray &name);
bool knownDriver(const QByteArray &driver);

} // namespace engine
