/*
 * Finds the command-line SQL client and runs it on a script. The feed form collects the script in
 * pieces of about one megabyte into a temporary file. It then starts the client on that file with
 * the given user, optional password, database and environment, and gathers its output until it
 * exits. A failed run becomes a short message with the dialect 1 date warnings filtered out. The
 * text form wraps a whole script as a single-piece feed, and sqlQuoted makes string literals.
 */
#include "hostdb/isql.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

QString isqlProgram()
{
    // The environment variable wins even over an installed client. When PATH has no isql-fb,
    // /usr/bin is searched as well.
    const QString override = qEnvironmentVariable("VELMORA_ISQL");
    if (!override.isEmpty())
        return override;
    QString path = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (path.isEmpty())
        path =
            QStandardPaths::findExecutable(QStringLiteral("isql-fb"), {QStringLiteral("/usr/bin")});
    return path;
}

IsqlResult runIsql(const std::function<bool(QByteArray &)> &feed, const IsqlConnection &connection)
{
    IsqlResult result;
    const QString program = isqlProgram();
    if (program.isEmpty()) {
        result.error = QStringLiteral("The SQL client isql-fb is not installed.");
        return result;
    }
    // The client reads a script file far faster than its standard input.
    QTemporaryFile scriptFile(QDir::temp().filePath(QStringLiteral("velmora-isql-XXXXXX.sql")));
    if (!scriptFile.open()) {
        result.error =
            QStringLiteral("Cannot write a script file: %1").arg(scriptFile.errorString());
        return result;
    }
    QByteArray chunk;
    for (bool more = true; more;) {
        chunk.clear();
        // The feed is called until the chunk reaches 1 << 20 = 1048576 bytes or the feed says it
        // is done. A piece can overshoot the limit: with 300 KB pieces, four calls give a 1.2 MB
        // chunk.
        while (more && chunk.size() < (1 << 20))
            more = feed(chunk);
        // A short write counts as a failure, just like an error.
        if (scriptFile.write(chunk) != chunk.size()) {
            result.error =
                QStringLiteral("Cannot write a script file: %1").arg(scriptFile.errorString());
            return result;
        }
    }
    // Closing flushes the file before the client reads it.
    scriptFile.close();

    // -ch UTF8 matches the encoding the feed and the text form produce.
    QStringList arguments{QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8"),
                          QStringLiteral("-user"), connection.user};
    if (!connection.password.isEmpty())
        arguments << QStringLiteral("-password") << connection.password;
    if (connection.stopAtFirstError)
        arguments << QStringLiteral("-b");
    arguments << QStringLiteral("-i") << scriptFile.fileName();
    // The database path goes last. Without it, the script must CREATE or CONNECT itself.
    if (!connection.database.isEmpty())
        arguments << connection.database;

    QProcess process;
    if (!connection.environment.isEmpty())
        process.setProcessEnvironment(connection.environment);
    // A null standard input keeps the client from waiting on a terminal.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        result.error = QStringLiteral("Cannot start %1: %2").arg(program, process.errorString());
        return result;
    }
    QByteArray out;
    QByteArray err;
    // Reading in one-second steps while the client runs keeps the pipes drained, so a long output
    // cannot stall it.
    while (process.state() != QProcess::NotRunning) {
        process.waitForFinished(1000);
        out += process.readAllStandardOutput();
        err += process.readAllStandardError();
    }
    out += process.readAllStandardOutput();
    err += process.readAllStandardError();
    result.output = QString::fromUtf8(out);
    result.messages = QString::fromUtf8(err);
    // A crash counts as a failure even when the exit code happens to be 0.
    result.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!result.ok) {
        // Warnings come with every DATE column in dialect 1; the error is what matters.
        QStringList lines;
        for (const QString &line : result.messages.split(QLatin1Char('\n'))) {
            if (line.contains(QLatin1String("warning code = 301")) ||
                line.contains(QLatin1String("DATE data type is now called TIMESTAMP")) ||
                line.trimmed().isEmpty())
                continue;
            lines << line.trimmed();
        }
        // When only filtered lines remain, the exit code is the message.
        result.error =
            lines.isEmpty()
                ? QStringLiteral("%1 ended with exit code %2").arg(program).arg(process.exitCode())
                : lines.join(QLatin1Char('\n'));
    }
    return result;
}

IsqlResult runIsql(const QString &script, const IsqlConnection &connection)
{
    // The script is appended on the first call only, and that call already returns false, so it is
    // one piece.
    bool fed = false;
    return runIsql(
        [&](QByteArray &buffer) {
            if (!fed)
                buffer += script.toUtf8();
            fed = true;
            return false;
        },
        connection);
}

QString sqlQuoted(const QString &text)
{
    QString quoted = text;
    // Quotes are doubled, so O'Brien becomes 'O''Brien'.
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}
