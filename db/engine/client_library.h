#pragma once

// The Firebird client library, loaded with dlopen and resolved entry by entry on
// first use. Only the engine's own sources include this header.

#include "db/engine/status.h"

#include <QByteArray>
#include <ibase.h>

namespace engine::client {

// Loads the library (a name for the loader's search or a path). Answers
// LibraryNotFound when no such file exists and LibraryLoadFailed for any other
// failure; the loader's message is in loadError().
Status load(const QByteArray &libraryName);
// Releases the library; every entry must be resolved anew afterwards.
void unload();
bool loaded();
QByteArray loadError();
QByteArray libraryName();

// One entry of the library, resolved on first use. A missing entry answers
// EntryMissing, or InitEntryMissing when asked for during initialisation.
template <typename F> struct Entry {
    const char *name;
    F *function = nullptr;
};

Status resolve(const char *name, void **slot, bool duringInit);

template <typename F> Status need(Entry<F> &entry, bool duringInit = false)
{
    if (entry.function)
        return status::Ok;
    void *slot = nullptr;
    const Status s = resolve(entry.name, &slot, duringInit);
    entry.function = reinterpret_cast<F *>(slot);
    return s;
}

// Forgets every resolved entry (after unload).
void forgetEntries();

#define VELMORA_FB_ENTRIES(X)                                                                      \
    X(isc_attach_database)                                                                         \
    X(isc_detach_database)                                                                         \
    X(isc_start_transaction)                                                                       \
    X(isc_commit_transaction)                                                                      \
    X(isc_commit_retaining)                                                                        \
    X(isc_rollback_transaction)                                                                    \
    X(isc_rollback_retaining)                                                                      \
    X(isc_dsql_allocate_statement)                                                                 \
    X(isc_dsql_free_statement)                                                                     \
    X(isc_dsql_prepare)                                                                            \
    X(isc_dsql_describe)                                                                           \
    X(isc_dsql_describe_bind)                                                                      \
    X(isc_dsql_execute)                                                                            \
    X(isc_dsql_execute2)                                                                           \
    X(isc_dsql_execute_immediate)                                                                  \
    X(isc_dsql_exec_immed2)                                                                        \
    X(isc_dsql_fetch)                                                                              \
    X(isc_dsql_sql_info)                                                                           \
    X(isc_open_blob2)                                                                              \
    X(isc_create_blob2)                                                                            \
    X(isc_get_segment)                                                                             \
    X(isc_put_segment)                                                                             \
    X(isc_close_blob)                                                                              \
    X(isc_vax_integer)                                                                             \
    X(isc_sqlcode)                                                                                 \
    X(fb_interpret)                                                                                \
    X(isc_service_attach)                                                                          \
    X(isc_service_detach)                                                                          \
    X(isc_service_start)                                                                           \
    X(isc_service_query)                                                                           \
    X(fb_shutdown)

#define VELMORA_FB_DECLARE(name) extern Entry<decltype(::name)> name;
VELMORA_FB_ENTRIES(VELMORA_FB_DECLARE)
#undef VELMORA_FB_DECLARE

} // namespace engine::client
