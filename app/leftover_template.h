#pragma once

#include <QString>

class StatementRunner;
class TDatabase;

// The negated fee service number belongs to the fee template row, which a run
// creates in step 2 and removes in step 8. A row found there before step 2 is
// what an interrupted run left behind: it is logged and deleted, so that the
// copy of step 2 can be made again. Nothing is logged or sent when there is
// none, or when the number is not a positive whole number (the template's
// number would then be no number at all). GUI thread only.
void RemoveLeftoverTemplate(TDatabase &database, StatementRunner &runner,
                            const QString &feeServiceNumber);
