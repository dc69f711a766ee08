#pragma once

#include "platform/canvaspainter.h"
#include "platform/color.h"

#include <QDir>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QWidget>
#include <functional>

// A parent standing in for a form: button-face background, fixed size.
inline QWidget *MakeForm(int width, int height)
{
    auto *form = new QWidget;
    form->resize(width, height);
    form->setAutoFillBackground(true);
    QPalette p = form->palette();
    p.setColor(QPalette::Window, ToQColor(clBtnFace));
    form->setPalette(p);
    return form;
}

inline QFont TahomaPixels(int pixels, bool bold = false)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// Width of a text as the labels measure it.
inline int LabelTextWidth(const QFont &font, const QString &text)
{
    PainterCanvas canvas;
    canvas.setFont(CanvasFont::fromQFont(font));
    return canvas.textWidth(text);
}

inline bool IsDark(QRgb c)
{
    return qRed(c) < 80 && qGreen(c) < 80 && qBlue(c) < 80;
}
inline bool IsRed(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80;
}
inline bool IsPureRed(QRgb c)
{
    return (c & 0xFFFFFF) == 0xFF0000;
}

// Number of pixels in r that satisfy the test.
inline int CountPixels(const QImage &image, const QRect &r, const std::function<bool(QRgb)> &test)
{
    int n = 0;
    const QRect area = r.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += test(image.pixel(x, y)) ? 1 : 0;
    return n;
}

// Smallest rectangle holding every pixel that satisfies the test; null when none.
inline QRect InkBounds(const QImage &image, const QRect &r, const std::function<bool(QRgb)> &test)
{
    QRect bounds;
    const QRect area = r.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (test(image.pixel(x, y)))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// Where tests leave pictures for a person to look at.
inline QString ArtifactDir()
{
    QString base = qEnvironmentVariable("VELMORA_BINARY_DIR");
    if (base.isEmpty())
        base = QDir::currentPath();
    const QString dir = base + QStringLiteral("/artifacts/html");
    QDir().mkpath(dir);
    return dir;
}
