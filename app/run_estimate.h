#pragma once

#include <QStringList>

class TDatabase;

// What the preview measures on the open connection, all of it read-only.
struct LinkMeasure {
    double roundTripMs = 0; // one round trip on the wire
    // The server's own time to read one reservation with its lines and
    // their services (the calibration query); 0 where there was nothing to
    // read.
    double serverRowMs = 0;
    // The server's own time for the preview's count queries: the run opens
    // its walks over the same rows.
    double countQueriesMs = 0;
};

// How long a run would take over this connection, one call at a time and in
// batches (--batch), from the link's round trip, the server's measured speed
// and the preview's counts.
struct RunEstimate {
    double roundTripMs = 0;
    double serverMsPerCall = 0; // the server's own time for one row call
    double plainSeconds = 0;
    double batchedSeconds = 0;

    // Batches are worth recommending where they save more than a minute.
    bool recommendsBatches() const { return plainSeconds - batchedSeconds > 60; }
};

// Measures the link's round trip and the server's speed on the open
// connection. countQueriesWallMs: how long the caller's countQueries count
// queries took; their round trips are taken off.
LinkMeasure MeasureLink(TDatabase &database, double countQueriesWallMs, int countQueries);

// groups and stays: what the split takes; reservations: those that get fee
// lines now (the stays split off get theirs too).
RunEstimate EstimateRun(const LinkMeasure &link, int groups, int stays, int reservations);

// The estimate as the operator reads it (Czech).
QStringList EstimateLines(const RunEstimate &estimate);
