#include "db/attachments.h"

#include "db/query.h"

namespace {

const QString kOtherAttachments = QStringLiteral(
    "select MON$ATTACHMENT_ID, MON$USER, MON$REMOTE_ADDRESS, MON$REMOTE_PROCESS, "
    "MON$REMOTE_PID, MON$TIMESTAMP from MON$ATTACHMENTS "
    "where MON$ATTACHMENT_ID <> CURRENT_CONNECTION and coalesce(MON$SYSTEM_FLAG, 0) <> 1 "
    "order by MON$TIMESTAMP, MON$ATTACHMENT_ID");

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

} // namespace

QList<TAttachmentInfo> OtherAttachments(const QString &databaseName)
{
    TQuery query;
    query.setName(QStringLiteral("QueryAttachments"));
    query.setDatabaseName(databaseName);
    query.setParamCheck(false);
    query.setSQL(kOtherAttachments);
    QList<TAttachmentInfo> attachments;
    query.Open();
    while (!query.Eof()) {
        attachments << ReadAttachment(query);
        query.Next();
    }
    query.Close();
    return attachments;
}
