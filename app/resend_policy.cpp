#include "app/resend_policy.h"

Resend Resend::CheckedBy(const QString &check)
{
    return Resend(AfterLoss::CheckFirst, check);
}

ResendDecision Resend::after(bool commitUncertain) const
{
    // The row calls of step 7 never come back here: their walk opens its
    // query again, and that query no longer yields a group whose stays were
    // split (no stay spans the cut-over any more) nor, without service mode, a
    // reservation that carries the marker. So a call that took effect is not
    // made twice and one that did not is made again.
    if (m_inCommit == AfterLoss::LeaveToWalk)
        return {AfterLoss::LeaveToWalk, {}};

    // Lost before the commit: each statement runs in a transaction of its
    // own, and the server rolls back a transaction whose connection ended. The
    // work did not happen, so sending it again is the only way to get it done.
    if (!commitUncertain)
        return {AfterLoss::SendAgain, {}};
    return {m_inCommit, m_check};
}
