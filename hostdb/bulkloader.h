#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>

// Loads many rows into a database file in one transaction through prepared
// statements. The command-line client compiles every statement anew, which
// makes it several times slower for the hundreds of thousands of rows of a
// large demo database.
//
// Values travel as text (connection character set UTF8); the server converts
// them to each column's type, so '24.86' fills a NUMERIC and '1.1.2022' a DATE.
class BulkLoader {
public:
    BulkLoader();
    ~BulkLoader(); // rolls back what is not committed
    BulkLoader(const BulkLoader &) = delete;
    BulkLoader &operator=(const BulkLoader &) = delete;

    // Attaches to an existing database file (embedded, user SYSDBA) and
    // starts the transaction.
    bool open(const QString &path);

    // Prepares a statement with '?' parameters; gives its handle, -1 on failure.
    int prepare(const QString &sql);

    // Runs a prepared statement; a value without text is null.
    bool execute(int statement, const QList<std::optional<QString>> &values);

    // Runs a statement without parameters.
    bool executeImmediate(const QString &sql);

    // Commits the transaction and detaches.
    bool commit();

    // The engine's message of the last failure.
    QString errorText() const { return m_error; }

private:
    struct Engine;
    struct Statement;
    bool check(const char *what);

    std::unique_ptr<Engine> m_engine;
    std::vector<std::unique_ptr<Statement>> m_statements;
    QString m_error;
};
