#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// The record a data-aware label fills its placeholders from. The label needs
// nothing of the database layer: an adapter over a query implements this.
class FieldValueSource : public QObject {
    Q_OBJECT
public:
    explicit FieldValueSource(QObject *parent = nullptr) : QObject(parent) {}
    ~FieldValueSource() override;

    // An inactive source fills nothing: placeholders show their names.
    virtual bool isActive() const = 0;
    virtual bool hasField(const QString &name) const = 0;
    virtual QString fieldText(const QString &name) const = 0;
    // Fields holding a picture give their bytes instead of text.
    virtual bool isPictureField(const QString &) const { return false; }
    virtual QByteArray fieldData(const QString &) const { return {}; }

signals:
    // The current record or the source's state changed.
    void changed();
};
