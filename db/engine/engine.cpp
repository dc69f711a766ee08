#include "db/engine/engine_internal.h"
#include "db/engine/error_stack.h"
#include "platform/filenames.h"

#include <QDir>
#include <QFile>

// Start and stop, and sessions. The other calls live by concern: aliases.cpp,
// connections.cpp (with their properties), transactions.cpp (ending them, lock
// timeout), statements.cpp, params_binding.cpp, cursors.cpp and values.cpp
// (day numbers); the objects behind the handles in engine_state.*, the
// client library's status vectors in firebird_status.cpp.
namespace engine {

// ---------------------------------------------------------------- start and stop

Status initialize(const Environment *environment)
{
    const Entry entry;
    State &s = state();
    if (s.initCount > 0) {
        ++s.initCount;
        return status::AlreadyInitialized;
    }
    const config::Configuration c = config::read();
    QByteArray library = c.clientLibrary;
    if (library.contains('/') && !QDir::isAbsolutePath(QFile::decodeName(library)) &&
        !c.folder.isEmpty())
        library = FileNameBytes(QDir::cleanPath(c.folder + QFile::decodeName(library)));
    Status st = client::load(library);
    if (st != status::Ok)
        return st;
    // The entries every connection needs; a library without them is not ours.
    st = client::need(client::isc_attach_database, true);
    if (st == status::Ok)
        st = client::need(client::fb_interpret, true);
    if (st != status::Ok) {
        client::unload();
        return st;
    }
    if (!s.atExitRegistered) {
        // Registered after the library's own clean-up, so it runs before it.
        std::atexit(shutdownAtExit);
        s.atExitRegistered = true;
    }
    s.language = environment ? QByteArray(environment->language) : QByteArray("0009");
    auto *session = new SessionObject;
    session->name = "Default";
    s.sessions.insert(session);
    s.current = session;
    s.initCount = 1;
    return status::Ok;
}

Status exitEngine()
{
    const Entry entry;
    State &s = state();
    if (s.initCount == 0)
        return notInitialized();
    if (--s.initCount == 0)
        shutdownAll(true);
    return status::Ok;
}

bool isInitialized()
{
    Lock lock(state().mutex);
    return state().initCount > 0;
}

Status currentSession(SessionHandle *session)
{
    const Entry entry;
    if (state().initCount == 0 || !state().current)
        return notInitialized();
    *session = state().current;
    return status::Ok;
}

Status startSession(const QByteArray &name, SessionHandle *session)
{
    const Entry entry;
    if (state().initCount == 0)
        return notInitialized();
    auto *object = new SessionObject;
    object->name = name;
    state().sessions.insert(object);
    *session = object;
    return status::Ok;
}

Status closeSession(SessionHandle session)
{
    const Entry entry(session);
    if (!entry)
        return entry.failure();
    dropSession(session);
    return status::Ok;
}

Status setAliasScope(SessionHandle session, unsigned scopes)
{
    const Entry entry(session);
    if (!entry)
        return entry.failure();
    session->scopes = scopes & ScopeAll;
    return status::Ok;
}

Status aliasScope(SessionHandle session, unsigned *scopes)
{
    const Entry entry(session);
    if (!entry)
        return entry.failure();
    *scopes = session->scopes;
    return status::Ok;
}

// ---------------------------------------------------------------- helpers

HandleCounts openHandles()
{
    Lock lock(state().mutex);
    const State &s = state();
    return HandleCounts{int(s.sessions.size()), int(s.databases.size()), int(s.statements.size()),
                        int(s.cursors.size())};
}

} // namespace engine
