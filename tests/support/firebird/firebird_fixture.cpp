#include "tests/support/firebird/firebird_fixture.h"

#include "platform/cp1250.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <QThread>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fbtest {

namespace {

QString isqlProgram()
{
    // Takes the first candidate that is executable; otherwise the bare name is left to be found on
    // the search path.
    for (const char *candidate : {"/usr/bin/isql-fb", "/usr/bin/isql"}) {
        if (QFileInfo(QString::fromLatin1(candidate)).isExecutable())
            return QString::fromLatin1(candidate);
    }
    return QStringLiteral("isql-fb");
}

// The installed Firebird root: messages, character sets and plug-ins.
QString firebirdRoot()
{
    // Takes the first /usr/lib subfolder, in entryList order, that holds firebird/3.0/plugins, for
    // multiarch layouts.
    const QStringList roots = QDir(QStringLiteral("/usr/lib")).entryList(QDir::Dirs);
    for (const QString &dir : roots) {
        const QString root = QStringLiteral("/usr/lib/%1/firebird/3.0").arg(dir);
        if (QFileInfo::exists(root + QStringLiteral("/plugins")))
            return root;
    }
    return QStringLiteral("/usr/lib/firebird/3.0");
}

QString sqlQuote(const QString &text)
{
    QString quoted = text;
    // Single quotes are doubled: O'Neil becomes 'O''Neil'.
    quoted.replace(u'\'', QLatin1String("''"));
    return u'\'' + quoted + u'\'';
}

int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    // Binding to port 0 lets the kernel choose an unused loopback port, which is read back before
    // the socket closes. Returns 0 on any failure. The port is only free at that moment, which is
    // why start() retries with another one.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    int port = 0;
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

bool accepts(int port)
{
    // True only when a TCP connect to the loopback port succeeds; launch() polls it to tell when
    // the server is ready.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(std::uint16_t(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Success needs every byte written and the flush to succeed.
    return file.write(content) == content.size() && file.flush();
}

QString randomPassword()
{
    // Look-alike characters (l, o, I, O, 0, 1) are left out. The "- 1" keeps the terminating NUL
    // from being chosen.
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString password;
    for (int i = 0; i < 10; ++i)
        password +=
            QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet) - 1)]);
    return password;
}

} // namespace

bool writeEngineConfig(const QString &iniPath, const QList<AliasConfig> &aliases,
                       const QString &clientLibrary)
{
    // Empty strings and a dialect of 0 or less omit their key. The defaults give DRIVER=FIREBIRD,
    // USER NAME=SYSDBA, LANGDRIVER=WIN1250 and SQL DIALECT=1 under [KVT].
    QString text = QStringLiteral("[ENGINE]\nCLIENT LIBRARY=%1\n").arg(clientLibrary);
    for (const AliasConfig &a : aliases) {
        text += QStringLiteral("[%1]\n").arg(a.name);
        if (!a.driver.isEmpty())
            text += QStringLiteral("DRIVER=%1\n").arg(a.driver);
        if (!a.serverName.isEmpty())
            text += QStringLiteral("SERVER NAME=%1\n").arg(a.serverName);
        if (!a.userName.isEmpty())
            text += QStringLiteral("USER NAME=%1\n").arg(a.userName);
        if (!a.langDriver.isEmpty())
            text += QStringLiteral("LANGDRIVER=%1\n").arg(a.langDriver);
        if (a.dialect > 0)
            text += QStringLiteral("SQL DIALECT=%1\n").arg(a.dialect);
    }
    return writeFile(iniPath, text.toUtf8());
}

ScopedEngineConfig::ScopedEngineConfig(const QString &iniPath)
    : m_previous(qgetenv("DBENGINE_INI")), m_hadPrevious(qEnvironmentVariableIsSet("DBENGINE_INI"))
{
    // Recording whether the variable was set lets a set-but-empty value be restored rather than
    // removed.
    qputenv("DBENGINE_INI", QFile::encodeName(iniPath));
}

