/*
 * Loads rows through the Firebird client library opened with dlopen, keeping one attachment and
 * one transaction from open() until commit(). open() must come first; prepare() then compiles each
 * statement once and records its parameter descriptors, execute() binds every value as nullable
 * UTF-8 text and runs it, and commit() drops the statements, commits and detaches. The database is
 * attached with forced writes off; Engine remembers that and reattaches once with them on, from
 * commit() or, when the loader is destroyed before that, from its destructor after rollback. Every
 * engine call writes the shared status vector, which check() turns into m_error.
 */
#include "hostdb/bulkloader.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>
#include <ibase.h>
#include <vector>

namespace {

// Character set id placed in each text parameter's sqlsubtype so the server reads the bytes as
// UTF-8, matching the connection's lc_ctype.
constexpr short kUtf8CharacterSet = 4;

} // namespace

// The few client entries the loader needs, resolved from the client library
// at run time like the rest of the program does.
struct BulkLoader::Engine {
    void *library = nullptr;
    decltype(&isc_attach_database) attach = nullptr;
    decltype(&isc_detach_database) detach = nullptr;
    decltype(&isc_start_transaction) start = nullptr;
    decltype(&isc_commit_transaction) commit = nullptr;
    decltype(&isc_rollback_transaction) rollback = nullptr;
    decltype(&isc_dsql_allocate_statement) allocate = nullptr;
    decltype(&isc_dsql_prepare) prepare = nullptr;
    decltype(&isc_dsql_describe_bind) describeBind = nullptr;
    decltype(&isc_dsql_execute) execute = nullptr;
    decltype(&isc_dsql_execute_immediate) executeImmediate = nullptr;
    decltype(&isc_dsql_free_statement) freeStatement = nullptr;
    decltype(&fb_interpret) interpret = nullptr;

    // Shared by every call; check() must read it right after a call, before the next one
    // overwrites it.
    ISC_STATUS_ARRAY status{};
    isc_db_handle database = 0;
    isc_tr_handle transaction = 0;
    // Set only when the attach that turned forced writes off succeeded, so restoreForcedWrites
    // never reattaches to a file whose mode was not changed.
    bool forcedWritesOff = false;
    QString path;

    // User SYSDBA, character set UTF8, a large page cache and the forced-write mode.
    QByteArray dpb(bool forcedWrites) const
    {
        const QByteArray user = "SYSDBA";
        const QByteArray characterSet = "UTF8";
        QByteArray b;
        b += char(isc_dpb_version1);
        b += char(isc_dpb_user_name);
        b += char(user.size());
        b += user;
        b += char(isc_dpb_lc_ctype);
        b += char(characterSet.size());
        b += characterSet;
        b += char(isc_dpb_num_buffers);
        b += char(4);
        // Sent as four bytes, low byte first: 8192 is 0x2000, giving 00 20 00 00.
        const quint32 buffers = 8192;
        b += char(buffers & 0xFF);
        b += char((buffers >> 8) & 0xFF);
        b += char((buffers >> 16) & 0xFF);
        b += char((buffers >> 24) & 0xFF);
        b += char(isc_dpb_force_write);
        b += char(1);
        b += char(forcedWrites ? 1 : 0);
        return b;
    }

    // Switches forced writes back on after a load.
    void restoreForcedWrites()
    {
        if (!forcedWritesOff)
            return;
        // Clearing the flag first makes any later call, such as the destructor's after commit(),
        // return at once, even when this reattach fails.
        forcedWritesOff = false;
        const QByteArray file = QFile::encodeName(path);
        const QByteArray b = dpb(true);
        isc_db_handle handle = 0;
        // A separate, short attachment whose parameter block sets forced writes on; its result is
        // not reported because this also runs from the destructor.
        if (!attach(status, 0, file.constData(), &handle, short(b.size()), b.constData()))
            detach(status, &handle);
    }

