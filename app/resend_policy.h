#pragma once

#include <QString>
#include <utility>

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

// How one statement is recovered, chosen where its text is written: what the
// statement does decides it, never how it is worded.
class Resend {
public:
    // A statement whose fate is unknown after a lost commit, and which is not
    // safe to send twice: it is counted as failed.
    Resend() = default;

    // The same statement a second time leaves the same state.
    static Resend Repeatable() { return Resend(AfterLoss::SendAgain); }
    // Its purpose is met once it has executed without an error.
    static Resend DoneOnceExecuted() { return Resend(AfterLoss::TakeAsDone); }
    // A second time would harm; CHECK gives "1" when the first took effect.
    static Resend CheckedBy(const QString &check);
    // A row call of a walk: whatever the loss, the walk decides.
    static Resend RowCall() { return Resend(AfterLoss::LeaveToWalk); }

    // commitUncertain: the connection went while the work was being
    // committed, so it may or may not have taken effect; otherwise the server
    // has undone it.
    ResendDecision after(bool commitUncertain) const;

private:
    explicit Resend(AfterLoss inCommit, QString check = {})
        : m_inCommit(inCommit), m_check(std::move(check))
    {
    }

    AfterLoss m_inCommit = AfterLoss::CountFailed;
    QString m_check;
};

// A statement's text with how it is recovered after a lost connection.
struct Statement {
    QString text;
    Resend resend;
};