ScopedEngineConfig::~ScopedEngineConfig()
{
    if (m_hadPrevious)
        qputenv("DBENGINE_INI", m_previous);
    else
        qunsetenv("DBENGINE_INI");
}

IsqlResult runIsql(const QString &script, const QString &database, const QString &user,
                   const QString &password, const QProcessEnvironment &environment)
{
    IsqlResult result;
    // isql drops bytes above 127 read from a pipe; from a file it keeps them.
    QTemporaryFile input(QDir::tempPath() + QStringLiteral("/velmora-isql-XXXXXX.sql"));
    QString full = script;
    // Without a final ";" isql would not run the last statement; an empty script becomes just ";".
    if (!full.trimmed().endsWith(u';'))
        full += u';';
    // The temporary file lives until this function returns, which is after isql has finished
    // reading it.
    if (!input.open() || input.write(toCp1250(full + QStringLiteral("\n"))) < 0 || !input.flush()) {
        result.output = QStringLiteral("cannot write the script: ") + input.errorString();
        return result;
    }
    QStringList arguments{QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-i"),
                          input.fileName()};
    // The WIN1250 connection character set applies only with a database argument; scripts that
    // connect themselves set their names with SET NAMES.
    if (!database.isEmpty())
        arguments << QStringLiteral("-ch") << QStringLiteral("WIN1250");
    if (!user.isEmpty())
        arguments << QStringLiteral("-user") << user;
    if (!password.isEmpty())
        arguments << QStringLiteral("-password") << password;
    if (!database.isEmpty())
        arguments << database;
    QProcess isql;
    isql.setProcessEnvironment(environment);
    isql.setProcessChannelMode(QProcess::MergedChannels);
    // A null input keeps isql from waiting on the terminal once the script file ends.
    isql.setStandardInputFile(QProcess::nullDevice());
    isql.start(isqlProgram(), arguments);
    if (!isql.waitForStarted(30000)) {
        result.output = QStringLiteral("isql did not start: ") + isql.errorString();
        return result;
    }
    // A hung isql is killed after two minutes, and ok stays false.
    if (!isql.waitForFinished(120000)) {
        isql.kill();
        isql.waitForFinished(5000);
        result.output = QStringLiteral("isql did not finish");
        return result;
    }
    result.output = fromCp1250(isql.readAll());
    // A crash, or a nonzero exit from a failed statement, leaves ok false while output keeps
    // isql's messages.
    result.ok = isql.exitStatus() == QProcess::NormalExit && isql.exitCode() == 0;
    return result;
}

// ---------------------------------------------------------------- TempDatabase

TempDatabase::TempDatabase(const QString &fileName)
    : m_dir(QDir::tempPath() + QStringLiteral("/velmora-db-XXXXXX"))
{
    // Without a folder there is no path, and ok() stays false.
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder: ") + m_dir.errorString();
        return;
    }
    m_path = m_dir.filePath(fileName);
    // No database argument and no password are passed, so isql creates the file through the
    // embedded engine.
    const IsqlResult r = runIsql(
        QStringLiteral("SET SQL DIALECT 1;\nSET NAMES WIN1250;\nCREATE DATABASE %1 USER 'SYSDBA' "
                       "PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1250;\n")
            .arg(sqlQuote(m_path)));
    // Both a clean isql exit and the file's presence are required.
    m_ok = r.ok && QFileInfo::exists(m_path);
    if (!m_ok)
        m_error = QStringLiteral("cannot create %1: %2").arg(m_path, r.output);
}

QString TempDatabase::dir() const
{
    return m_dir.path() + u'/';
}

QString TempDatabase::filePath(const QString &name) const
{
    return m_dir.filePath(name);
}

IsqlResult TempDatabase::runScript(const QString &script) const
{
    return runIsql(script, m_path, QStringLiteral("SYSDBA"));
}

