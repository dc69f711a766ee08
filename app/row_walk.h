#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class ConnectionKeeper;
class RunPump;
class TQuery;

// Walks a row query of step 7 once per key. When the connection is lost on
// the way and made again, the query is opened again and keys already handled
// are passed over; a row whose call was cut off comes again only if the
// reopened query still yields it, that is when the call did not take effect.
// The query is opened and read on the pump's worker thread while the window
// is pumped.
class RowWalk {
public:
    RowWalk(TQuery &query, const QString &keyField, ConnectionKeeper &keeper, RunPump &pump);

    // beforeOpen: run before each opening (sets the parameters). perRow: the
    // work for one key. afterRow: after moving to the next row (the pump).
    void run(const std::function<void()> &beforeOpen,
             const std::function<void(const QString &key)> &perRow,
             const std::function<void()> &afterRow);

    // The same walk a batch of keys at a time: perBatch gets the next keys not
    // yet handled (batchSize() of them at most) and returns how many, from
    // the front, it has handled; when the connection was lost and made again
    // in between, the query is opened again and the rest come again if it
    // still yields them.
    void runInBatches(const std::function<void()> &beforeOpen,
                      const std::function<int()> &batchSize,
                      const std::function<int(const QStringList &keys)> &perBatch);

private:
    void open(const std::function<void()> &beforeOpen);
    bool next();
    void close();

    TQuery &m_query;
    QString m_keyField;
    ConnectionKeeper &m_keeper;
    RunPump &m_pump;
};
