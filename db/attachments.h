#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// Another connection to the same database, as the server's monitoring tables
// describe it.
struct TAttachmentInfo {
    qint64 id = 0;
    QString user;
    QString remoteAddress; // empty for a connection inside the server's host process
    QString remoteProcess; // the client's executable, when the client told
    qint64 remotePid = 0;
    QDateTime since;
};

// The connections to the database of the connection named databaseName other
// than its own, leaving out the server's own system connections, oldest
// first. Read in a transaction of its own that changes nothing. Raises
// EDatabaseError (EDBEngineError) when the server cannot say. A user without
// the rights to see others' connections sees only his own.
QList<TAttachmentInfo> OtherAttachments(const QString &databaseName);

// Marks the connection named databaseName so that every other connection can
// see it: a context variable of the connection, shown in the server's
// monitoring tables at once. An empty value takes the mark away. Raises
// EDatabaseError (EDBEngineError) when the server refuses.
void MarkAttachment(const QString &databaseName, const QString &name, const QString &value);

// The connections other than its own that carry the mark name, oldest first.
// The monitoring tables hold still for a transaction: end the connection's
// transactions before, so that the answer is today's. Raises EDatabaseError.
QList<TAttachmentInfo> OtherAttachmentsMarked(const QString &databaseName, const QString &name);
