#pragma once

#include "db/engine/status.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <exception>
#include <vector>

// Failure of the database layer itself: a check of a session, connection or
// query. Message is the readable text.
class EDatabaseError : public std::exception {
public:
    explicit EDatabaseError(const QString &message);

    QString Message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

protected:
    void setMessage(const QString &message);

private:
    QString m_message;
    QByteArray m_utf8;
};

// One entry of an engine error: an engine status, the server's own error
// number (0 when the entry has none) and the entry's text. An entry of the
// server's says in its status what kind of refusal it reports, e.g.
// engine::status::LockConflict.
class TDBError {
public:
    TDBError(std::uint16_t errorCode, std::int32_t nativeError, const QString &message,
             std::int64_t otherTransaction = 0);

    std::uint16_t ErrorCode() const { return m_errorCode; }
    std::uint8_t Category() const { return std::uint8_t(m_errorCode >> 8); }
    std::uint8_t SubCode() const { return std::uint8_t(m_errorCode & 0xFF); }
    std::int32_t NativeError() const { return m_nativeError; }
    QString Message() const { return m_message; }
    // A lock conflict's entry: the transaction that holds the row, 0 when
    // the server named none.
    std::int64_t OtherTransaction() const { return m_otherTransaction; }

private:
    std::uint16_t m_errorCode;
    std::int32_t m_nativeError;
    QString m_message;
    std::int64_t m_otherTransaction;
};

// A failed engine call. Entry 0 is the engine status with native code 0 and the
// engine's text for it; one entry follows for each error the server reported,
// with the server's number and its own text. Never without entries.
class EDBEngineError : public EDatabaseError {
public:
    // Builds the error from the status of the failed call and the engine's
    // error entries of that call.
    explicit EDBEngineError(engine::Status status);

    int ErrorCount() const { return int(m_errors.size()); }
    const TDBError &Errors(int index) const;
    // True when an entry after the first is of that kind.
    bool HasEntry(engine::Status kind) const;

private:
    std::vector<TDBError> m_errors;
};

// A statement opened for rows delivered no cursor.
class ENoResultSet : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// Raises EDBEngineError for a nonzero status (only the low 16 bits count).
void Check(unsigned status);

// Raises EDatabaseError with message, prefixed with "name: " when the component
// has a name.
[[noreturn]] void DatabaseError(const QString &message, const QString &componentName = {});

// The message of a failed engine start, e.g. for status 0x2108.
QString engineInitFailedMessage(engine::Status status);
