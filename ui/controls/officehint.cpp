/*
 * Escapes the title and each note as HTML, so markup in them shows as literal text.
 */
#include "ui/controls/officehint.h"

QString OfficeHintText(const TAdvHintInfo &hint)
{
    QString text = QStringLiteral("<b>%1</b>").arg(hint.Title.toHtmlEscaped());
    for (const QString &line : hint.Notes)
        text += QStringLiteral("<br>") + line.toHtmlEscaped();
    return text;
}
