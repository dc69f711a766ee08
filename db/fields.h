/*
 * Declares the column objects a query fills for its current row. The base TField holds the raw
 * engine value and the decoded text, and each subclass overrides the conversions its kind of
 * column supports. The query creates one object per result column, in column order, and calls
 * setValue for every row; the accessors only read that stored value. AsInteger and AsBoolean are
 * built on the virtual AsLargeInt, so a subclass that overrides AsLargeInt changes their results
 * too.
 */
#pragma once

#include "db/engine/engine.h"
#include "db/params.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>

class TDatabase;

// One column of an open query's current row.
class TField {
public:
    // The query passes a size only for String columns; every other kind keeps 0.
    TField(const QString &fieldName, TFieldType dataType, int fieldNo, int size = 0);
    virtual ~TField() = default;

    QString FieldName() const { return m_fieldName; }
    TFieldType DataType() const { return m_dataType; }
    // 1 for the first column.
    int FieldNo() const { return m_fieldNo; }
    int Size() const { return m_size; }

    bool IsNull() const { return m_value.isNull; }
    // The value as text; the empty text for null.
    virtual QString AsString() const;
    virtual std::int64_t AsLargeInt() const;
    // Narrows the 64-bit result to int without checking its range.
    int AsInteger() const { return int(AsLargeInt()); }
    virtual double AsFloat() const;
    virtual QDateTime AsDateTime() const;
    // Any nonzero whole number counts as true: a string field holding "2" is true, and one holding
    // "abc" is false because it converts to 0.
    bool AsBoolean() const { return AsLargeInt() != 0; }
    // The variant kind follows DataType, not the class of the object.
    QVariant Value() const;

    // Takes the current row's value from the engine.
    void setValue(const engine::FieldValue &value, const TDatabase *database);

protected:
    // Replaced by setValue for every row; the subclasses read it directly.
    engine::FieldValue m_value;
    QString m_text; // decoded text of String and Memo columns

private:
    QString m_fieldName;
    TFieldType m_dataType;
    int m_fieldNo;
    int m_size;
};

// 8, 16 and 32-bit whole numbers.
class TIntegerField : public TField {
public:
    using TField::TField;
    QString AsString() const override;
};

// Shares the integer text conversion; only its DataType differs.
class TSmallintField : public TIntegerField {
public:
    using TIntegerField::TIntegerField;
};

class TLargeintField : public TField {
public:
    using TField::TField;
    QString AsString() const override;
};

class TFloatField : public TField {
public:
    using TField::TField;
    QString AsString() const override;
};

// Scaled numbers (NUMERIC, DECIMAL).
class TBCDField : public TField {
public:
    TBCDField(const QString &fieldName, int fieldNo, int scale);
    QString AsString() const override;
    double AsFloat() const override;
    std::int64_t AsLargeInt() const override;
    int Scale() const { return m_scale; }

private:
    // The number of decimal digits the stored integer carries.
    int m_scale;
};

class TStringField : public TField {
public:
    using TField::TField;
    QString AsString() const override;
    std::int64_t AsLargeInt() const override;
    double AsFloat() const override;
};

// Uses the String conversions on the decoded text; only its DataType differs.
class TMemoField : public TStringField {
public:
    using TStringField::TStringField;
};

class TBlobField : public TField {
public:
    using TField::TField;
    QString AsString() const override;
    // The raw bytes, not decoded through the connection.
    QByteArray AsBytes() const { return m_value.bytes; }
};

class TBooleanField : public TField {
public:
    using TField::TField;
    QString AsString() const override;
};

// Date and time columns, written with the regional formats.
class TDateTimeField : public TField {
public:
    using TField::TField;
    QString AsString() const override;
    QDateTime AsDateTime() const override;
    double AsFloat() const override;
};

// Only the text differs; AsDateTime and AsFloat come from TDateTimeField.
class TDateField : public TDateTimeField {
public:
    using TDateTimeField::TDateTimeField;
    QString AsString() const override;
};

// The date used by AsDateTime and AsFloat comes from TDateTimeField, which checks for the Time
// type.
class TTimeField : public TDateTimeField {
public:
    using TDateTimeField::TDateTimeField;
    QString AsString() const override;
};
