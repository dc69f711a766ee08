#pragma once

#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// Test support for areas that need a real Firebird database: an embedded
// dialect-1 WIN1250 database in a temporary folder, the dbengine.ini that points
// the program's engine at it, and a private Firebird server on 127.0.0.1.
//
//     fbtest::TempDatabase db;                       // creates dir()/kvt.fdb
//     ASSERT_TRUE(db.ok()) << db.error().toStdString();
//     db.runScript("create table T (ID integer);");   // isql, before the engine opens it
//     fbtest::ScopedEngineConfig config(db.writeEngineConfig("KVT"));
//     ... TDatabase with AliasName "KVT" ...
//     Session().Close();                              // stop the engine at the end
//
// Link velmora_firebird_test and include "tests/support/firebird/firebird_fixture.h".
namespace fbtest {

// One alias section of a dbengine.ini.
struct AliasConfig {
    QString name = QStringLiteral("KVT");
    QString serverName; // a file, or host[/port]:path
    QString userName = QStringLiteral("SYSDBA");
    QString langDriver = QStringLiteral("WIN1250");
    int dialect = 1;
    QString driver = QStringLiteral("FIREBIRD");
};

// Writes a dbengine.ini with an [ENGINE] section naming the client library and
// one section per alias. Returns false when the file cannot be written.
bool writeEngineConfig(const QString &iniPath, const QList<AliasConfig> &aliases,
                       const QString &clientLibrary = QStringLiteral("libfbclient.so.2"));

// Sets DBENGINE_INI for its lifetime and restores the previous value after.
class ScopedEngineConfig {
public:
    explicit ScopedEngineConfig(const QString &iniPath);
    ~ScopedEngineConfig();

private:
    QByteArray m_previous;
    bool m_hadPrevious;
};

struct IsqlResult {
    bool ok = false; // exit code 0 and no error output
    QString output;  // standard output and error
};

// Runs isql in a process of its own with script (sent in code page 1250) on its
// input. database may be empty when the script creates or connects itself.
IsqlResult
runIsql(const QString &script, const QString &database = {}, const QString &user = {},
        const QString &password = {},
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

// An embedded database file in a fresh temporary folder, removed with the
// object. The engine of one process owns an embedded file while it has it open:
// run scripts before the test's own engine opens it (or after it closed it).
class TempDatabase {
public:
    explicit TempDatabase(const QString &fileName = QStringLiteral("kvt.fdb"));

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    // The folder, with a trailing "/".
    QString dir() const;
    QString path() const { return m_path; }
    QString filePath(const QString &name) const;

    // Runs an isql script connected to the database; statements end with ";".
    IsqlResult runScript(const QString &script) const;

    // Writes dir()/dbengine.ini with the alias pointing at this file (a
    // relative SERVER NAME) and returns its path.
    QString
    writeEngineConfig(const QString &alias = QStringLiteral("KVT"),
                      const QString &clientLibrary = QStringLiteral("libfbclient.so.2")) const;

private:
    QTemporaryDir m_dir;
    QString m_path;
    bool m_ok = false;
    QString m_error;
};

// A Firebird server of its own: a temporary root folder with its own
// configuration, security database and SYSDBA password, listening on 127.0.0.1
// on a free port. Stopped and removed with the object.
class FirebirdServer {
public:
    FirebirdServer();
    ~FirebirdServer();
    FirebirdServer(const FirebirdServer &) = delete;
    FirebirdServer &operator=(const FirebirdServer &) = delete;

    // Lines added to the server's configuration; set before start().
    void setExtraConfiguration(const QString &lines) { m_extraConfiguration = lines; }
    // Starts the server and waits until it accepts connections.
    bool start();
    void stop();
    // Starts a stopped server again on the same port, with the same databases,
    // and waits until it accepts connections.
    bool startAgain();
    bool running() const;
    // The server's process, for signals; 0 while it is not running.
    qint64 processId() const;
    QString error() const { return m_error; }

    int port() const { return m_port; }
    QString password() const { return m_password; }
    // A folder the server may keep databases in, with a trailing "/".
    QString dataDir() const;
    // "127.0.0.1/port:path" for a database of this server.
    QString serverName(const QString &databasePath) const;

    // Creates a dialect-1 WIN1250 database through the server and runs script on
    // it (may be empty). Returns false with error() set on failure.
    bool createDatabase(const QString &databasePath, const QString &script = {});
    IsqlResult runScript(const QString &databasePath, const QString &script) const;

private:
    bool launch();

    struct Private;
    std::unique_ptr<Private> d;
    int m_port = 0;
    QString m_password;
    QString m_error;
    QString m_extraConfiguration;
};

} // namespace fbtest