    bool load(QString *error)
    {
        library = dlopen("libfbclient.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            *error = QStringLiteral("Cannot load the database client library libfbclient.so.2.");
            return false;
        }
        // Casts the dlsym result to the exact pointer type of the member it fills, so each entry
        // keeps its declared signature.
        const auto resolve = [&](auto &entry, const char *name) {
            entry =
                reinterpret_cast<std::remove_reference_t<decltype(entry)>>(dlsym(library, name));
            return entry != nullptr;
        };
        // The && chain stops at the first missing symbol; the library stays loaded and is closed
        // by the destructor when open() resets the engine.
        if (resolve(attach, "isc_attach_database") && resolve(detach, "isc_detach_database") &&
            resolve(start, "isc_start_transaction") && resolve(commit, "isc_commit_transaction") &&
            resolve(rollback, "isc_rollback_transaction") &&
            resolve(allocate, "isc_dsql_allocate_statement") &&
            resolve(prepare, "isc_dsql_prepare") &&
            resolve(describeBind, "isc_dsql_describe_bind") &&
            resolve(execute, "isc_dsql_execute") &&
            resolve(executeImmediate, "isc_dsql_execute_immediate") &&
            resolve(freeStatement, "isc_dsql_free_statement") && resolve(interpret, "fb_interpret"))
            return true;
        *error = QStringLiteral("The database client library lacks an entry the loader needs.");
        return false;
    }

    ~Engine()
    {
        // Rollback comes before detach, so an engine destroyed before commit() discards the
        // uncommitted rows; forced writes are restored only after the main attachment is gone.
        if (transaction)
            rollback(status, &transaction);
        if (database)
            detach(status, &database);
        restoreForcedWrites();
        if (library)
            dlclose(library);
    }
};

struct BulkLoader::Statement {
    isc_stmt_handle handle = 0;
    // Raw bytes sized by XSQLDA_LENGTH for the parameter count; parameters() views them as an
    // XSQLDA.
    std::vector<char> sqlda;
    // One text buffer and one null indicator per parameter, held here because the XSQLDA points
    // into them while execute runs.
    std::vector<QByteArray> values;
    std::vector<short> nulls;

    XSQLDA *parameters() { return reinterpret_cast<XSQLDA *>(sqlda.data()); }
};

BulkLoader::BulkLoader() = default;

BulkLoader::~BulkLoader()
{
    // Only statements still holding a handle are dropped, since commit() zeroes them; m_engine is
    // destroyed after this body, so its rollback and detach follow the freeing of the statements.
    if (m_engine) {
        for (auto &statement : m_statements) {
            if (statement->handle)
                m_engine->freeStatement(m_engine->status, &statement->handle, DSQL_drop);
        }
    }
}

bool BulkLoader::check(const char *what)
{
    // The vector reports an error only when its first word is 1 and its second is non-zero;
    // anything else counts as success.
    if (m_engine->status[0] != 1 || m_engine->status[1] == 0)
        return true;
    QStringList parts;
    const ISC_STATUS *vector = m_engine->status;
    char buffer[1024];
    // fb_interpret advances vector past each message, so the loop collects the whole chain, giving
    // text such as "attach: first; second".
    while (m_engine->interpret(buffer, sizeof buffer, &vector) > 0)
        parts << QString::fromLocal8Bit(buffer);
    m_error = QStringLiteral("%1: %2").arg(QLatin1String(what), parts.join(QLatin1String("; ")));
    return false;
}

bool BulkLoader::open(const QString &path)
{
    m_engine = std::make_unique<Engine>();
    if (!m_engine->load(&m_error)) {
        m_engine.reset();
        return false;
    }
    // Stored as an absolute path because restoreForcedWrites later attaches to the same file on
    // its own.
    m_engine->path = QFileInfo(path).absoluteFilePath();
    // Pages are written as the cache fills; with forced writes each write
    // waits for the disk, which makes a large load several times slower. The
    // mode is the database's own and is switched back on at the end.
    const QByteArray file = QFile::encodeName(m_engine->path);
    const QByteArray dpb = m_engine->dpb(false);
    m_engine->attach(m_engine->status, 0, file.constData(), &m_engine->database, short(dpb.size()),
                     dpb.constData());
    // Read before check(), which does not change the status; on a failed attach the flag stays
    // false and nothing is restored later.
    m_engine->forcedWritesOff = !m_engine->status[1];
    if (!check("attach"))
        return false;
    m_engine->start(m_engine->status, &m_engine->transaction, 1, &m_engine->database, 0, nullptr);
    // One transaction over the single attachment; every prepare and execute runs inside it until
    // commit().
    return check("start transaction");
}

