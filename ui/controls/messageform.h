#pragma once

#include "ui/controls/messagedialogs.h"

#include <QDialog>
#include <QMap>

class QLabel;
class QPushButton;

// The modal message dialog: an optional icon, the message and a row of
// buttons, laid out from the dialog font. Enter presses the default button,
// Escape the cancel button, the close box gives mrCancel, and Ctrl+C copies
// the dialog's text to the clipboard.
class TMessageForm : public QDialog {
    Q_OBJECT

public:
    TMessageForm(const QString &text, DialogKind kind, DialogButtons buttons,
                 QWidget *parent = nullptr);

    QString Message() const { return m_text; }
    DialogKind Kind() const { return m_kind; }
    DialogButtons Buttons() const { return m_buttons; }

    int HelpContext() const { return m_helpContext; }
    void SetHelpContext(int value) { m_helpContext = value; }
    QString HelpFile() const { return m_helpFile; }
    void SetHelpFile(const QString &value) { m_helpFile = value; }

    QPushButton *button(DialogButton which) const { return m_buttonWidgets.value(which); }
    QPushButton *defaultButton() const { return m_defaultButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QLabel *messageLabel() const { return m_message; }
    QLabel *imageLabel() const { return m_image; }

    // The text Ctrl+C puts on the clipboard, lines ended by CR LF.
    QString clipboardText() const;
    // Beeps and puts clipboardText() on the clipboard; reports a clipboard
    // that cannot be written and leaves the dialog open.
    void copyToClipboard();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    // The close box: the dialog ends with mrCancel.
    void reject() override;

private:
    // Sizes and places of the dialog's parts, from its font and text.
    struct FormLayout {
        int horzMargin = 0, vertMargin = 0, horzSpacing = 0, vertSpacing = 0;
        int buttonWidth = 0, buttonHeight = 0, buttonSpacing = 0;
        int textWidth = 0, textHeight = 0;
        int iconTextWidth = 0, iconTextHeight = 0;
        int rowWidth = 0;
        int clientWidth = 0, clientHeight = 0;
    };

    FormLayout measureLayout(const QString &shown) const;
    // Places a part, mirrored when the dialog reads right to left.
    void place(QWidget *w, const QRect &r) const;
    void createIcon(const FormLayout &l);
    void createMessage(const FormLayout &l, const QString &shown);
    void createButtons(const FormLayout &l);
    QPushButton *createButton(DialogButton b);
    void focusFirstButton();
    bool handleKey(QKeyEvent *event);

    QString m_text;
    DialogKind m_kind;
    DialogButtons m_buttons;
    int m_helpContext = 0;
    QString m_helpFile;
    QLabel *m_message = nullptr;
    QLabel *m_image = nullptr;
    QMap<DialogButton, QPushButton *> m_buttonWidgets;
    QPushButton *m_defaultButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};
