#pragma once

#include <cstdint>

namespace engine {

// Every engine operation returns a 16-bit status: the high byte is the error
// category, the low byte the code within it, 0 means success.
using Status = std::uint16_t;

namespace status {
constexpr Status Ok = 0x0000;

// Loading the client library.
constexpr Status LibraryNotFound = 0x2108;
constexpr Status LibraryLoadFailed = 0x2109;

// Moving through a result.
constexpr Status BeginningOfData = 0x2201;
constexpr Status EndOfData = 0x2202;

// Resources.
constexpr Status NoMemory = 0x2501;

// Requests the engine cannot carry out.
constexpr Status InvalidHandle = 0x2601;
constexpr Status InvalidParameter = 0x2602;
constexpr Status NotSupported = 0x2603;
constexpr Status NotPrepared = 0x2604;
constexpr Status ParameterMismatch = 0x2605;
constexpr Status TextConversion = 0x2606;
constexpr Status EntryMissing = 0x274F;

// Configuration and initialisation.
constexpr Status InitEntryMissing = 0x2A06;
constexpr Status AlreadyInitialized = 0x2A07;
constexpr Status UnknownAlias = 0x2C01;
constexpr Status DuplicateAlias = 0x2C02;
constexpr Status UnknownDriver = 0x2C03;
constexpr Status NoServerName = 0x2C04;
constexpr Status BadConfiguration = 0x2C05;

// An exception raised by the server's own procedure code: the message says
// everything, so generic texts stay out of it.
constexpr Status ServerException = 0x2EC4;
constexpr Status NotInitialized = 0x2F01;

// The database server refused a request.
constexpr Status ServerError = 0x3301;
constexpr Status LoginFailed = 0x3302;
constexpr Status ServerUnavailable = 0x3303;
// The connection to the server went away (network failure, server stopped,
// connection ended by an administrator) before the call's work was committed:
// that work did not take effect.
constexpr Status ConnectionLost = 0x3310;
// It went away while the work was being committed: whether it took effect is
// not known.
constexpr Status ConnectionLostInCommit = 0x3311;
// What the server's own entries of a refused request say, where it matters
// to the caller. The call itself answers ServerError, as for any refusal.
// The row the statement needs is held by another transaction: a lock
// conflict, an update conflict, a deadlock or a lock time-out.
constexpr Status LockConflict = 0x3312;
// A primary or unique key met a value that is there already.
constexpr Status KeyViolation = 0x3313;
} // namespace status

} // namespace engine
