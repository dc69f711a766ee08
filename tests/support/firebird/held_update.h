#pragma once

#include <QProcess>
#include <QString>

namespace fbtest {

class FirebirdServer;

// Another client of a server: isql in a process of its own that runs an
// update and keeps its transaction open, so the rows stay locked until
// release() or the object's end (rolled back then).
//
//     fbtest::HeldUpdate lock(server, path, "update T set V = 2 where ID = 1");
//     ASSERT_TRUE(lock.holding()) << lock.error().toStdString();
class HeldUpdate {
public:
    HeldUpdate(const FirebirdServer &server, const QString &databasePath, const QString &update);
    ~HeldUpdate();
    HeldUpdate(const HeldUpdate &) = delete;
    HeldUpdate &operator=(const HeldUpdate &) = delete;

    bool holding() const { return m_holding; }
    QString error() const { return m_error; }
    // The process holding the rows.
    qint64 pid() const { return m_isql.processId(); }
    // Ends the transaction (commit or rollback) and isql with it.
    void release(bool commit = false);

private:
    QProcess m_isql;
    bool m_holding = false;
    QString m_error;
};

// Another client that holds rows and ends its transaction by itself, so that
// the end can come while the test's own thread is inside a statement waiting
// for those rows. The clock starts once the rows are held.
//
//     fbtest::SelfEndingHold hold(server, path, "update T set V = 2 where ID = 1",
//                                 1500, fbtest::SelfEndingHold::End::Commit);
//     ASSERT_TRUE(hold.holding()) << hold.error().toStdString();
class SelfEndingHold {
public:
    enum class End { Commit, Rollback };

    SelfEndingHold(const FirebirdServer &server, const QString &databasePath,
                   const QString &statement, int endAfterMs, End end);
    ~SelfEndingHold();
    SelfEndingHold(const SelfEndingHold &) = delete;
    SelfEndingHold &operator=(const SelfEndingHold &) = delete;

    bool holding() const { return m_holding; }
    QString error() const { return m_error; }
    // Waits until the transaction has ended and the client has gone.
    bool waitEnded(int ms = 30000);

private:
    QProcess m_client;
    bool m_holding = false;
    QString m_error;
};

} // namespace fbtest
