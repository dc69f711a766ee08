/*
 * Implements a single-line text widget that mouse events pass through. Each setter returns early
 * on an unchanged value; otherwise it stores the value and repaints. A caption, auto-size or font
 * change also resizes the widget through adjustToText. The size is the caption's horizontal
 * advance by the height of the font cell from MeasureFontCell. Painting shifts the text by the
 * alignment and puts its baseline at that cell's ascent.
 */
#include "ui/controls/label.h"

#include "platform/canvaspainter.h"

#include <QEvent>
#include <QPainter>

TLabel::TLabel(QWidget *parent) : QWidget(parent)
{
    // Clicks reach whatever lies beneath, so the label never takes the mouse.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TLabel::SetCaption(const QString &value)
{
    if (value == m_caption)
        return;
    m_caption = value;
    adjustToText();
    update();
}

void TLabel::SetFontColor(TColor value)
{
    if (value == m_fontColor)
        return;
    m_fontColor = value;
    update();
}

void TLabel::SetAlignment(TAlignment value)
{
    if (value == m_alignment)
        return;
    m_alignment = value;
    update();
}

void TLabel::SetAutoSize(bool value)
{
    if (value == m_autoSize)
        return;
    m_autoSize = value;
    adjustToText();
    update();
}

QSize TLabel::textExtent() const
{
    // The height comes from the font cell and not from fontMetrics, so the auto size and the
    // painted baseline use the same cell.
    const CanvasTextMetrics cell = MeasureFontCell(font());
    return QSize(fontMetrics().horizontalAdvance(m_caption), cell.height());
}

void TLabel::adjustToText()
{
    // With auto size off the widget keeps whatever size it was given.
    if (m_autoSize)
        resize(textExtent());
}

void TLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        adjustToText();
    QWidget::changeEvent(event);
}

void TLabel::paintEvent(QPaintEvent *)
{
    // Nothing is painted for an empty caption, not even a background.
    if (m_caption.isEmpty())
        return;
    const int textWidth = fontMetrics().horizontalAdvance(m_caption);
    int x = 0;
    // Example with width 100 and text 40: right gives x 60 and centre gives x 30. Text wider than
    // the label gives a negative x.
    if (m_alignment == taRightJustify)
        x = width() - textWidth;
    else if (m_alignment == taCenter)
        x = (width() - textWidth) / 2;
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(ToQColor(m_fontColor));
    // The baseline sits where the cell's ascent ends, not where Qt's own
    // (smaller) ascent would put it.
    painter.drawText(x, MeasureFontCell(font()).ascent, m_caption);
}
