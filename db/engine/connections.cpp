/*
 * Opens and closes database connections for an alias and answers a few per-database properties.
 * openDatabase checks the engine and session, finds the alias and checks its driver and share
 * mode. It reads SERVER NAME, USER NAME, LANGDRIVER, SQL DIALECT and ROLE NAME from the alias,
 * builds a connection parameter block and attaches. The new DatabaseObject goes into both the
 * session's set and the engine's set. The other entry points answer entry.failure() whenever the
 * Entry built from their handle tests false.
 */
#include "db/engine/engine_internal.h"
#include "db/engine/error_stack.h"
#include "db/engine/utf8_ctype.h"
#include "platform/cp1250.h"
#include "platform/filenames.h"

#include <QDir>

namespace engine {

namespace {

// A file is taken from the configuration file's folder when relative;
// host[/port]:path goes to a server as it stands. The alias holds code page
// 1250; the name goes out in UTF-8, the file system's encoding, and the
// connection says so (isc_dpb_utf8_filename).
QByteArray connectionString(const QByteArray &serverName)
{
    const QString name = fromCp1250(serverName);
    // Any colon, or an absolute path, passes unchanged apart from the encoding; "a.fdb" with the
    // folder "/srv/db/" becomes "/srv/db/a.fdb".
    if (name.contains(u':') || QDir::isAbsolutePath(name))
        return name.toUtf8();
    config::Configuration c = config::read();
    const QString base = c.folder.isEmpty() ? QDir::currentPath() + u'/' : c.folder;
    // The folder's own bytes, as the file system names it.
    return FileNameBytes(QDir::cleanPath(base + name));
}

bool appendDpb(QByteArray &dpb, char item, const QByteArray &value)
{
    // One length byte cannot describe more than 255 bytes, so the value is refused rather than
    // cut, and the caller reports it.
    if (value.size() > 255)
        return false;
    dpb += item;
    dpb += char(value.size());
    dpb += value;
    return true;
}

} // namespace

Status openDatabase(SessionHandle session, const QByteArray &name, const QByteArray &driverType,
                    OpenMode openMode, ShareMode shareMode, const QByteArray &password,
                    DatabaseHandle *database)
{
    const Entry entry;
    *database = nullptr;
    // The engine must be initialised before any session or alias is looked at.
    if (state().initCount == 0)
        return notInitialized();
    if (!validSession(session))
        return invalid("session");
    const auto alias = findAlias(session, name);
    if (!alias)
        return unknownAlias(name);
    // An explicit driverType overrides the alias's DRIVER line.
    const QByteArray driver = driverType.isEmpty() ? alias->driver : driverType;
    if (!knownDriver(driver)) {
        errors::add(status::UnknownDriver, 0, "Driver: " + driver);
        return status::UnknownDriver;
    }
    if (shareMode == ShareMode::Exclusive) {
        errors::add(status::NotSupported, 0, "Exclusive connections are not supported.");
        return status::NotSupported;
    }
    const QByteArray *server = config::findParam(alias->params, "SERVER NAME");
    if (!server || server->trimmed().isEmpty()) {
        errors::add(status::NoServerName, 0,
                    "Alias: " + (alias->configuredAs.isEmpty() ? name : alias->configuredAs));
        return status::NoServerName;
    }
    const QByteArray *user = config::findParam(alias->params, "USER NAME");
    const QByteArray *charset = config::findParam(alias->params, "LANGDRIVER");
    const QByteArray *dialectText = config::findParam(alias->params, "SQL DIALECT");
    const QByteArray *role = config::findParam(alias->params, "ROLE NAME");
    // Dialect 3 holds when the line is missing or blank; "2" is taken, while "4" or "x" answers
    // InvalidParameter.
    int dialect = 3;
    if (dialectText && !dialectText->trimmed().isEmpty()) {
        bool ok = false;
        dialect = dialectText->trimmed().toInt(&ok);
        if (!ok || dialect < 1 || dialect > 3) {
            errors::add(status::InvalidParameter, 0, "SQL DIALECT: " + *dialectText);
            return status::InvalidParameter;
        }
    }
    // The character set is trimmed and upper-cased, so " win1250 " becomes "WIN1250"; when none is
    // given, "NONE" is used.
    const QByteArray characterSet =
        charset && !charset->trimmed().isEmpty() ? charset->trimmed().toUpper() : "NONE";

    // With isc_dpb_utf8_filename every text of the parameter block is UTF-8.
    const auto utf8 = [](const QByteArray &cp1250) { return fromCp1250(cp1250).toUtf8(); };
    QByteArray dpb(1, char(isc_dpb_version1));
    // The item carries no value; its presence alone tells the server that the texts are UTF-8.
    bool fits = appendDpb(dpb, isc_dpb_utf8_filename, QByteArray());
    if (user && !user->isEmpty())
        fits = fits && appendDpb(dpb, isc_dpb_user_name, utf8(*user));
    if (!password.isEmpty())
        fits = fits && appendDpb(dpb, isc_dpb_password, utf8(password));
    fits = fits && appendDpb(dpb, isc_dpb_lc_ctype, characterSet);
    if (role && !role->isEmpty())
        fits = fits && appendDpb(dpb, isc_dpb_sql_role_name, utf8(*role));
    const std::int32_t dialect32 = dialect;
    // The dialect goes out as four bytes in this machine's own byte order.
    fits = fits && appendDpb(dpb, isc_dpb_sql_dialect,
                             QByteArray(reinterpret_cast<const char *>(&dialect32), 4));
    // The whole block must fit the signed short length passed to the attach call.
    if (!fits || dpb.size() > 32767) {
        errors::add(status::InvalidParameter, 0, "A connection parameter is too long.");
        return status::InvalidParameter;
    }

    NEED(isc_attach_database);
    const QByteArray target = connectionString(server->trimmed());
    ISC_STATUS_ARRAY sv;
    isc_db_handle db = 0;
    ISC_STATUS attached;
    {
        const Utf8CharacterType utf8Names;
        attached = client::isc_attach_database.function(
            sv, 0, target.constData(), &db, static_cast<short>(dpb.size()), dpb.constData());
    }
    // No DatabaseObject is created when the attach fails.
    if (attached)
        return firebirdFailure(sv, Call::Attach);

    auto *object = new DatabaseObject;
    object->session = session;
    object->db = db;
    object->charset = characterSet;
    // An empty driver is recorded as "FIREBIRD", and any other is upper-cased.
    object->driverType = driver.isEmpty() ? QByteArray("FIREBIRD") : driver.toUpper();
    object->dialect = static_cast<unsigned short>(dialect);
    object->readOnly = openMode == OpenMode::ReadOnly;
    session->databases.insert(object);
    state().databases.insert(object);
    *database = object;
    return status::Ok;
}

Status closeDatabase(DatabaseHandle database)
{
    const Entry entry(database);
    if (!entry)
        return entry.failure();
    // The Entry check comes first; dropDatabase does the closing and gives the result.
    return dropDatabase(database);
}

Status languageDriver(DatabaseHandle database, QByteArray *charset)
{
    const Entry entry(database);
    if (!entry)
        return entry.failure();
    *charset = database->charset;
    return status::Ok;
}

Status getProperty(DatabaseHandle database, std::uint32_t property, QByteArray *value)
{
    const Entry entry(database);
    if (!entry)
        return entry.failure();
    if (property != prop::DatabaseDriverType) {
        return unknownProperty();
    }
    *value = database->driverType;
    return status::Ok;
}

Status setProperty(DatabaseHandle database, std::uint32_t property, bool value)
{
    const Entry entry(database);
    if (!entry)
        return entry.failure();
    switch (property) {
    case prop::DatabaseAutoCommit:
        // Auto-commit can only be switched on; asking to switch it off answers NotSupported.
        if (value)
            return status::Ok;
        errors::add(status::NotSupported, 0, "Every execution commits on its own.");
        return status::NotSupported;
    case prop::DatabaseTrimFixedText:
        database->trimFixedText = value;
        return status::Ok;
    // Either value is accepted, and nothing is stored.
    case prop::DatabaseKeepWarnings:
        return status::Ok;
    }
    // Any other property id answers through unknownProperty.
    return unknownProperty();
}

} // namespace engine
