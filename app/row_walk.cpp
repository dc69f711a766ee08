#include "app/row_walk.h"

#include "app/reconnect.h"
#include "app/run_pump.h"
#include "db/errors.h"
#include "db/query.h"

#include <QSet>

RowWalk::RowWalk(TQuery &query, const QString &keyField, ConnectionKeeper &keeper, RunPump &pump)
    : m_query(query), m_keyField(keyField), m_keeper(keeper), m_pump(pump)
{
}

void RowWalk::run(const std::function<void()> &beforeOpen,
                  const std::function<void(const QString &key)> &perRow,
                  const std::function<void()> &afterRow)
{
    QSet<QString> handled;
    open(beforeOpen);
    while (!m_query.Eof()) {
        const QString key = m_query.FieldByName(m_keyField).AsString();
        if (handled.contains(key)) {
            if (!next())
                open(beforeOpen);
            continue;
        }
        const int reconnects = m_keeper.reconnects();
        perRow(key);
        if (m_keeper.reconnects() != reconnects) {
            // The new connection closed the query.
            open(beforeOpen);
            continue;
        }
        handled.insert(key);
        if (!next())
            open(beforeOpen);
        afterRow();
    }
    close();
}

void RowWalk::runInBatches(const std::function<void()> &beforeOpen,
                           const std::function<int()> &batchSize,
                           const std::function<int(const QStringList &keys)> &perBatch)
{
    QSet<QString> handled;
    open(beforeOpen);
    for (;;) {
        QStringList keys;
        bool reopen = false;
        for (const int size = batchSize(); !m_query.Eof() && keys.size() < size;) {
            const QString key = m_query.FieldByName(m_keyField).AsString();
            if (!handled.contains(key))
                keys << key;
            if (!next()) {
                reopen = true;
                break;
            }
        }
        if (keys.isEmpty() && !reopen)
            break;
        const int reconnects = m_keeper.reconnects();
        const int done = keys.isEmpty() ? 0 : perBatch(keys);
        for (int i = 0; i < done; ++i)
            handled.insert(keys.at(i));
        if (reopen || m_keeper.reconnects() != reconnects)
            open(beforeOpen);
    }
    close();
}

// Opening only reads, so a lost connection just means opening again.
void RowWalk::open(const std::function<void()> &beforeOpen)
{
    for (;;) {
        try {
            m_pump.waitFor([this] { m_query.Close(); });
            // The observer hears of the opening here, on the GUI thread.
            beforeOpen();
            m_pump.waitFor([this] { m_query.Open(); });
            return;
        } catch (const EDBEngineError &error) {
            if (!IsConnectionLost(error))
                throw;
            m_keeper.recover(error);
        }
    }
}

// False when the connection was lost and made again: the query must be
// opened anew.
bool RowWalk::next()
{
    try {
        m_pump.waitFor([this] { m_query.Next(); });
        return true;
    } catch (const EDBEngineError &error) {
        if (!IsConnectionLost(error))
            throw;
        m_keeper.recover(error);
        return false;
    }
}

// The rows were all read; a connection lost at the close only matters to the
// statements after it.
void RowWalk::close()
{
    try {
        m_pump.waitFor([this] { m_query.Close(); });
    } catch (const EDBEngineError &error) {
        if (!IsConnectionLost(error))
            throw;
        m_keeper.recover(error);
    }
}
