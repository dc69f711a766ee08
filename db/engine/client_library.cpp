/*
 * Holds one dlopen handle for the Firebird client library and resolves its functions by name on
 * demand. load opens the library once, and resolve looks up one symbol in it. unload forgets every
 * resolved entry before closing the library, so no pointer into the closed library survives. Each
 * name in VELMORA_FB_ENTRIES gets a global Entry here, named and typed after the declared
 * function.
 */
#include "db/engine/client_library.h"

#include "db/engine/error_stack.h"

#include <QFileInfo>
#include <dlfcn.h>

namespace engine::client {

// Each Entry starts with its function's name as text and a null pointer.
#define VELMORA_FB_DEFINE(name) Entry<decltype(::name)> name{#name};
VELMORA_FB_ENTRIES(VELMORA_FB_DEFINE)
#undef VELMORA_FB_DEFINE

namespace {
void *handle = nullptr;
QByteArray currentName;
QByteArray lastLoadError;
} // namespace

Status load(const QByteArray &name)
{
    // A second load answers Ok even for another name; the library first loaded stays.
    if (handle)
        return status::Ok;
    lastLoadError.clear();
    // Clears any pending message so the one read after a failure belongs to this dlopen.
    dlerror();
    // RTLD_NOW binds every symbol at load, so unresolved symbols fail here rather than at first
    // call.
    void *h = dlopen(name.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char *message = dlerror();
        lastLoadError = message ? QByteArray(message) : QByteArray("unknown error");
        bool missing;
        // A name with '/' is a path and is checked on disk; a bare name goes through the loader's
        // search, so only its message can tell missing from broken.
        if (name.contains('/'))
            missing = !QFileInfo::exists(QString::fromLocal8Bit(name));
        else
            missing = lastLoadError.contains("No such file");
        const Status s = missing ? status::LibraryNotFound : status::LibraryLoadFailed;
        // The name as the loader was given it, then the loader's own reason.
        errors::add(s, 0, "Client library: " + name);
        errors::add(s, 0, lastLoadError);
        return s;
    }
    handle = h;
    currentName = name;
    return status::Ok;
}

void unload()
{
    if (!handle)
        return;
    // Entries are cleared before dlclose, so need() resolves them again after the next load.
    forgetEntries();
    dlclose(handle);
    handle = nullptr;
    currentName.clear();
}

bool loaded()
{
    return handle != nullptr;
}

QByteArray loadError()
{
    return lastLoadError;
}

QByteArray libraryName()
{
    return currentName;
}

Status resolve(const char *name, void **slot, bool duringInit)
{
    const Status missing = duringInit ? status::InitEntryMissing : status::EntryMissing;
    if (!handle) {
        errors::add(missing, 0, QByteArray("No client library loaded for ") + name);
        return missing;
    }
    dlerror();
    void *address = dlsym(handle, name);
    if (!address) {
        // The entries carry EntryMissing: InitEntryMissing ends an error's list.
        if (duringInit) {
            // During initialisation the library's name and the loader's message come before the
            // line naming the entry.
            errors::add(status::EntryMissing, 0, "Client library: " + currentName);
            const char *message = dlerror();
            if (message)
                errors::add(status::EntryMissing, 0, message);
        }
        errors::add(status::EntryMissing, 0,
                    QByteArray("Entry ") + name + " not found in " + currentName);
        return missing;
    }
    *slot = address;
    return status::Ok;
}

void forgetEntries()
{
#define VELMORA_FB_FORGET(name) name.function = nullptr;
    VELMORA_FB_ENTRIES(VELMORA_FB_FORGET)
#undef VELMORA_FB_FORGET
}

} // namespace engine::client
