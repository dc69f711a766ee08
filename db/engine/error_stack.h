#pragma once

// The error entries of the engine's last failed call. Only the engine's own
// sources include this header.

#include "db/engine/engine.h"

namespace engine::errors {

// Forgets the entries of the previous call.
void clear();
void add(Status status, std::int32_t nativeCode, const QByteArray &text);
const QList<ErrorEntry> &entries();

void clearWarnings();
void addWarning(std::int32_t nativeCode, const QByteArray &text);
const QList<ErrorEntry> &warnings();

} // namespace engine::errors
