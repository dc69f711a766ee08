#include "db/attachments.h"

#include "db/query.h"

namespace {

const QString kColumns = QStringLiteral(
    "select a.MON$ATTACHMENT_ID, a.MON$USER, a.MON$REMOTE_ADDRESS, a.MON$REMOTE_PROCESS, "
    "a.MON$REMOTE_PID, a.MON$TIMESTAMP from MON$ATTACHMENTS a ");
const QString kOthers = QStringLiteral(
    "a.MON$ATTACHMENT_ID <> CURRENT_CONNECTION and coalesce(a.MON$SYSTEM_FLAG, 0) <> 1 ");
const QString kOldestFirst = QStringLiteral("order by a.MON$TIMESTAMP, a.MON$ATTACHMENT_ID");

QString SqlText(const QString &text)
{
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

void Prepared(TQuery &query, const QString &databaseName, const QString &sql)
{
    query.setName(QStringLiteral("QueryAttachments"));
    query.setDatabaseName(databaseName);
    query.setParamCheck(false);
    query.setSQL(sql);
}

TAttachmentInfo ReadAttachment(TQuery &query)
{
    TAttachmentInfo info;
    info.id = query.Fields(0).AsLargeInt();
    info.user = query.Fields(1).AsString().trimmed();
    info.remoteAddress = query.Fields(2).AsString().trimmed();
    info.remoteProcess = query.Fields(3).AsString().trimmed();
    info.remotePid = query.Fields(4).IsNull() ? 0 : query.Fields(4).AsLargeInt();
    info.since = query.Fields(5).AsDateTime();
    return info;
}

QList<TAttachmentInfo> ReadAttachments(const QString &databaseName, const QString &sql)
{
    TQuery query;
    Prepared(query, databaseName, sql);
    QList<TAttachmentInfo> attachments;
    query.Open();
    while (!query.Eof()) {
        attachments << ReadAttachment(query);
        query.Next();
    }
    query.Close();
    return attachments;
}

} // namespace

QList<TAttachmentInfo> OtherAttachments(const QString &databaseName)
{
    return ReadAttachments(databaseName,
                           kColumns + QStringLiteral("where ") + kOthers + kOldestFirst);
}

void MarkAttachment(const QString &databaseName, const QString &name, const QString &value)
{
    TQuery query;
    Prepared(query, databaseName,
             QStringLiteral("select rdb$set_context('USER_SESSION', %1, %2) from rdb$database")
                 .arg(SqlText(name), value.isEmpty() ? QStringLiteral("null") : SqlText(value)));
    query.Open();
    query.Close();
}

QList<TAttachmentInfo> OtherAttachmentsMarked(const QString &databaseName, const QString &name)
{
    return ReadAttachments(databaseName,
                           kColumns + QStringLiteral("where ") + kOthers +
                               QStringLiteral("and exists (select 1 from MON$CONTEXT_VARIABLES v "
                                              "where v.MON$ATTACHMENT_ID = a.MON$ATTACHMENT_ID "
                                              "and v.MON$VARIABLE_NAME = %1) ")
                                   .arg(SqlText(name)) +
                               kOldestFirst);
}
