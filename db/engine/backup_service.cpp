/*
 * Runs the server's own backup through the Firebird services interface. startBackup turns the
 * alias's SERVER NAME into a service manager and a database, attaches with the user and password,
 * and starts a verbose backup. It hands the caller an owned ServiceObject. The caller then calls
 * readServiceLine again and again: each call waits up to a second for one output line, keeps lines
 * that look like errors, and when no line comes asks whether the service still runs. Once the
 * service has stopped, the kept lines decide the result, and closeService must come last to detach
 * and free the handle.
 */
#include "db/engine/backup_service.h"

#include "db/engine/client_library.h"
#include "db/engine/configuration.h"
#include "db/engine/error_stack.h"
#include "platform/filenames.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstring>
#include <memory>

namespace engine {

// State behind a ServiceHandle; once finished is set, readServiceLine answers Ok with *finished
// true and queries nothing more.
struct ServiceObject {
    // Zero means no attachment; closeService calls detach only for a nonzero handle.
    isc_svc_handle handle = 0;
    bool finished = false;
    // Lines that tell of a failure; the server may end such a service
    // without an error status of its own.
    QList<QByteArray> errorLines;
};

namespace {

// Every entry of a failed services call, with the first code kept.
Status serviceFailure(const ISC_STATUS *sv)
{
    char buffer[1024];
    const ISC_STATUS *p = sv;
    bool any = false;
    // fb_interpret advances p past one entry per call; the loop ends at the end marker, at the
    // first warning, or when interpretation yields nothing or p does not move, which keeps a stuck
    // vector from looping forever.
    while (*p != isc_arg_end && *p != isc_arg_warning) {
        // Only an entry tagged isc_arg_gds carries a code in its next slot; any other entry is
        // recorded with code 0.
        const ISC_STATUS code = *p == isc_arg_gds ? p[1] : 0;
        const ISC_STATUS *before = p;
        if (client::fb_interpret.function(buffer, sizeof buffer, &p) <= 0 || p == before)
            break;
        errors::add(status::ServerError, std::int32_t(code),
                    QByteArray(buffer, int(std::strlen(buffer))));
        any = true;
    }
    // Always answers ServerError, so a failure with no readable entry still gets one explaining
    // line.
    if (!any)
        errors::add(status::ServerError, 0, "The service manager gave no reason.");
    return status::ServerError;
}

Status needServiceEntries()
{
    // Resolves the five entries in turn and answers the first failure, so a call that needs them
    // is never made through an unresolved pointer.
    for (const Status s :
         {client::need(client::isc_service_attach), client::need(client::isc_service_start),
          client::need(client::isc_service_query), client::need(client::isc_service_detach),
          client::need(client::fb_interpret)}) {
        if (s != status::Ok)
            return s;
    }
    return status::Ok;
}

// A cluster with a one-byte length, as the attachment's block takes it.
void appendShort(QByteArray &block, char item, const QByteArray &value)
{
    block += item;
    // The length byte and the data agree even for long values: a 300-byte value is written as
    // length 255 followed by its first 255 bytes.
    block += char(std::min<qsizetype>(value.size(), 255));
    block += value.left(255);
}

// A cluster with a two-byte length, as the action's block takes it.
void appendLong(QByteArray &block, char item, const QByteArray &value)
{
    const auto length = std::uint16_t(std::min<qsizetype>(value.size(), 65535));
    block += item;
    // Low byte first: a 300-byte value (0x012C) gives the bytes 0x2C then 0x01.
    block += char(length & 0xff);
    block += char(length >> 8);
    block += value.left(length);
}

bool isErrorLine(const QByteArray &line)
{
    // Matches "ERROR:" anywhere in the line, or a line that begins with "gbak: ERROR".
    return line.contains("ERROR:") || line.startsWith("gbak: ERROR");
}

} // namespace

ServiceTarget serviceTarget(const QByteArray &serverName, const QString &configFolder)
{
    const QByteArray name = serverName.trimmed();
    const qsizetype colon = name.indexOf(':');
    // "C:..." alone is a drive, not a host.
    if (colon > 1)
        return {name.left(colon) + ":service_mgr", name.mid(colon + 1)};
    const QString path = QFile::decodeName(name);
    if (QDir::isAbsolutePath(path))
        return {"service_mgr", name};
    // Relative names: "a.fdb" with configFolder "/etc/app/" gives "/etc/app/a.fdb"; with no folder
    // the current directory is the base.
    const QString base = configFolder.isEmpty() ? QDir::currentPath() + u'/' : configFolder;
    return {"service_mgr", FileNameBytes(QDir::cleanPath(base + path))};
}

Status startBackup(SessionHandle session, const QByteArray &alias, const QByteArray &user,
                   const QByteArray &password, const QByteArray &backupFile, ServiceHandle *service)
{
    *service = nullptr;
    ParamList params;
    // Order of checks: alias first, then the library entries, then SERVER NAME, so an unknown
    // alias is reported before any library problem.
    const Status found = aliasOpenParams(session, alias, &params);
    if (found != status::Ok)
        return found;
    const Status loaded = needServiceEntries();
    if (loaded != status::Ok)
        return loaded;
    const QByteArray *server = config::findParam(params, "SERVER NAME");
    if (!server || server->trimmed().isEmpty()) {
        errors::add(status::NoServerName, 0, "Alias: " + alias);
        return status::NoServerName;
    }
    const ServiceTarget target = serviceTarget(*server, config::read().folder);

    QByteArray attachBlock;
    attachBlock += char(isc_spb_version);
    attachBlock += char(isc_spb_current_version);
    const QByteArray *aliasUser = config::findParam(params, "USER NAME");
    // An explicit user wins over the alias's USER NAME; when both are empty, no user cluster is
    // sent.
    const QByteArray userName = !user.isEmpty() ? user : aliasUser ? *aliasUser : QByteArray();
    if (!userName.isEmpty())
        appendShort(attachBlock, isc_spb_user_name, userName);
    if (!password.isEmpty())
        appendShort(attachBlock, isc_spb_password, password);

    // The unique_ptr frees the object on every early return; only success releases it to the
    // caller.
    auto object = std::make_unique<ServiceObject>();
    ISC_STATUS_ARRAY sv;
    if (client::isc_service_attach.function(sv, static_cast<unsigned short>(target.service.size()),
                                            target.service.constData(), &object->handle,
                                            static_cast<unsigned short>(attachBlock.size()),
                                            attachBlock.constData()))
        return serviceFailure(sv);

    QByteArray action(1, char(isc_action_svc_backup));
    appendLong(action, isc_spb_dbname, target.database);
    appendLong(action, isc_spb_bkp_file, backupFile);
    // The verbose flag makes the service produce the output lines that readServiceLine reads.
    action += char(isc_spb_verbose);
    if (client::isc_service_start.function(sv, &object->handle, nullptr,
                                           static_cast<unsigned short>(action.size()),
                                           action.constData())) {
        const Status s = serviceFailure(sv);
        // The failure is recorded before detaching, because detach reuses sv; this keeps a handle
        // from staying attached after a failed start.
        client::isc_service_detach.function(sv, &object->handle);
        return s;
    }
    *service = object.release();
    return status::Ok;
}

namespace {

// How long one query may wait for the service's next line, in seconds, so
// that the caller gets its turn in between.
constexpr std::uint32_t QueryTimeoutSeconds = 1;

// Asks for items; false with the failure recorded when the call failed.
bool queryService(ServiceObject *service, const QByteArray &items, QByteArray *answer)
{
    QByteArray timeout(1, char(isc_info_svc_timeout));
    // Four bytes, low byte first: with one second the cluster is the item followed by 01 00 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        timeout += char((QueryTimeoutSeconds >> shift) & 0xff);
    // The 2048 zero bytes are also the answer length handed to the query.
    answer->fill('\0', 2048);
    ISC_STATUS_ARRAY sv;
    if (client::isc_service_query.function(
            sv, &service->handle, nullptr, static_cast<unsigned short>(timeout.size()),
            timeout.constData(), static_cast<unsigned short>(items.size()), items.constData(),
            static_cast<unsigned short>(answer->size()), answer->data())) {
        serviceFailure(sv);
        return false;
    }
    return true;
}

// The service has ended its work, by its own word.
bool serviceStopped(ServiceObject *service, bool *stopped)
{
    QByteArray answer;
    if (!queryService(service, QByteArray(1, char(isc_info_svc_running)), &answer))
        return false;
    *stopped = answer.at(0) == char(isc_info_svc_running) &&
               client::isc_vax_integer.function(answer.constData() + 1, 4) == 0;
    return true;
}

Status endOfService(ServiceObject *service)
{
    // Later reads see finished and answer Ok without querying again.
    service->finished = true;
    if (service->errorLines.isEmpty())
        return status::Ok;
    for (const QByteArray &text : std::as_const(service->errorLines))
        errors::add(status::ServerError, 0, text);
    return status::ServerError;
}

} // namespace

Status readServiceLine(ServiceHandle service, QByteArray *line, bool *finished)
{
    // Earlier error entries are dropped, and *finished stays true on every early return below.
    errors::clear();
    line->clear();
    *finished = true;
    if (!service)
        return status::InvalidHandle;
    if (service->finished)
        return status::Ok;
    QByteArray answer;
    if (!queryService(service, QByteArray(1, char(isc_info_svc_line)), &answer)) {
        // After a failed query the service counts as ended, so a repeated call cannot keep failing
        // against it.
        service->finished = true;
        return status::ServerError;
    }
    const char *p = answer.constData();
    if (*p == isc_info_svc_line) {
        // The length is two bytes, low first, and is clamped to the bytes the buffer holds: a
        // claimed 5000 in a 2048-byte answer yields 2045 bytes.
        const auto length = std::uint16_t(std::uint8_t(p[1]) | (std::uint8_t(p[2]) << 8));
        *line = QByteArray(p + 3, std::min<int>(length, int(answer.size()) - 3));
    } else if (*p != isc_info_svc_timeout) {
        errors::add(status::ServerError, 0, "The service manager answered out of turn.");
        service->finished = true;
        return status::ServerError;
    }
    *finished = false;
    // A line returns at once, with no question about whether the service runs.
    if (!line->isEmpty()) {
        if (isErrorLine(*line))
            service->errorLines << *line;
        return status::Ok;
    }
    // No line: the wait ran out, or the service has said all it will.
    bool stopped = false;
    if (!serviceStopped(service, &stopped)) {
        service->finished = true;
        return status::ServerError;
    }
    // Still running with no line: Ok, an empty line and finished false, so the caller asks again.
    if (!stopped)
        return status::Ok;
    *finished = true;
    return endOfService(service);
}

Status closeService(ServiceHandle service)
{
    errors::clear();
    if (!service)
        return status::InvalidHandle;
    Status result = status::Ok;
    ISC_STATUS_ARRAY sv;
    // Detach runs only for an attached handle whose detach entry resolves; the object is deleted
    // even when detach fails, and the result carries that failure.
    if (service->handle && client::need(client::isc_service_detach) == status::Ok &&
        client::isc_service_detach.function(sv, &service->handle))
        result = serviceFailure(sv);
    delete service;
    return result;
}

} // namespace engine
