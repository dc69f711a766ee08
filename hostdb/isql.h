#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <functional>

// The result of one run of the command-line SQL client.
struct IsqlResult {
    bool ok = false;  // ran and ended with exit code 0 (no statement failed)
    QString output;   // what the statements printed
    QString messages; // error and warning messages
    QString error;    // why the run failed, for a message to the user
};

// The path of the command-line SQL client, or an empty text when it is missing.
QString isqlProgram();

// Where and how the client connects. A database path alone converts to one.
struct IsqlConnection {
    IsqlConnection(const QString &database = {}) : database(database) {}

    QString database; // empty: the script creates or connects itself
    QString user = QStringLiteral("SYSDBA");
    QString password;                // none for an embedded file
    QProcessEnvironment environment; // empty: the program's own
    bool stopAtFirstError = false;
};

// Runs the client on a script in UTF-8 (connection character set UTF8). With a
// database path it connects to that file first; otherwise the script creates
// or connects itself. The script text is fed in pieces by `feed`, which appends
// to the buffer it is given and returns false when nothing is left; the pieces
// go to a temporary file, so scripts of hundreds of megabytes stay out of memory.
IsqlResult runIsql(const std::function<bool(QByteArray &)> &feed,
                   const IsqlConnection &connection = {});
IsqlResult runIsql(const QString &script, const IsqlConnection &connection = {});

// A text as an SQL string literal in single quotes.
QString sqlQuoted(const QString &text);
