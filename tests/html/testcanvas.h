#pragma once

#include "platform/canvas.h"

#include <QImage>
#include <QString>
#include <QVector>

// A canvas with fixed, simple metrics that records what is drawn. A font of
// height h has cells h + h/4 high; every character is h/2 wide, one more in
// bold. Layout results can then be worked out by hand.
class RecordingCanvas : public Canvas {
public:
    struct TextOp {
        int x;
        int top;
        QString text;
        CanvasFont font;
        TColor background; // clNone when drawn without one
        bool clipped;
    };
    struct FillOp {
        CanvasRect rect;
        TColor color;
    };
    struct LineOp {
        int x1, y1, x2, y2;
        TColor color;
    };
    struct ImageOp {
        CanvasRect target;
        QSize imageSize;
        bool tiled;
    };

    RecordingCanvas();

    static int charWidth(const CanvasFont &f);
    static int cellHeight(const CanvasFont &f);

    void fillSolid(const CanvasRect &r, TColor color) override;

    QVector<TextOp> texts;
    QVector<FillOp> fills;
    QVector<LineOp> lines;
    QVector<ImageOp> images;
    QVector<CanvasRect> clips;

    // All drawn text joined, for quick checks.
    QString drawnText() const;
    // The first text operation containing `part`, or nullptr.
    const TextOp *find(const QString &part) const;
    void clearRecords();

protected:
    CanvasTextMetrics metrics() override;
    int advance(const QString &text) override;
    void drawGlyphs(int x, int top, const QString &text) override;
    void drawLine(int x1, int y1, int x2, int y2) override;
    void drawRectangle(const CanvasRect &r, bool fill, bool outline) override;
    void drawEllipse(const CanvasRect &r, bool fill, bool outline) override;
    void applyClip(const CanvasRect *clip) override;
    void paintImage(const CanvasRect &target, const QImage &image) override;
    void paintTiled(const CanvasRect &target, const QImage &image) override;

private:
    bool m_clipped = false;
};

// The font most engine tests start from: height 10, so a character is 5 wide
// and a line 12 high.
CanvasFont TestFont();

#include <ostream>

// Readable test output for texts (a long one is shortened).
inline void PrintTo(const QString &s, std::ostream *os)
{
    const QString shown = s.size() > 60 ? s.left(57) + QStringLiteral("...") : s;
    *os << '"' << shown.toStdString() << '"';
}
