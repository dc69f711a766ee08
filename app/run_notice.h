#pragma once

#include "app/notices.h"

#include <QStringList>

class TDatabase;
class UpdateOperator;

// Shows a notice of the run through the operator; when it waits for somebody,
// the connection's transactions end first so nothing stays open while it is
// read.
void ShowRunNotice(TDatabase &database, UpdateOperator &ui, NoticeKind kind,
                   const QStringList &extraLines = {});
