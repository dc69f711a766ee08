/*
 * Holds the engine's aliases: a session's own ones in session->aliases and the persistent ones in
 * the configuration that config::read returns, with session->scopes choosing which of them lookups
 * and listings see. Each entry point first builds an Entry for the session and returns its failure
 * status when that fails. Failures push a message with errors::add and return the matching status.
 * addAlias looks for a duplicate in every scope whatever the session's setting, while deleteAlias
 * removes session aliases only. A persistent alias comes back as a SessionAlias with no
 * configuredAs.
 */
#include "db/engine/engine_internal.h"
#include "db/engine/error_stack.h"

namespace engine {

// ---------------------------------------------------------------- aliases

std::optional<SessionAlias> findAlias(const SessionObject *session, const QByteArray &name)
{
    // Session aliases are searched before persistent ones, so a session alias hides a persistent
    // one of the same name, compared case-insensitively.
    if (session->scopes & ScopeSession) {
        for (const SessionAlias &a : session->aliases) {
            if (qstricmp(a.name.constData(), name.constData()) == 0)
                return a;
        }
    }
    if (session->scopes & ScopePersistent) {
        // The configuration is read again through config::read on each lookup that includes the
        // persistent scope.
        const config::Configuration c = config::read();
        if (const config::Alias *a = c.find(name))
            return SessionAlias{a->name, a->driver, a->params, {}};
    }
    return std::nullopt;
}

Status unknownAlias(const QByteArray &name)
{
    const ConfigurationProblem problem = configurationProblem();
    // When the configuration itself has a problem, that problem is reported in place of the
    // missing alias.
    if (problem.kind != ConfigurationProblem::Kind::None) {
        errors::add(status::BadConfiguration, 0, config::describe(problem));
        return status::BadConfiguration;
    }
    errors::add(status::UnknownAlias, 0, "Alias: " + name);
    return status::UnknownAlias;
}

bool knownDriver(const QByteArray &driver)
{
    // An empty driver counts as FIREBIRD, as aliasDescription reports it.
    return driver.isEmpty() || qstricmp(driver.constData(), "FIREBIRD") == 0;
}

Status aliasDescription(SessionHandle session, const QByteArray &alias, AliasDescription *out)
{
    const Entry entry(session);
    if (!entry)
        return entry.failure();
    const auto found = findAlias(session, alias);
    if (!found)
        return unknownAlias(alias);
    out->name = found->name;
    // The driver type is upper-cased, and an empty one reported as "FIREBIRD".
    out->driverType = found->driver.isEmpty() ? QByteArray("FIREBIRD") : found->driver.toUpper();
    return status::Ok;
}

Status aliasOpenParams(SessionHandle session, const QByteArray &alias, ParamList *out)
{
    const Entry entry(session);
    if (!entry)
        return entry.failure();
    const auto found = findAlias(session, alias);
    if (!found)
        return unknownAlias(alias);
    *out = found->params;
    return status::Ok;
}

Status aliasNames(SessionHandle session, QList<QByteArray> *out)
{
    const Entry entry(session);
    if (!entry)
        return entry.failure();
    out->clear();
    // Persistent names come first, then session names; a name in both scopes is listed twice.
    if (session->scopes & ScopePersistent) {
        for (const config::Alias &a : config::read().aliases)
            out->append(a.name);
    }
    if (session->scopes & ScopeSession) {
        for (const SessionAlias &a : std::as_const(session->aliases))
            out->append(a.name);
    }
    return status::Ok;
}

Status addAlias(SessionHandle session, const QByteArray &name, const QByteArray &driverType,
                const ParamList &params, const QByteArray &configuredAs)
{
    const Entry entry(session);
    if (!entry)
        return entry.failure();
    if (name.isEmpty()) {
        errors::add(status::InvalidParameter, 0, "An alias needs a name.");
        return status::InvalidParameter;
    }
    const unsigned saved = session->scopes;
    // Widened only for the duplicate check and restored at once: a persistent alias "main" makes
    // addAlias("MAIN") fail with DuplicateAlias even when the session sees only its own aliases.
    session->scopes = ScopeAll;
    const bool exists = findAlias(session, name).has_value();
    session->scopes = saved;
    if (exists) {
        errors::add(status::DuplicateAlias, 0, "Alias: " + name);
        return status::DuplicateAlias;
    }
    // Checked after duplicates, so a duplicate name reports DuplicateAlias first.
    if (!knownDriver(driverType)) {
        errors::add(status::UnknownDriver, 0, "Driver: " + driverType);
        return status::UnknownDriver;
    }
    // configuredAs keeps the name of the alias the new one was derived from.
    session->aliases.append(SessionAlias{name, driverType, params, configuredAs});
    return status::Ok;
}

Status deleteAlias(SessionHandle session, const QByteArray &name)
{
    const Entry entry(session);
    if (!entry)
        return entry.failure();
    // Only the first case-insensitive match among session aliases is removed; a name that exists
    // only in the configuration ends in UnknownAlias or BadConfiguration.
    for (qsizetype i = 0; i < session->aliases.size(); ++i) {
        if (qstricmp(session->aliases[i].name.constData(), name.constData()) == 0) {
            session->aliases.removeAt(i);
            return status::Ok;
        }
    }
    return unknownAlias(name);
}

} // namespace engine
