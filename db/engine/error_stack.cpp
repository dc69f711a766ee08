/*
 * Keeps the error entries of the engine's most recent failing call in one process-wide list, and
 * turns each status into its English text. Entry points clear the list as they start, the engine's
 * failures append to it, and errorEntry reads it by position afterwards. The list has no lock of
 * its own: every use relies on the engine's lock being held.
 */
#include "db/engine/error_stack.h"

namespace engine::errors {

namespace {
// Never destroyed: sessions are still stopped while the process exits. The
// engine's lock serialises every use.
QList<ErrorEntry> &errorList()
{
    // Allocated once on first use and never deleted, so the list still exists while static objects
    // are destroyed at exit.
    static auto *list = new QList<ErrorEntry>;
    return *list;
}

} // namespace

void clear()
{
    errorList().clear();
}

void add(Status status, std::int32_t nativeCode, const QByteArray &text,
         std::int64_t otherTransaction)
{
    // Texts are cut to their first 128 bytes, so a long server message is stored shortened; the
    // other overload appends a kept entry unchanged.
    errorList().append(ErrorEntry{status, nativeCode, text.left(128), otherTransaction});
}

void add(const ErrorEntry &entry)
{
    errorList().append(entry);
}

const QList<ErrorEntry> &entries()
{
    return errorList();
}

} // namespace engine::errors

namespace engine {

Status errorEntry(int index, ErrorEntry *entry)
{
    // Only a null output pointer is an error here.
    if (!entry)
        return status::InvalidParameter;
    const QList<ErrorEntry> &list = errors::entries();
    // Positions count from 1: with two entries, index 1 gives the oldest and 2 the newest. An
    // index outside 1..size is not a failure: the entry is reset to its default and Ok is
    // returned.
    if (index < 1 || index > list.size()) {
        *entry = ErrorEntry{};
        return status::Ok;
    }
    *entry = list.at(index - 1);
    return status::Ok;
}

QByteArray statusText(Status s)
{
    // Maps each status the engine defines to a fixed English sentence.
    switch (s) {
    case status::Ok:
        return "Successful completion.";
    case status::LibraryNotFound:
        return "The database client library was not found.";
    case status::LibraryLoadFailed:
        return "The database client library could not be loaded.";
    case status::BeginningOfData:
        return "At beginning of table.";
    case status::EndOfData:
        return "At end of table.";
    case status::NoMemory:
        return "Insufficient memory for this operation.";
    case status::InvalidHandle:
        return "Invalid handle to the function.";
    case status::InvalidParameter:
        return "Invalid parameter.";
    case status::NotSupported:
        return "Capability not supported.";
    case status::NotPrepared:
        return "The statement has not been prepared.";
    case status::ParameterMismatch:
        return "The statement's parameters do not match the values given.";
    case status::TextConversion:
        return "Text cannot be converted to the connection's character set.";
    case status::EntryMissing:
        return "An entry of the database client library is missing.";
    case status::InitEntryMissing:
        return "The database client library lacks an entry needed to start.";
    case status::AlreadyInitialized:
        return "The database engine is already initialised.";
    case status::UnknownAlias:
        return "Unknown database alias.";
    case status::DuplicateAlias:
        return "The alias already exists.";
    case status::UnknownDriver:
        return "Unknown database driver.";
    case status::NoServerName:
        return "The alias names no database (SERVER NAME).";
    case status::BadConfiguration:
        return "The alias configuration file cannot be used.";
    case status::ServerException:
        return "The database server raised an exception.";
    case status::NotInitialized:
        return "The database engine is not initialised.";
    case status::ServerError:
        return "The database server reported an error.";
    case status::LoginFailed:
        return "Login to the database server failed.";
    case status::ServerUnavailable:
        return "The database server cannot be reached.";
    case status::ConnectionLost:
        return "The connection to the database server was lost.";
    case status::ConnectionLostInCommit:
        return "The connection to the database server was lost while committing.";
    case status::LockConflict:
        return "The row is locked by another transaction.";
    case status::KeyViolation:
        return "The key value is there already.";
    }
    // A value the switch does not name gets an empty text.
    return QByteArray();
}

} // namespace engine
