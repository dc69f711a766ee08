/*
 * Fills placeholders in the label's text from a FieldValueSource: rebuildDisplayText() replaces
 * each placeholder through fieldValue() and caches the result, which GetDisplayText() returns;
 * source changes and text changes trigger a rebuild and a relayout.
 */
#include "ui/html/dbhtmlabel.h"

FieldValueSource::~FieldValueSource() = default;

TDBHTMLabel::TDBHTMLabel(QWidget *parent) : THTMLabel(parent) {}

TDBHTMLabel::~TDBHTMLabel() = default;

void TDBHTMLabel::setDatasource(FieldValueSource *source)
{
    if (m_source == source)
        return;
    // Every connection from the old source to this label is dropped before switching.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &FieldValueSource::changed, this, &TDBHTMLabel::DataChanged);
        connect(source, &QObject::destroyed, this, &TDBHTMLabel::DataChanged);
    }
    DataChanged();
}

void TDBHTMLabel::DataChanged()
{
    rebuildDisplayText();
    relayout();
}

void TDBHTMLabel::TextChanged()
{
    m_cache.clearPictures();
    rebuildDisplayText();
    relayout();
}

QString TDBHTMLabel::GetDisplayText()
{
    if (!m_displayBuilt)
        rebuildDisplayText();
    return m_displayText;
}

QString TDBHTMLabel::fieldValue(const QString &name, int &pictureCounter)
{
    QString data;
    if (OnGetData)
        OnGetData(this, name, data);
    // Only an empty value from OnGetData falls through to the source; a source that lacks the
    // field yields an empty value.
    if (data.isEmpty()) {
        if (!m_source || !m_source->isActive()) {
            data = QLatin1Char('(') + name + QLatin1Char(')');
        } else if (!m_source->hasField(name)) {
            data.clear();
        } else if (m_source->isPictureField(name)) {
            // The picture goes into the cache under a name of its own; the
            // text refers to it like to a file.
            const QString url = QStringLiteral("FILE://DB_%1").arg(pictureCounter++);
            THTMLPicture *picture = m_cache.findPicture(url);
            if (!picture) {
                picture = m_cache.addPicture();
                picture->setUrl(url);
            }
            picture->setDBPicture(true);
            picture->loadFromData(m_source->fieldData(name));
            data = QStringLiteral("<IMG src=\"%1\">").arg(url);
        } else {
            data = m_source->fieldText(name);
        }
    }
    // OnTransformData also sees the parenthesised name and the IMG tag.
    if (OnTransformData)
        OnTransformData(this, name, data);
    return data;
}

void TDBHTMLabel::rebuildDisplayText()
{
    QString text = THTMLabel::GetDisplayText();
    int pictureCounter = 0;
    qsizetype from = 0;
    while (true) {
        const qsizetype open = text.indexOf(QLatin1StringView("<#"), from);
        if (open < 0)
            break;
        // An unclosed placeholder ends the scan and stays as written.
        const qsizetype close = text.indexOf(QLatin1Char('>'), open);
        if (close < 0)
            break;
        const QString value = fieldValue(text.mid(open + 2, close - open - 2), pictureCounter);
        text.replace(open, close + 1 - open, value);
        // A value is never searched for placeholders itself.
        from = open + value.size();
    }
    m_displayText = text;
    m_displayBuilt = true;
}
