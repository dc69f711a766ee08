#pragma once

#include "ui/html/fieldvaluesource.h"
#include "ui/html/htmlabel.h"

#include <QPointer>

// An HTML label whose placeholders ("<#Name>") are filled from a record.
// Without a source, or with an inactive one, a placeholder shows its name in
// parentheses.
class TDBHTMLabel : public THTMLabel {
    Q_OBJECT
public:
    using DataEvent = std::function<void(QObject *sender, const QString &field, QString &data)>;

    explicit TDBHTMLabel(QWidget *parent = nullptr);
    ~TDBHTMLabel() override;

    FieldValueSource *Datasource() const { return m_source; }
    void setDatasource(FieldValueSource *source);
    TColor SelectFontColor() const { return m_selectFontColor; }
    void setSelectFontColor(TColor color) { m_selectFontColor = color; }

    // May supply a field's value before the source is asked.
    DataEvent OnGetData;
    // May change a value before it goes into the text.
    DataEvent OnTransformData;

    quint32 VersionNr() const override { return 0x01030100; }
    QString GetDisplayText() override;
    void TextChanged() override;

    // Rebuilds the text after the record or the source's state changed.
    void DataChanged();

protected:
    // Its text is rendered without the label's extra line spacing.
    int renderLineSpacing() const override { return 0; }

private:
    void rebuildDisplayText();
    QString fieldValue(const QString &name, int &pictureCounter);

    QPointer<FieldValueSource> m_source;
    TColor m_selectFontColor = clBlack;
    QString m_displayText;
    bool m_displayBuilt = false;
};
