#pragma once

#include "db/query.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <atomic>
#include <exception>
#include <functional>

class RunPump;

// The row calls of step 7 sent in batches (--batch, or Batch=1 in DIZ.ini):
// one statement takes the next rows' numbers and the server makes the calls
// one after another, each in a transaction of its own, so each commits on its
// own as it does when sent alone. A failing call is undone, the numbers it
// took from the generators are given back, and the batch stops there, so
// that the caller can send that call alone the usual way and log the
// server's full reason. The batch runs on the pump's worker thread while the
// GUI thread keeps the window pumped.
//
// What a kill can leave unlogged: the calls of the batch in flight that the
// server had committed before the program died have neither their row entry
// nor their statement in the log. Their work is whole (each call commits on
// its own), and a later run passes over it: a split group no longer has a
// stay spanning the cut-over date, and a reservation given its fee lines
// carries the marker.
class BatchedRowCalls {
public:
    enum class Kind {
        StaySplit, // execute procedure REC_DIZ_DeleniPobytu(group, date text)
        FeeCall,   // select OID from REC_MG_Nastaveni(reservation, service, 1)
    };

    // argument: the date text of the split calls, or the fee service number
    // as typed. serviceMode: the fee walk takes reservations that carry the
    // marker already. rows: the walk's query, whose connection the batches
    // use. pump: waits for the batches.
    BatchedRowCalls(Kind kind, const QString &argument, const QDate &cutOver, bool serviceMode,
                    const TQuery &rows, RunPump &pump);

    // False when the calls cannot go in batches (a service number that is
    // not a whole number, or a batch the server refused): they then go one
    // by one.
    bool usable() const { return m_usable; }
    // A key a batch can take: a whole number; others go the usual way.
    static bool Takes(const QString &key);
    // How many rows the next batch takes: a few seconds of calls.
    int nextSize() const { return m_nextSize; }

    struct Outcome {
        int done = 0;            // calls from the front that took effect
        bool failed = false;     // call `done` failed and was undone
        std::exception_ptr lost; // the connection went during the batch
    };

    // Makes the calls for keys (each Takes()) in order. onDone(i) runs on the
    // GUI thread as the result of call i comes back; the window is pumped at
    // least every few tens of milliseconds meanwhile, and a signal is left to
    // the caller.
    Outcome run(const QStringList &keys, const std::function<void(int index)> &onDone);

    // After the connection was lost during run() and made again: how many of
    // keys, from the front, took effect, read from the database (the split's
    // dates, the fee call's marker). The server may still be making the
    // batch's calls for the connection it lost: they are read once that
    // connection is gone from the server.
    int doneAfterLoss(const QStringList &keys);

private:
    void runOnServer(const QStringList &keys, std::atomic<int> &done);
    void rememberMarkers(const QStringList &keys);
    QString probeValue(const QString &query);
    void waitUntilGone(const QString &attachment);
    bool tookEffect(const QString &key);
    void adaptSize(int calls, qint64 elapsedMs);

    RunPump &m_pump;
    Kind m_kind;
    QString m_argument;
    QDate m_cutOver;
    bool m_serviceMode;
    int m_serviceNumber = 0;
    bool m_usable = true;
    int m_nextSize = 100;
    TQuery m_block;
    TQuery m_probe;
    // The server's number of the connection the last batch went on.
    QString m_attachment;
    // Fee calls in service mode: VybSluz of the batch's reservations before
    // the batch.
    QHash<QString, QString> m_markers;
};
