#pragma once

#include "platform/color.h"
#include "ui/controls/glowappearance.h"
#include "ui/controls/glowdropdown.h"
#include "ui/controls/glowinteraction.h"
#include "ui/controls/glowtypes.h"
#include "ui/controls/officehint.h"
#include "ui/controls/shortcuthintbubble.h"

#include <QFont>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>

class QAction;

class QPainter;
class RepeatClickTimer;

// A push button that paints itself: a two-half gradient body, a thin rounded
// border, an optional focus frame and an anti-aliased caption. Its looks
// (normal, hot, pressed, checked, disabled) blend into each other over a few
// timer ticks. TAdvGlowButton publishes the down/group/check part. How it
// answers the pointer, the keys and the fade timer is GlowInteraction's; the
// widget turns events into its calls and does what it asks of the button.
class TAdvCustomGlowButton : public QWidget {
    Q_OBJECT

public:
    enum TBorderStyle { bsNone, bsSingle };

    using DrawState = GlowInteraction::DrawState;
    using FadeChannel = GlowInteraction::FadeChannel;

    explicit TAdvCustomGlowButton(QWidget *parent = nullptr);
    ~TAdvCustomGlowButton() override;

    TGlowButtonAppearance *Appearance() const { return m_appearance; }
    void SetAppearance(const TGlowButtonAppearance &value) { m_appearance->Assign(value); }