int BulkLoader::prepare(const QString &sql)
{
    if (!m_engine || !m_engine->transaction) {
        m_error = QStringLiteral("prepare: no open database");
        return -1;
    }
    auto statement = std::make_unique<Statement>();
    m_engine->allocate(m_engine->status, &m_engine->database, &statement->handle);
    if (!check("allocate statement"))
        return -1;
    // Stored before preparing, so a handle allocated for a statement that then fails to prepare is
    // still dropped by the destructor; that statement keeps its slot in m_statements.
    m_statements.push_back(std::move(statement));
    Statement &s = *m_statements.back();
    const QByteArray text = sql.toUtf8();
    m_engine->prepare(m_engine->status, &m_engine->transaction, &s.handle, 0, text.constData(),
                      SQL_DIALECT_V5, nullptr);
    if (!check("prepare"))
        return -1;

    // Describe with room for one parameter, then grow to the reported count and describe again: 3
    // parameters pass once with sqln 1, see sqld 3, pass again with sqln 3 and stop; a statement
    // with none stops at once.
    short count = 1;
    for (;;) {
        // assign reallocates the buffer, so parameters() is called afresh after it rather than
        // keeping an old pointer.
        s.sqlda.assign(XSQLDA_LENGTH(count), 0);
        s.parameters()->version = SQLDA_VERSION1;
        s.parameters()->sqln = count;
        m_engine->describeBind(m_engine->status, &s.handle, SQLDA_VERSION1, s.parameters());
        if (!check("describe parameters"))
            return -1;
        if (s.parameters()->sqld <= count)
            break;
        count = s.parameters()->sqld;
    }
    const int parameters = s.parameters()->sqld;
    s.values.resize(parameters);
    s.nulls.resize(parameters);
    // The handle given back is the statement's index in m_statements.
    return int(m_statements.size()) - 1;
}

bool BulkLoader::execute(int statement, const QList<std::optional<QString>> &values)
{
    if (!m_engine || statement < 0 || statement >= int(m_statements.size())) {
        m_error = QStringLiteral("execute: no such statement");
        return false;
    }
    Statement &s = *m_statements[statement];
    XSQLDA *parameters = s.parameters();
    // Every parameter needs exactly one value, in order.
    if (values.size() != parameters->sqld) {
        m_error = QStringLiteral("execute: %1 values for %2 parameters")
                      .arg(values.size())
                      .arg(parameters->sqld);
        return false;
    }
    for (int i = 0; i < parameters->sqld; ++i) {
        XSQLVAR &var = parameters->sqlvar[i];
        // The bytes live in the Statement, so sqldata stays valid through the execute call; a null
        // gets an empty array and indicator -1.
        s.values[i] = values[i] ? values[i]->toUtf8() : QByteArray();
        s.nulls[i] = values[i] ? 0 : -1;
        // SQL_TEXT plus one is the nullable form, which makes the client consult sqlind; the
        // server converts the text to the column's own type.
        var.sqltype = SQL_TEXT + 1;
        var.sqlsubtype = kUtf8CharacterSet;
        var.sqlscale = 0;
        var.sqllen = short(s.values[i].size());
        var.sqldata = s.values[i].data();
        var.sqlind = &s.nulls[i];
    }
    m_engine->execute(m_engine->status, &m_engine->transaction, &s.handle, SQLDA_VERSION1,
                      parameters);
    return check("execute");
}

bool BulkLoader::executeImmediate(const QString &sql)
{
    if (!m_engine || !m_engine->transaction) {
        m_error = QStringLiteral("execute: no open database");
        return false;
    }
    const QByteArray text = sql.toUtf8();
    // Compiled and run in one call inside the open transaction, for statements without parameters.
    m_engine->executeImmediate(m_engine->status, &m_engine->database, &m_engine->transaction, 0,
                               text.constData(), SQL_DIALECT_V5, nullptr);
    return check("execute");
}

bool BulkLoader::commit()
{
    if (!m_engine || !m_engine->transaction) {
        m_error = QStringLiteral("commit: no open transaction");
        return false;
    }
    // Statements are dropped before the commit and their handles zeroed, so the BulkLoader
    // destructor does not free them a second time.
    for (auto &statement : m_statements) {
        m_engine->freeStatement(m_engine->status, &statement->handle, DSQL_drop);
        statement->handle = 0;
    }
    m_engine->commit(m_engine->status, &m_engine->transaction);
    if (!check("commit"))
        return false;
    // Detach comes before restoreForcedWrites, which opens its own attachment to switch the mode
    // back.
    m_engine->detach(m_engine->status, &m_engine->database);
    if (!check("detach"))
        return false;
    m_engine->restoreForcedWrites();
    // This reads the status left by the reattach; if restoring fails, commit() returns false
    // although the rows are already committed.
    return check("restore forced writes");
}
