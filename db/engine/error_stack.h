#pragma once

// The error entries of the engine's last failed call. Only the engine's own
// sources include this header.

#include "db/engine/engine.h"

namespace engine::errors {

// Forgets the entries of the previous call.
void clear();
void add(Status status, std::int32_t nativeCode, const QByteArray &text,
         std::int64_t otherTransaction = 0);
// Gives back an entry kept from an earlier call.
void add(const ErrorEntry &entry);
const QList<ErrorEntry> &entries();

} // namespace engine::errors