    TAntiAlias AntiAlias() const { return m_antiAlias; }
    void SetAntiAlias(TAntiAlias value);
    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TBorderStyle value);
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &value);
    // The font colour (the widget's QFont carries no colour).
    TColor FontColor() const { return m_fontColor; }
    void SetFontColor(TColor value);
    // True while the widget takes its font from its parent.
    bool ParentFont() const;
    void SetParentFont(bool value);
    TFocusType FocusType() const { return m_focusType; }
    void SetFocusType(TFocusType value);
    TButtonLayout Layout() const { return m_layout; }
    void SetLayout(TButtonLayout value);

    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int value);
    QList<QPixmap> Images() const { return m_images; }
    void SetImages(const QList<QPixmap> &value);
    QList<QPixmap> HotImages() const { return m_hotImages; }
    void SetHotImages(const QList<QPixmap> &value);
    QList<QPixmap> DisabledImages() const { return m_disabledImages; }
    void SetDisabledImages(const QList<QPixmap> &value);
    QPixmap Picture() const { return m_picture; }
    void SetPicture(const QPixmap &value);
    QPixmap HotPicture() const { return m_hotPicture; }
    void SetHotPicture(const QPixmap &value);
    QPixmap DisabledPicture() const { return m_disabledPicture; }
    void SetDisabledPicture(const QPixmap &value);
    // ipActionList takes the image from the linked action's icon.
    TImageListType ImageListType() const { return m_imageListType; }
    void SetImageListType(TImageListType value);

    int MarginVert() const { return m_marginVert; }
    void SetMarginVert(int value);
    int MarginHorz() const { return m_marginHorz; }
    void SetMarginHorz(int value);
    int Spacing() const { return m_spacing; }
    void SetSpacing(int value);
    bool Rounded() const { return m_rounded; }
    void SetRounded(bool value);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool value);
    bool ShowCaption() const { return m_showCaption; }
    void SetShowCaption(bool value);
    bool ShowDisabled() const { return m_showDisabled; }
    void SetShowDisabled(bool value);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool value);
    TButtonPosition Position() const { return m_position; }
    void SetPosition(TButtonPosition value);
    TStringTrimming Trimming() const { return m_trimming; }
    void SetTrimming(TStringTrimming value);

    bool RepeatClick() const { return m_repeatClick; }
    void SetRepeatClick(bool value) { m_repeatClick = value; }
    int InitRepeatPause() const { return m_initRepeatPause; }
    void SetInitRepeatPause(int value) { m_initRepeatPause = value; }
    int RepeatPause() const { return m_repeatPause; }
    void SetRepeatPause(int value) { m_repeatPause = value; }

    bool DropDownButton() const { return m_dropDown.enabled; }
    void SetDropDownButton(bool value);
    bool DropDownSplit() const { return m_dropDown.split; }
    void SetDropDownSplit(bool value);
    TDropDownPosition DropDownPosition() const { return m_dropDown.position; }
    void SetDropDownPosition(TDropDownPosition value);
    TDropDownDirection DropDownDirection() const { return m_dropDown.direction; }
    void SetDropDownDirection(TDropDownDirection value);
    // Cleared by itself when the menu is destroyed.
    QMenu *DropDownMenu() const { return m_dropDown.menu; }
    void SetDropDownMenu(QMenu *value);

    int ModalResult() const { return m_modalResult; }
    void SetModalResult(int value) { m_modalResult = value; }
    // Enter presses a Default button while the focus is on a control that is
    // not a glow button; Escape presses a Cancel button.
    bool Default() const { return m_default; }
    void SetDefault(bool value);
    bool Cancel() const { return m_cancel; }
    void SetCancel(bool value) { m_cancel = value; }

    QStringList Notes() const { return m_notes; }
    void SetNotes(const QStringList &value);
    QFont NotesFont() const { return m_notesFont; }
    void SetNotesFont(const QFont &value);
    QString ShortCutHint() const { return m_shortCutHint; }
    void SetShortCutHint(const QString &value) { m_shortCutHint = value; }
    TShortCutHintPos ShortCutHintPos() const { return m_shortCutHintPos; }
    void SetShortCutHintPos(TShortCutHintPos value) { m_shortCutHintPos = value; }
    // Shows the shortcut hint as a small bubble beside the button until hidden.
    void ShowShortCutHint();
    void HideShortCutHint();
    TAdvHintInfo OfficeHint() const { return m_officeHint; }
    void SetOfficeHint(const TAdvHintInfo &value) { m_officeHint = value; }
    bool ShowHint() const { return m_showHint; }
    void SetShowHint(bool value) { m_showHint = value; }

    TButtonSizeState MaxButtonSizeState() const { return m_maxSizeState; }
    void SetMaxButtonSizeState(TButtonSizeState value);
    TButtonSizeState MinButtonSizeState() const { return m_minSizeState; }
    void SetMinButtonSizeState(TButtonSizeState value);
    // The size state the button is shown in, kept between the two limits.
    TButtonSizeState ButtonSizeState() const { return m_sizeState; }
    void SetButtonSizeState(TButtonSizeState value);

    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool value);

    // Skipped by Tab and not focused by a click unless set; a window can
    // still give the focus to the button with setFocus().
    bool TabStop() const;
    void SetTabStop(bool value);

    // A linked action is triggered by a click instead of OnClick.
    QAction *Action() const { return m_action; }
    void SetAction(QAction *value);

    QString Version() const;
    virtual int GetVersionNr() const;

    // Sets the window's modal result, fires the internal notification, then
    // triggers the action or OnClick.
    virtual void Click();
    // One tick of the repeat timer; a failing click stops the timer first.
    virtual void RepeatTimerTick();
    // Opens the drop-down menu, if any, below or beside the button.
    void DoDropDown();

    // Run-time state, read by the painting and by tests.
    const GlowInteraction &interaction() const { return m_interaction; }
    DrawState drawState() const { return m_interaction.drawState(); }
    bool isMouseInside() const { return m_interaction.mouseInside(); }
    bool isPointerOver() const { return m_interaction.pointerOver(); }
    bool isHot() const { return m_interaction.hot(); }
    bool hasFocusLook() const { return m_interaction.focused(); }
    bool isDefaultActive() const { return m_interaction.defaultActive(); }
    bool isPressTracking() const { return m_interaction.pressTracking(); }
    bool isButtonHeld() const { return m_interaction.buttonHeld(); }
    bool isPressedGlow() const { return m_interaction.pressedGlow(); }
    bool isPressInterrupted() const { return m_interaction.pressInterrupted(); }
    int hoverBlend() const { return m_interaction.hoverBlend(); }
    int pressBlend() const { return m_interaction.pressBlend(); }
    int blendStep() const { return m_interaction.blendStep(); }
    FadeChannel fadeChannel() const { return m_interaction.fadeChannel(); }
    bool hasFadeTimer() const { return m_fadeTimerId != 0; }
    bool hasRepeatTimer() const { return m_repeatTimer != nullptr; }
    // The fade interval of this button in milliseconds (30 unless changed).
    // Zero or less switches the fades off: looks then change at once.
    int GlowInterval() const { return m_glowInterval; }
    void SetGlowInterval(int milliseconds);

    // One tick of the fade: what the fade timer runs every glow interval.
    void fadeTick();

    // Offers a dialog key (Enter, Escape) to this button; true when consumed.
    bool dialogKey(int key, Qt::KeyboardModifiers modifiers);
    // Runs the accelerator (Alt and the letter after "&" in the caption): opens the drop-down menu
    // if any, else clicks.
    bool activateAccelerator();

    // The colours one paint uses; see chooseColors().
    struct ColorSet {
        TColor color = clNone;
        TColor colorTo = clNone;
        TColor mirror = clNone;
        TColor mirrorTo = clNone;
        TColor border = clNone;
        TGDIPGradient gradient = ggVertical;
        TGDIPGradient gradientMirror = ggVertical;
    };
    // Picks the colour set of the current state, blended while a fade runs.
    ColorSet chooseColors() const;
    // The colour the caption is drawn in now.
    TColor captionColor() const;
    // The font the caption is drawn in.
    QFont captionFont() const;
    // The size auto size would give the button now.
    QSize autoSizeExtent() const;

    QSize sizeHint() const override;

signals:
    void OnClick();
    void OnEnter();
    void OnExit();
    void OnKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void OnKeyUp(int key, Qt::KeyboardModifiers modifiers);
    void OnKeyPress(QChar key);
    void OnMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void OnMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void OnMouseMove(Qt::KeyboardModifiers modifiers, int x, int y);
    void OnMouseEnter();
    void OnMouseLeave();
    void OnDrawButton(TAdvCustomGlowButton *sender, QPainter *canvas, const QRect &rect,
                      TGlowButtonState state);
    void OnDropDown();
    // Fired by Click() only, not by the keyboard's direct OnClick; for
    // containers that need to know of real clicks.
    void internalClicked();

