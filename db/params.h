#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <vector>

enum class TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftLargeint,
    ftBoolean,
    ftFloat,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftMemo,
    ftBlob,
};

enum class TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

class TParams;

// One parameter reference of a query. All parameters of one name in a
// collection act as one: type, value and null state live on the first of them.
class TParam {
public:
    TParam(TParams *owner, const QString &name);

    QString Name() const { return m_name; }
    TParamType ParamType() const { return m_paramType; }
    void setParamType(TParamType type) { m_paramType = type; }

    TFieldType DataType() const;
    void setDataType(TFieldType type);
    bool IsNull() const;
    bool Bound() const;
    QVariant Value() const;

    void setAsDate(const QDate &date);
    void setAsTime(const QTime &time);
    void setAsDateTime(const QDateTime &dateTime);
    void setAsString(const QString &text);
    void setAsInteger(int value);
    void setAsSmallInt(int value);
    void setAsLargeInt(std::int64_t value);
    void setAsFloat(double value);
    void setAsBoolean(bool value);
    void setAsMemo(const QString &text);
    // Null, keeping the data type (so the value travels as a typed null).
    void Clear();

    QDate AsDate() const;
    QDateTime AsDateTime() const;
    QString AsString() const;
    std::int64_t AsLargeInt() const;
    int AsInteger() const { return int(AsLargeInt()); }
    double AsFloat() const;

    // The parameter whose state this one shares: the first of its name.
    TParam *reference();
    const TParam *reference() const;

    // Copies type, value and null state from another parameter.
    void Assign(const TParam &other);

private:
    friend class TParams;
    void set(TFieldType type, const QVariant &value);

    TParams *m_owner;
    QString m_name;
    TParamType m_paramType = TParamType::ptUnknown;
    TFieldType m_dataType = TFieldType::ftUnknown;
    QVariant m_data;
    bool m_null = true;
    bool m_bound = false;
};

// The parameters of a query, one per reference in text order.
class TParams {
public:
    TParams() = default;
    TParams(const TParams &other);
    TParams &operator=(const TParams &other);

    int Count() const { return int(m_items.size()); }
    TParam &Items(int index) { return *m_items.at(std::size_t(index)); }
    const TParam &Items(int index) const { return *m_items.at(std::size_t(index)); }
    TParam &operator[](int index) { return Items(index); }

    TParam &Add(const QString &name);
    void Clear() { m_items.clear(); }
    // The first parameter of that name, ignoring case, or nothing.
    TParam *FindParam(const QString &name);
    const TParam *FindParam(const QString &name) const;
    // Like FindParam, but fails with "Parameter '%s' not found".
    TParam &ParamByName(const QString &name);
    // Each parameter of other gives its state to the first parameter of the same
    // name here.
    void AssignValues(const TParams &other);

    // Prefix of this collection's error messages (the owning query's name).
    QString ownerName;

private:
    std::vector<std::unique_ptr<TParam>> m_items;
};

// Scans SQL text for parameter references ":name" (outside quotes) and returns
// the text with each replaced by "?"; names are appended to names in text order.
QString ParseSQL(const QString &sql, QStringList *names);
