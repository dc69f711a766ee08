#pragma once

#include "platform/color.h"

#include <QWidget>

// A plain text label of the windows: one line of text in its own font and
// colour, drawn with its cell's top at the top of the label the way the
// hotel system's windows draw theirs (the cell includes the internal leading
// above the letters). With auto size it takes the size its text needs.
class TLabel : public QWidget {
    Q_OBJECT

public:
    enum TAlignment { taLeftJustify, taRightJustify, taCenter };

    explicit TLabel(QWidget *parent = nullptr);

    QString Caption() const { return m_caption; }
    void SetCaption(const QString &value);
    TColor FontColor() const { return m_fontColor; }
    void SetFontColor(TColor value);
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment value);
    // On: the label takes the width and cell height of its text at its left
    // and top. Off: it keeps its size and aligns the text inside.
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool value);

    // Width and cell height the caption takes in the label's font.
    QSize textExtent() const;

    QSize sizeHint() const override { return textExtent(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void adjustToText();

    QString m_caption;
    TColor m_fontColor = clWindowText;
    TAlignment m_alignment = taLeftJustify;
    bool m_autoSize = true;
};
