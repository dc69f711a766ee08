/*
 * Holds the window setup that both forms share: flags for a fixed, titled window with only a close
 * box, Tahoma fonts sized in pixels for widgets and canvas labels, a palette built from the system
 * colour constants, and centring on the window's screen.
 */
#include "app/formsetup.h"

#include "platform/color.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QWidget>

Qt::WindowFlags FixedWindowFlags(Qt::WindowType type)
{
    // CustomizeWindowHint makes the listed hints the only decorations, so the minimise and
    // maximise boxes disappear; the fixed-size hint only has an effect on Windows.
    return type | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
           Qt::MSWindowsFixedSizeDialogHint;
}

QFont TahomaPixels(int pixels, bool bold)
{
    QFont font(QStringLiteral("Tahoma"));
    // A pixel size rather than a point size keeps the character height fixed whatever the screen's
    // DPI.
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

CanvasFont TahomaCanvasFont(int pixels, bool bold)
{
    CanvasFont font;
    font.name = QStringLiteral("Tahoma");
    font.height = pixels;
    font.bold = bold;
    font.color = clWindowText;
    return font;
}

void SetUpFormSurface(QWidget *form)
{
    QPalette palette = form->palette();
    palette.setColor(QPalette::Window, ToQColor(clBtnFace));
    palette.setColor(QPalette::WindowText, ToQColor(clWindowText));
    palette.setColor(QPalette::Base, ToQColor(clWindow));
    palette.setColor(QPalette::Text, ToQColor(clWindowText));
    palette.setColor(QPalette::Highlight, ToQColor(clHighlight));
    palette.setColor(QPalette::HighlightedText, ToQColor(clHighlightText));
    palette.setColor(QPalette::Button, ToQColor(clBtnFace));
    palette.setColor(QPalette::ButtonText, ToQColor(clBtnText));
    form->setPalette(palette);
    form->setAutoFillBackground(true);
    form->setFont(TahomaPixels(11));
}

void CentreOnScreen(QWidget *form)
{
    QScreen *screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    // The frame is not known before the window is first shown; the client
    // size stands in for it.
    const QSize size = form->isVisible() ? form->frameGeometry().size() : form->size();
    // The window is placed by integer halves of the spare space: a 1920-wide screen and a 400-wide
    // window put the left edge at area.x() + 760. A window larger than the screen gets a negative
    // offset.
    form->move(area.x() + (area.width() - size.width()) / 2,
               area.y() + (area.height() - size.height()) / 2);
}