protected:
    // Down/group/check state; TAdvGlowButton publishes these.
    bool Down() const { return m_interaction.down(); }
    void SetDown(bool value) { m_interaction.setDown(value); }
    int GroupIndex() const { return m_interaction.groupIndex(); }
    void SetGroupIndex(int value) { m_interaction.setGroupIndex(value); }
    bool AllowAllUp() const { return m_interaction.allowAllUp(); }
    void SetAllowAllUp(bool value) { m_interaction.setAllowAllUp(value); }
    TAdvButtonStyle Style() const { return m_interaction.style(); }
    void SetStyle(TAdvButtonStyle value) { m_interaction.setStyle(value); }

    // Whether the whole button is a drop-down part.
    virtual bool isWholeDropDown() const { return false; }
    virtual bool drawBorderWanted() const { return m_borderStyle == bsSingle; }
    virtual bool drawFocusFrameWanted() const;
    // Hooks for descendants, called before and after the body is drawn.
    virtual void beforeDraw(QPainter &) {}
    virtual void afterDraw(QPainter &) {}

    // Paints the whole button into a painter of the client size.
    void paintButton(QPainter &painter);

    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    friend class GlowFocusTracker;
    class Host;

    void startFadeTimer();
    void stopFadeTimer();
    void setWindowModalResult();
    // The other buttons of the parent hear that one of groupIndex went down.
    void raiseGroup(int groupIndex);
    // The focus moved to `now`, a widget of this button's window.
    void focusMovedTo(QWidget *now);
    void watchWindow();
    bool canTakeFocus() const;
    void changed();
    void sizeChanged();
    void updateShortcut();

    // Painting parts (glowbuttonpaint.cpp).
    QString displayCaption() const;
    QPixmap currentImage() const;
    QSize contentSize(const QString &caption, const QFont &font) const;
    void drawBody(QPainter &painter, const QRect &r, const ColorSet &set);
    void drawBorderAndFocus(QPainter &painter, const QRect &r, const ColorSet &set);
    void drawContent(QPainter &painter, const QRect &r);
    // Where the image goes and the rectangle left for the caption.
    struct ContentPlaces {
        QRect text;
        QPoint image;
    };
    ContentPlaces placeContent(const QRect &r, TButtonLayout layout, const QSize &image) const;
    void drawCaptionAndNotes(QPainter &painter, const QRect &text, const QString &caption,
                             const QFont &font) const;
    QString trimmedCaption(const QString &caption, const QFont &font, int width, int &flags) const;
    bool showsTransparent() const;

    TGlowButtonAppearance *m_appearance;
    TAntiAlias m_antiAlias = aaClearType;
    TBorderStyle m_borderStyle = bsSingle;
    QString m_caption;
    TColor m_fontColor = clWindowText;
    TFocusType m_focusType = ftBorder;
    TButtonLayout m_layout = blGlyphLeft;
    int m_imageIndex = -1;
    QList<QPixmap> m_images;
    QList<QPixmap> m_hotImages;
    QList<QPixmap> m_disabledImages;
    QPixmap m_picture;
    QPixmap m_hotPicture;
    QPixmap m_disabledPicture;
    TImageListType m_imageListType = ipActionList;
    int m_marginVert = 1;
    int m_marginHorz = 1;
    int m_spacing = 2;
    bool m_rounded = true;
    bool m_wordWrap = true;
    bool m_showCaption = true;
    bool m_showDisabled = true;
    bool m_transparent = false;
    TButtonPosition m_position = bpStandalone;
    TStringTrimming m_trimming = StringTrimmingNone;
    bool m_repeatClick = false;
    int m_initRepeatPause = 400;
    int m_repeatPause = 100;
    GlowDropDown m_dropDown;
    int m_modalResult = 0;
    bool m_default = false;
    bool m_cancel = false;
    QStringList m_notes;
    QFont m_notesFont;
    QString m_shortCutHint;
    TShortCutHintPos m_shortCutHintPos = shpTop;
    ShortcutHintBubble m_shortCutHintBubble;
    TAdvHintInfo m_officeHint;
    bool m_showHint = false;
    TButtonSizeState m_maxSizeState = bsLarge;
    TButtonSizeState m_minSizeState = bsGlyph;
    TButtonSizeState m_sizeState = bsLarge;
    bool m_autoSize = false;
    QPointer<QAction> m_action;

    std::unique_ptr<Host> m_host;
    GlowInteraction m_interaction;
    int m_glowInterval = 30;
    int m_fadeTimerId = 0;
    RepeatClickTimer *m_repeatTimer = nullptr;
    bool m_painting = false;
    QPointer<QWidget> m_watchedWindow;
    int m_shortcutId = 0;
};

// The letter after a single "&" in a caption, or a null character.
QChar CaptionAccelerator(const QString &caption);
