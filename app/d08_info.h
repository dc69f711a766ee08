#pragma once

#include <QDialog>
#include <QStringList>

class TAdvGlowButton;
class TDBHTMLabel;

// The notice dialog: a few lines of large centred Mini-HTML text and an OK
// button. Every notice gets a dialog of its own; it is closed with OK or the
// close box alike (Enter and Escape do not close it).
class TFormD08Info : public QDialog {
    Q_OBJECT

public:
    explicit TFormD08Info(QWidget *parent = nullptr);

    TDBHTMLabel *DBHTMLabel1;
    TAdvGlowButton *AdvGlowButton2; // "OK"

    // Replaces the label's lines with these, one by one, and makes room for
    // them where the designed size is too small.
    void SetLines(const QStringList &lines);
    // Height the label's text takes at the label's width, without a limit.
    int NeededTextHeight();

    void AdvGlowButton2Click();

protected:
    void FitToText();
    void keyPressEvent(QKeyEvent *event) override;
};

// Opens a new notice dialog with these lines modally over owner and returns
// when it has been closed, however it was closed; the dialog is destroyed
// then and the owner made the active window again. With headless dialogs (no
// display) the text goes to standard error instead. closeAtOnce: the program
// is ending, so the dialog closes again by itself as soon as it has opened.
void ShowNoticeLines(const QStringList &lines, QWidget *owner = nullptr, bool closeAtOnce = false);
