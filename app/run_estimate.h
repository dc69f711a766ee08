#pragma once

#include <QStringList>

class TDatabase;

// How long a run would take over this connection, one call at a time and in
// batches (--batch), from the link's round trip and the preview's counts.
struct RunEstimate {
    double roundTripMs = 0;
    double plainSeconds = 0;
    double batchedSeconds = 0;

    // Batches are worth recommending where they save more than a minute.
    bool recommendsBatches() const { return plainSeconds - batchedSeconds > 60; }
};

// The round trip of the open connection in milliseconds: the quickest of a
// few cheap queries, less what the server spends on one.
double MeasureRoundTripMs(TDatabase &database);

// groups and stays: what the split takes; reservations: those that get fee
// lines now (the stays split off get theirs too).
RunEstimate EstimateRun(double roundTripMs, int groups, int stays, int reservations);

// The estimate as the operator reads it (Czech).
QStringList EstimateLines(const RunEstimate &estimate);
