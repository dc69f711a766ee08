#include "app/run_notice.h"

#include "app/notices.h"
#include "app/operator.h"
#include "db/database.h"

void ShowRunNotice(TDatabase &database, UpdateOperator &ui, NoticeKind kind,
                   const QStringList &extraLines)
{
    // Nothing stays open on the server while the operator reads.
    ui.showRunNotice(kind, NoticeLines(kind) + extraLines,
                     [&database] { database.EndTransactions(); });
}
