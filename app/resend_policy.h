#pragma once

#include <QString>

// What the statement runner does with a statement whose connection was lost
// and has been made again.
enum class AfterLoss {
    SendAgain,   // send it once more
    CheckFirst,  // ask the database whether its work is there; send it only if not
    TakeAsDone,  // its purpose is met already; do not send it again
    LeaveToWalk, // a row call of a walk: the walk's reopened query decides
    CountFailed, // its fate is unknown and sending it again is not safe
};

struct ResendDecision {
    AfterLoss action = AfterLoss::CountFailed;
    // For CheckFirst: a query whose value is "1" when the work took effect.
    QString check;
};

// The decision for one of the run's statements. commitUncertain: the
// connection went while the work was being committed, so it may or may not
// have taken effect; otherwise the server has undone it.
ResendDecision DecideResend(const QString &statement, bool commitUncertain);
