#pragma once

#include "app/d08_objects.h"
#include "app/operator.h"
#include "app/run_estimate.h"

#include <QDateTime>
#include <QStringList>

// What a run would do now, found out without changing anything: the
// connection is opened read-only, the inputs are checked (the fee service by
// its count query, the name and the price by their local rules; the name
// probe insert is not made), and the split and fee queries are counted. Nothing
// goes to the run log.
struct PreviewReport {
    bool connected = false;
    bool numberValid = false;
    bool nameValid = false;
    bool priceValid = false;
    QString livePrice; // the fee service's price now, when it exists
    bool repricesLive = false;
    int groups = 0;       // client groups the split would take
    int stays = 0;        // their stays spanning the cut-over date
    int reservations = 0; // reservations that would get fee lines now
    // Reservations of spanning stays without a group number: the run leaves
    // them unsplit.
    QStringList groupless;
    QStringList others;   // the other connections, described
    QStringList runs;     // those of them that are update runs under way
    LinkMeasure link;     // the round trip and the server's speed
    RunEstimate estimate; // the run's time, one by one and in batches
    QString failure;      // why the database could not be asked

    bool inputsValid() const { return connected && numberValid && nameValid && priceValid; }
    bool runnable() const { return inputsValid() && runs.isEmpty(); }
};

// Connects objects.Database1 read-only and fills the report. Never throws.
PreviewReport MakePreview(D08MainObjects &objects, const UpdateOperator &inputs,
                          const QDateTime &localNow);
// The report as the operator reads it (Czech), one line each.
QStringList PreviewLines(const PreviewReport &report, const UpdateOperator &inputs,
                         const QString &feeName, bool serviceMode);
// The messages of the checks that would fail, first failing check first.
QStringList PreviewProblems(const PreviewReport &report);
