#pragma once

#include <QString>

class TDatabase;
class TSession;

// The connection named databaseName, taken from the default session for one
// engine call and given back after, as a query takes it: opened first when it
// is not, created as a temporary one when no database object has that name.
// componentName prefixes the layer's own errors.
class TConnectionUse {
public:
    TConnectionUse(const QString &databaseName, const QString &componentName = {});
    ~TConnectionUse();
    TConnectionUse(const TConnectionUse &) = delete;
    TConnectionUse &operator=(const TConnectionUse &) = delete;

    TDatabase &database() const { return *m_database; }

private:
    TSession *m_session = nullptr;
    TDatabase *m_database = nullptr;
};
