/*
 * Builds the exceptions raised for database failures. EDBEngineError records an engine status as
 * its first TDBError, then walks the engine's error stack from entry 1, storing each entry and
 * composing one deduplicated, CRLF-joined message from generic and server texts. Check throws it
 * for any nonzero status; DatabaseError throws plain messages, optionally prefixed by a component
 * name.
 */
#include "db/errors.h"

#include "db/session.h"
#include "platform/controlchars.h"
#include "platform/cp1250.h"

#include <algorithm>
#include <stdexcept>

EDatabaseError::EDatabaseError(const QString &message)
{
    setMessage(message);
}

void EDatabaseError::setMessage(const QString &message)
{
    m_message = message;
    m_utf8 = message.toUtf8();
}

TDBError::TDBError(std::uint16_t errorCode, std::int32_t nativeError, const QString &message,
                   std::int64_t otherTransaction)
    : m_errorCode(errorCode), m_nativeError(nativeError), m_message(message),
      m_otherTransaction(otherTransaction)
{
}

namespace {

QString hex4(engine::Status status)
{
    // Formats a status as $ and four upper-case hex digits: 0x2c01 gives $2C01.
    return QStringLiteral("$%1").arg(unsigned(status), 4, 16, QLatin1Char('0')).toUpper();
}

QString engineText(engine::Status status)
{
    return fromCp1250(engine::statusText(status)).trimmed();
}

// Message lines: no empty texts, no text twice (ignoring case).
void addLine(QStringList &lines, const QString &text)
{
    if (text.isEmpty())
        return;
    for (const QString &line : std::as_const(lines)) {
        if (line.compare(text, Qt::CaseInsensitive) == 0)
            return;
    }
    lines.append(text);
}

} // namespace

QString engineInitFailedMessage(engine::Status status)
{
    return QStringLiteral("An error occurred while initialising the database engine (error %1)")
        .arg(hex4(status));
}

EDBEngineError::EDBEngineError(engine::Status status) : EDatabaseError(QString())
{
    // Before the session is active, any status but NotInitialized counts as a failed start and
    // gets the initialisation message instead of the status text.
    const bool startFailed = !Session().Active() && status != engine::status::NotInitialized;
    // A failed start says so first; its entries tell why (the library, the
    // loader's reason, the missing entry).
    m_errors.emplace_back(status, 0,
                          startFailed ? engineInitFailedMessage(status) : engineText(status));
    QStringList lines;
    // A server exception's entries say everything, so the generic texts of the status and its
    // entries are left out.
    const bool hide = status == engine::status::ServerException;
    if (!hide)
        addLine(lines, m_errors.front().Message());
    for (int i = 1;; ++i) {
        engine::ErrorEntry entry;
        engine::errorEntry(i, &entry);
        if (entry.status == 0 || entry.status == engine::status::InitEntryMissing)
            break;
        // The server's text may carry data of anybody's making: a line break
        // in it would forge a log entry.
        const QString text = ReplaceControlCharacters(fromCp1250(entry.text).trimmed());
        m_errors.emplace_back(entry.status, entry.nativeCode, text, entry.otherTransaction);
        // Generic text is added only for entries without a native code, and never after a failed
        // start, whose first line already explains it.
        if (entry.nativeCode == 0 && !hide && !startFailed)
            addLine(lines, engineText(entry.status));
        addLine(lines, text);
    }
    // If every text was empty or repeated, the message falls back to the status in hex.
    if (lines.isEmpty())
        setMessage(QStringLiteral("Database engine error %1").arg(hex4(status)));
    else
        setMessage(lines.join(QStringLiteral("\r\n")));
}

const TDBError &EDBEngineError::Errors(int index) const
{
    if (index < 0 || index >= ErrorCount())
        throw EDatabaseError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_errors[std::size_t(index)];
}

bool EDBEngineError::HasEntry(engine::Status kind) const
{
    // Entry 0 is the call's own status, so only the stack's entries are searched, such as a
    // LockConflict beneath a ServerError.
    return std::any_of(m_errors.begin() + 1, m_errors.end(),
                       [kind](const TDBError &e) { return e.ErrorCode() == kind; });
}

void Check(unsigned status)
{
    // Only the low 16 bits form the status, so 0x10000 counts as success.
    const auto s = engine::Status(status & 0xFFFF);
    if (s != 0)
        throw EDBEngineError(s);
}

void DatabaseError(const QString &message, const QString &componentName)
{
    if (componentName.isEmpty())
        throw EDatabaseError(message);
    throw EDatabaseError(QStringLiteral("%1: %2").arg(componentName, message));
}
