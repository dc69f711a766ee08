#include "app/run_notice.h"

#include "app/notices.h"
#include "app/operator.h"
#include "app/unattended.h"
#include "db/database.h"

void ShowRunNotice(TDatabase &database, UpdateOperator &ui, NoticeKind kind,
                   const QStringList &extraLines)
{
    if (isUnattended())
        return;
    // Nothing stays open on the server while the operator reads.
    database.EndTransactions();
    ui.showNotice(kind, NoticeLines(kind) + extraLines);
}
