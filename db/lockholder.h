#pragma once

#include <QString>
#include <cstdint>

class EDBEngineError;

// Who holds a row another statement waits for: the connection of the
// conflicting transaction, as the server's monitoring tables show it.
struct LockHolder {
    std::int64_t transaction = 0; // 0 when the conflict named none
    bool found = false;           // false: ended, or not visible to this user
    QString user;
    QString address; // empty for an embedded connection
    QString process;
    std::int64_t pid = 0;
};

// True when the error is a lock conflict: the row was locked by another
// transaction (update conflict, lock conflict, deadlock, lock time-out).
bool IsLockConflict(const EDBEngineError &error);

// True when the error is a violation of a primary or unique key.
bool IsKeyViolation(const EDBEngineError &error);

// The concurrent transaction the error names, 0 when it names none.
std::int64_t ConflictingTransaction(const EDBEngineError &error);

// Looks the transaction up in the server's monitoring tables on the
// connection named databaseName. Never throws: a failed look-up gives a holder
// that was not found.
LockHolder FindLockHolder(const QString &databaseName, std::int64_t transaction);
