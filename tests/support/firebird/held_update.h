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

} // namespace fbtest