QString TempDatabase::writeEngineConfig(const QString &alias, const QString &clientLibrary) const
{
    AliasConfig a;
    a.name = alias;
    // Only the file name is written, making SERVER NAME relative to the folder that also holds the
    // ini file.
    a.serverName = QFileInfo(m_path).fileName();
    const QString ini = filePath(QStringLiteral("dbengine.ini"));
    fbtest::writeEngineConfig(ini, {a}, clientLibrary);
    return ini;
}

// ---------------------------------------------------------------- FirebirdServer

struct FirebirdServer::Private {
    // The root folder is deleted when Private is destroyed; ~FirebirdServer calls stop() first, so
    // the process has exited by then.
    QTemporaryDir root{QDir::tempPath() + QStringLiteral("/velmora-fbserver-XXXXXX")};
    QProcess process;
    QProcessEnvironment environment;
};

FirebirdServer::FirebirdServer() : d(std::make_unique<Private>()) {}

FirebirdServer::~FirebirdServer()
{
    stop();
}

QString FirebirdServer::dataDir() const
{
    return d->root.path() + QStringLiteral("/data/");
}

QString FirebirdServer::serverName(const QString &databasePath) const
{
    return QStringLiteral("127.0.0.1/%1:%2").arg(m_port).arg(databasePath);
}

qint64 FirebirdServer::processId() const
{
    return d->process.processId();
}

bool FirebirdServer::running() const
{
    return d->process.state() == QProcess::Running;
}

bool FirebirdServer::start()
{
    // An already running server is left as it is, so extra configuration set afterwards has no
    // effect until a restart.
    if (running())
        return true;
    if (!d->root.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    const QString root = d->root.path();
    const QString installed = firebirdRoot();
    for (const char *entry :
         {"UDF", "firebird.msg", "lib", "plugins", "plugins.conf", "fbtrace.conf"}) {
        const QString target = installed + u'/' + QLatin1String(entry);
        const QString link = root + u'/' + QLatin1String(entry);
        // Existing links are kept, so running this again in the same root does not fail on them.
        if (QFileInfo::exists(target) && !QFileInfo::exists(link))
            QFile::link(target, link);
    }
    for (const char *sub : {"lock", "tmp", "data", "intl"})
        QDir(root).mkpath(QLatin1String(sub));
    // The character set module is refused from outside the root: copy it.
    const QDir intl(installed + QStringLiteral("/intl"));
    for (const QString &file : intl.entryList(QDir::Files)) {
        const QString copy = root + QStringLiteral("/intl/") + file;
        if (!QFileInfo::exists(copy))
            QFile::copy(intl.filePath(file), copy);
    }
    writeFile(root + QStringLiteral("/databases.conf"), QByteArray());

    // Both the embedded isql that creates the security database and the server process use this
    // environment, so both read this root's firebird.conf.
    d->environment = QProcessEnvironment::systemEnvironment();
    d->environment.insert(QStringLiteral("FIREBIRD"), root);
    d->environment.insert(QStringLiteral("FIREBIRD_LOCK"), root + QStringLiteral("/lock"));
    d->environment.insert(QStringLiteral("FIREBIRD_TMP"), root + QStringLiteral("/tmp"));

    // The security database and its SYSDBA, made by the embedded engine under
    // this root's configuration.
    m_password = randomPassword();
    const QString security = root + QStringLiteral("/security3.fdb");
    // Each of up to five attempts takes a fresh port and rewrites firebird.conf before launching.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = freePort();
        if (m_port == 0) {
            m_error = QStringLiteral("no free port");
            return false;
        }
        // An IPC name containing the port keeps two servers from sharing one. Extra configuration
        // lines come last.
        const QString conf = QStringLiteral("RemoteServicePort = %1\n"
                                            "RemoteBindAddress = 127.0.0.1\n"
                                            "SecurityDatabase = %2\n"
                                            "ServerMode = Super\n"
                                            "UdfAccess = None\n"
                                            "IpcName = velmora_%1\n")
                                 .arg(m_port)
                                 .arg(security) +
                             m_extraConfiguration;
        writeFile(root + QStringLiteral("/firebird.conf"), conf.toUtf8());
        // The security database and its SYSDBA are created only on the first attempt; later
        // attempts reuse them.
        if (!QFileInfo::exists(security)) {
            const IsqlResult r =
                runIsql(QStringLiteral("CREATE DATABASE %1 USER 'SYSDBA';\n"
                                       "CREATE USER SYSDBA PASSWORD %2;\nCOMMIT;\n")
                            .arg(sqlQuote(security), sqlQuote(m_password)),
                        {}, {}, {}, d->environment);
            if (!r.ok) {
                m_error = QStringLiteral("cannot create the security database: ") + r.output;
                return false;
            }
        }
        if (launch())
            return true;
        // A binary that cannot be run will not run on another port either, so there is no retry.
        if (d->process.error() == QProcess::FailedToStart)
            return false;
        // Someone else took the port, or the server gave up: try another.
        stop();
    }
    // After five failed attempts, the message carries whatever the last server process wrote.
    m_error = QStringLiteral("the server does not accept connections: ") +
              QString::fromLocal8Bit(d->process.readAll());
    return false;
}

