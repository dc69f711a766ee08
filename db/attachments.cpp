/*
 * Reads the other connections to a connection's database from the engine, turns each engine record
 * into a TAttachmentInfo, and sets a named mark on the connection itself. Each public function
 * borrows the connection through TConnectionUse for one engine call, and gives it back when the
 * function returns, also when Check throws. OtherAttachments passes an empty mark name to
 * ReadAttachments where OtherAttachmentsMarked passes the caller's. Texts go through the
 * connection's encode and decode, so they follow its character set.
 */
#include "db/attachments.h"

#include "db/connection_use.h"
#include "db/database.h"
#include "db/errors.h"

namespace {

QDateTime DateTimeOf(const engine::FieldValue &value)
{
    // A null field gives an invalid QDateTime; otherwise the date comes from the engine's day
    // number and the time of day from value.time as milliseconds since midnight.
    if (value.isNull)
        return QDateTime();
    int y, m, d;
    engine::dayNumberToDate(value.date, &y, &m, &d);
    return QDateTime(QDate(y, m, d), QTime::fromMSecsSinceStartOfDay(value.time));
}

QList<TAttachmentInfo> ReadAttachments(const QString &databaseName, const QString &markName)
{
    const TConnectionUse use(databaseName, QStringLiteral("QueryAttachments"));
    const TDatabase &database = use.database();
    std::vector<engine::AttachmentInfo> found;
    // Check raises before any record is converted, so a failed read never returns a partial list.
    Check(engine::otherAttachments(database.Handle(), database.encode(markName), &found));
    QList<TAttachmentInfo> attachments;
    for (const engine::AttachmentInfo &a : found) {
        TAttachmentInfo info;
        info.id = a.id;
        info.user = database.decode(a.user).trimmed();
        info.remoteAddress = database.decode(a.remoteAddress).trimmed();
        info.remoteProcess = database.decode(a.remoteProcess).trimmed();
        info.remotePid = a.remotePid;
        info.since = DateTimeOf(a.since);
        attachments << info;
    }
    return attachments;
}

} // namespace

QList<TAttachmentInfo> OtherAttachments(const QString &databaseName)
{
    return ReadAttachments(databaseName, QString());
}

void MarkAttachment(const QString &databaseName, const QString &name, const QString &value)
{
    // Same component name as the readers, so a missing database name raises with the same prefix.
    const TConnectionUse use(databaseName, QStringLiteral("QueryAttachments"));
    const TDatabase &database = use.database();
    Check(engine::markAttachment(database.Handle(), database.encode(name), database.encode(value)));
}

QList<TAttachmentInfo> OtherAttachmentsMarked(const QString &databaseName, const QString &name)
{
    return ReadAttachments(databaseName, name);
}
