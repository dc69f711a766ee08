#pragma once

#include "db/engine/engine.h"
#include "db/fields.h"
#include "db/params.h"
#include "db/strings.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class TDatabase;

// One SQL statement sent over a named connection; for a statement with a
// result, walks its rows.
class TQuery {
public:
    TQuery();
    ~TQuery();
    TQuery(const TQuery &) = delete;
    TQuery &operator=(const TQuery &) = delete;

    // Component name, used as a prefix of this object's error messages.
    QString Name() const { return m_name; }
    void setName(const QString &name);

    QString DatabaseName() const { return m_databaseName; }
    void setDatabaseName(const QString &name);
    QString SessionName() const { return m_sessionName; }
    void setSessionName(const QString &name);
    // The connection while the query uses it.
    TDatabase *Database() const { return m_database; }

    // The statement as a list of lines; any change closes the query and, with
    // ParamCheck on, parses the parameters anew.
    TStringList &SQL() { return m_sql; }
    const TStringList &SQL() const { return m_sql; }
    void setSQL(const QString &text) { m_sql.setText(text); }
    // The text sent to the server: the SQL text with every parameter reference
    // replaced by "?" when ParamCheck is on.
    QString Text() const { return m_text; }

    bool ParamCheck() const { return m_paramCheck; }
    void setParamCheck(bool check);
    TParams &Params() { return m_params; }
    const TParams &Params() const { return m_params; }
    TParam &ParamByName(const QString &name) { return m_params.ParamByName(name); }
    int ParamCount() const { return m_params.Count(); }

    bool UniDirectional() const { return m_uniDirectional; }
    void setUniDirectional(bool value);
    bool RequestLive() const { return m_requestLive; }
    void setRequestLive(bool value);

    // What the statement gives, vouched for by the caller: no rows (ExecSQL)
    // or one row of these columns (Open). It is then sent without a prepare
    // of its own, which saves a round trip; the engine falls back to one when
    // the server's answer does not fit. Only for a text without parameters.
    void setKnownResult(std::optional<std::vector<engine::FieldDesc>> columns)
    {
        m_knownResult = std::move(columns);
    }

    // Runs a statement that returns no rows.
    void ExecSQL();
    // Opens the statement's cursor and moves to the first row.
    void Open();
    void Close();
    bool Active() const { return m_cursor != nullptr; }

    bool Eof() const { return m_eof; }
    void Next();

    int FieldCount() const { return int(m_fields.size()); }
    // 0 for the first column.
    TField &Fields(int index);
    // Ignoring case; fails with "Field '%s' not found".
    TField &FieldByName(const QString &name);

    // Rows changed by the last execution; -1 until a statement has run or when
    // the engine cannot tell.
    std::int64_t RowsAffected() const { return m_rowsAffected; }

    // A statement is prepared only while an execution or an open cursor runs.
    bool Prepared() const { return m_statement != nullptr; }

    // While loading, a text change only computes Text; the parameters stay.
    void BeginLoading() { m_loading = true; }
    void Loaded() { m_loading = false; }

private:
    friend class TDatabase;
    void sqlChanging();
    void sqlChanged();
    [[noreturn]] void raise(const QString &message) const;
    void openConnection();
    void closeConnection();
    void prepareStatement(bool forCursor);
    void freeStatement();
    void bindParams();
    void createFields();
    void readRow();
    void fetchNext();
    void checkActive() const;

    QString m_name;
    QString m_databaseName;
    QString m_sessionName;
    TStringList m_sql;
    QString m_text;
    TParams m_params;
    bool m_paramCheck = true;
    bool m_uniDirectional = false;
    bool m_requestLive = false;
    std::optional<std::vector<engine::FieldDesc>> m_knownResult;
    bool m_loading = false;
    bool m_eof = true;
    bool m_forCursor = false;
    std::int64_t m_rowsAffected = -1;
    TDatabase *m_database = nullptr;
    int m_connectionUses = 0; // open cursor, execute
    engine::StatementHandle m_statement = nullptr;
    engine::CursorHandle m_cursor = nullptr;
    std::vector<std::unique_ptr<TField>> m_fields;
};