bool FirebirdServer::launch()
{
    d->process.setProcessEnvironment(d->environment);
    d->process.setProcessChannelMode(QProcess::MergedChannels);
    d->process.start(QStringLiteral("/usr/sbin/firebird"), {});
    if (!d->process.waitForStarted(10000)) {
        m_error = QStringLiteral("the server did not start: ") + d->process.errorString();
        return false;
    }
    const QDeadlineTimer deadline(20000);
    // Polls every 20 ms for up to 20 seconds and stops early if the process exits. The final test
    // repeats both conditions, so a timeout or an exit returns false.
    while (!deadline.hasExpired() && running() && !accepts(m_port))
        QThread::msleep(20);
    return running() && accepts(m_port);
}

bool FirebirdServer::startAgain()
{
    if (running())
        return true;
    // Port 0 means start() never got as far as choosing a port, so a full start is needed.
    if (m_port == 0)
        return start();
    // The existing firebird.conf, security database and data folder in the root are reused.
    if (launch())
        return true;
    m_error = QStringLiteral("the server did not come back on port %1").arg(m_port);
    return false;
}

void FirebirdServer::stop()
{
    // Calling this again, or from the destructor after an explicit stop, does nothing.
    if (d->process.state() == QProcess::NotRunning)
        return;
    // After serving clients the server may linger for many seconds on its way
    // out; its databases are thrown away, so it need not finish tidily.
    d->process.terminate();
    // A server that ignores terminate for 2 seconds is killed.
    if (!d->process.waitForFinished(2000)) {
        d->process.kill();
        d->process.waitForFinished(5000);
    }
}

bool FirebirdServer::createDatabase(const QString &databasePath, const QString &script)
{
    // The server name makes creation go through the server with the SYSDBA password. The script
    // then runs in the same isql session, followed by COMMIT.
    const IsqlResult r = runIsql(
        QStringLiteral("SET SQL DIALECT 1;\nSET NAMES WIN1250;\nCREATE DATABASE %1 USER 'SYSDBA' "
                       "PASSWORD %2 PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1250;\n%3\nCOMMIT;\n")
            .arg(sqlQuote(serverName(databasePath)), sqlQuote(m_password), script));
    if (!r.ok)
        m_error = QStringLiteral("cannot create %1: %2").arg(databasePath, r.output);
    return r.ok;
}

IsqlResult FirebirdServer::runScript(const QString &databasePath, const QString &script) const
{
    // Connects through the server as SYSDBA, so it needs a running server started by start().
    return runIsql(script, serverName(databasePath), QStringLiteral("SYSDBA"), m_password);
}

} // namespace fbtest
