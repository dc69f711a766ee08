#include "db/engine/engine_internal.h"
#include "db/engine/error_stack.h"

#include <QRegularExpression>

namespace engine {

namespace {

// Interprets the clusters of a status vector from p on, one text per cluster.
template <typename F> void eachMessage(const ISC_STATUS *p, F &&f)
{
    if (client::need(client::fb_interpret) != status::Ok)
        return;
    char buffer[1024];
    while (*p != isc_arg_end) {
        if (*p == isc_arg_sql_state) {
            p += 2;
            continue;
        }
        const ISC_STATUS code = (*p == isc_arg_gds || *p == isc_arg_warning) ? p[1] : 0;
        const ISC_STATUS *before = p;
        const ISC_LONG length = client::fb_interpret.function(buffer, sizeof buffer, &p);
        if (length <= 0 || p == before)
            break;
        if (!f(code, QByteArray(buffer, int(std::strlen(buffer)))))
            break;
    }
}

// Codes by which the client library or the server says that an established
// connection is gone.
bool connectionGone(ISC_STATUS code)
{
    switch (code) {
    case isc_network_error:
    case isc_net_read_err:
    case isc_net_write_err:
    case isc_net_connect_err:
    case isc_net_connect_listen_err:
    case isc_net_event_connect_err:
    case isc_net_event_listen_err:
    case isc_net_server_shutdown:
    case isc_lost_db_connection:
    case isc_conn_lost:
    case isc_shutdown:
    case isc_shutinprog:
    case isc_att_shutdown:
        return true;
    }
    return false;
}

// The SQLCODE the server gives with its lock conflicts, and with a key that
// is there already; an entry carries it in place of the error's number.
constexpr std::int32_t LockConflictSqlCode = -913;
constexpr std::int32_t DuplicateKeySqlCode = -803;

// What an entry of a refused request says, by its number.
Status serverErrorKind(std::int32_t nativeCode)
{
    switch (nativeCode) {
    case isc_deadlock:
    case isc_lock_conflict:
    case isc_update_conflict:
    case isc_lock_timeout:
    case isc_concurrent_transaction:
    case LockConflictSqlCode:
        return status::LockConflict;
    case isc_unique_key_violation:
    case isc_no_dup:
    case isc_idx_key_value:
    case DuplicateKeySqlCode:
        return status::KeyViolation;
    }
    return status::ServerError;
}

// The transaction a lock conflict's entry names: "concurrent transaction
// number is 1234" (the number may be too large for the status vector, so it
// is read from the text).
std::int64_t namedTransaction(std::int32_t nativeCode, const QByteArray &text)
{
    if (nativeCode != isc_concurrent_transaction)
        return 0;
    static const QRegularExpression number(QStringLiteral("(\\d+)\\s*$"));
    const QRegularExpressionMatch m = number.match(QString::fromLatin1(text.left(128)));
    return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}

} // namespace

// Records the errors of a failed Firebird call as entries and picks the status.
Status fromFirebird(const ISC_STATUS *sv, Call call)
{
    Status s = status::ServerError;
    bool gone = false;
    for (const ISC_STATUS *p = sv; *p != isc_arg_end;) {
        if (*p == isc_arg_warning)
            break;
        if (*p == isc_arg_gds) {
            gone = gone || (call != Call::Attach && connectionGone(p[1]));
            switch (p[1]) {
            case isc_login:
                s = status::LoginFailed;
                break;
            case isc_network_error:
            case isc_net_connect_err:
            case isc_unavailable:
                if (s == status::ServerError)
                    s = status::ServerUnavailable;
                break;
            case isc_except:
            case isc_except2:
                s = status::ServerException;
                break;
            }
        }
        // Step over the cluster element by element.
        switch (*p) {
        case isc_arg_cstring:
            p += 3;
            break;
        default:
            p += 2;
        }
    }
    if (gone)
        s = call == Call::Commit ? status::ConnectionLostInCommit : status::ConnectionLost;
    std::int32_t sqlcode = 0;
    if (client::need(client::isc_sqlcode) == status::Ok)
        sqlcode = std::int32_t(client::isc_sqlcode.function(sv));
    bool first = true;
    const ISC_STATUS *errorsOnly = sv;
    eachMessage(errorsOnly, [&](ISC_STATUS code, const QByteArray &text) {
        // The first entry carries the SQLCODE, the others Firebird's numbers.
        const std::int32_t native = first && sqlcode != 0 ? sqlcode : std::int32_t(code);
        // A plain refusal's entries say what kind it was; other statuses
        // say it themselves.
        const Status kind = s == status::ServerError ? serverErrorKind(native) : s;
        errors::add(kind, native, text, namedTransaction(native, text));
        first = false;
        return true;
    });
    if (first)
        errors::add(s, sqlcode, "The server gave no reason.");
    return s;
}

// The status vector ends its errors where warnings begin.
void cutWarnings(ISC_STATUS *sv)
{
    for (ISC_STATUS *p = sv; *p != isc_arg_end;) {
        if (*p == isc_arg_warning) {
            *p = isc_arg_end;
            return;
        }
        p += (*p == isc_arg_cstring) ? 3 : 2;
    }
}

Status firebirdFailure(ISC_STATUS *sv, Call call)
{
    cutWarnings(sv);
    return fromFirebird(sv, call);
}

} // namespace engine
