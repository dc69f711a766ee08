/*
 * Implements the glow button widget. Property setters store a value, then either queue a repaint
 * or, when the value can change the content's extent, go through sizeChanged, which also resizes
 * under auto size. Pointer, key, focus and timer events are forwarded to the GlowInteraction
 * member. It calls back through the private Host adapter for repaints, fade timer control, clicks
 * and group notification. Click() is the path that sets the dialog's modal result, fires
 * internalClicked and then triggers the linked action or OnClick. Callers that emit or click hold
 * a QPointer, because a handler may delete the button.
 */
#include "ui/controls/customglowbutton.h"

#include "ui/controls/glowdialogkeys.h"
#include "ui/controls/repeatclicktimer.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QShortcutEvent>
#include <QToolTip>

namespace {

bool isEnterKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

QChar CaptionAccelerator(const QString &caption)
{
    // The loop stops one short of the end, so a trailing lone "&" yields nothing. For "Save &&
    // &Quit" the "&&" is skipped and 'Q' is returned.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&'))
            continue;
        if (caption[i + 1] == QLatin1Char('&')) {
            ++i; // "&&" is a literal ampersand
            continue;
        }
        return caption[i + 1];
    }
    return {};
}

// What the interaction asks of the widget.
class TAdvCustomGlowButton::Host : public GlowInteractionHost {
public:
    // Holds only a reference to the button; the button owns this object through m_host.
    explicit Host(TAdvCustomGlowButton &button) : b(button) {}

    bool enabled() const override { return b.isEnabled(); }
    void update() override { b.update(); }
    void repaint() override { b.repaint(); }
    void startFadeTimer() override { b.startFadeTimer(); }
    void stopFadeTimer() override { b.stopFadeTimer(); }
    bool click() override
    {
        // Returns false when the click's handlers destroyed the button, since the QPointer turns
        // null on deletion. This lets the interaction stop using it.
        const QPointer<TAdvCustomGlowButton> self(&b);
        b.Click();
        return self;
    }
    void mouseEntered() override { emit b.OnMouseEnter(); }
    void mouseLeft() override { emit b.OnMouseLeave(); }
    void raiseGroup(int groupIndex) override { b.raiseGroup(groupIndex); }
    bool actionOwnsCheck() const override { return b.m_action && b.m_action->isCheckable(); }

private:
    TAdvCustomGlowButton &b;
};

// m_interaction is built from *m_host, so m_host must stay declared before m_interaction in the
// class. Otherwise the interaction would receive an unconstructed host.
TAdvCustomGlowButton::TAdvCustomGlowButton(QWidget *parent)
    : QWidget(parent), m_appearance(new TGlowButtonAppearance(this)),
      m_host(std::make_unique<Host>(*this)), m_interaction(*m_host)
{
    resize(100, 41);
    // Focus is off until SetTabStop turns it on. Mouse tracking delivers moves without a pressed
    // button.
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, false);
    m_notesFont = QFont(QStringLiteral("Tahoma"));
    m_notesFont.setPointSize(8);
    connect(m_appearance, &TGlowButtonAppearance::OnChange, this, &TAdvCustomGlowButton::changed);
    // Registers the current window for dialog keys. watchWindow runs again on each ParentChange,
    // because window() can change.
    GlowFocusTracker::ensure();
    watchWindow();
}

TAdvCustomGlowButton::~TAdvCustomGlowButton()
{
    // Kills the fade timer so no timer event arrives for a button being destroyed.
    stopFadeTimer();
}

void TAdvCustomGlowButton::changed()
{
    update();
}

void TAdvCustomGlowButton::sizeChanged()
{
    // Shared by every setter that can change the content's extent. Under auto size the widget is
    // resized to autoSizeExtent before the repaint is queued.
    if (m_autoSize)
        resize(autoSizeExtent());
    update();
}

void TAdvCustomGlowButton::SetAntiAlias(TAntiAlias value)
{
    if (m_antiAlias == value)
        return;
    m_antiAlias = value;
    update();
}

void TAdvCustomGlowButton::SetBorderStyle(TBorderStyle value)
{
    if (m_borderStyle == value)
        return;
    m_borderStyle = value;
    update();
}

void TAdvCustomGlowButton::SetCaption(const QString &value)
{
    if (m_caption == value)
        return;
    m_caption = value;
    // The mnemonic is re-grabbed so the accelerator follows the new caption.
    updateShortcut();
    sizeChanged();
}

void TAdvCustomGlowButton::updateShortcut()
{
    // The previous grab is released first, so at most one mnemonic shortcut is held. A caption
    // without a mnemonic leaves m_shortcutId at 0, which event() treats as no shortcut.
    if (m_shortcutId != 0) {
        releaseShortcut(m_shortcutId);
        m_shortcutId = 0;
    }
    const QKeySequence mnemonic = QKeySequence::mnemonic(m_caption);
    if (!mnemonic.isEmpty())
        m_shortcutId = grabShortcut(mnemonic);
}

void TAdvCustomGlowButton::SetFontColor(TColor value)
{
    if (m_fontColor == value)
        return;
    m_fontColor = value;
    update();
}

bool TAdvCustomGlowButton::ParentFont() const
{
    return !testAttribute(Qt::WA_SetFont);
}

void TAdvCustomGlowButton::SetParentFont(bool value)
{
    if (value == ParentFont())
        return;
    if (value) {
        setFont(QFont()); // an empty resolve mask hands the font back to the parent
    } else {
        // Setting an explicit copy of the current font sets WA_SetFont, so ParentFont then reports
        // false. The families list is filled from family() when empty.
        QFont own = font();
        own.setFamilies(own.families().isEmpty() ? QStringList{own.family()} : own.families());
        setFont(own);
    }
}

void TAdvCustomGlowButton::SetFocusType(TFocusType value)
{
    if (m_focusType == value)
        return;
    m_focusType = value;
    update();
}

void TAdvCustomGlowButton::SetLayout(TButtonLayout value)
{
    if (m_layout == value)
        return;
    m_layout = value;
    sizeChanged();
}

void TAdvCustomGlowButton::SetImageIndex(int value)
{
    if (m_imageIndex == value)
        return;
    m_imageIndex = value;
    sizeChanged();
}

void TAdvCustomGlowButton::SetImages(const QList<QPixmap> &value)
{
    // List and picture setters have no equality check, so every assignment updates. Hot and
    // disabled variants only repaint; they do not recompute the size.
    m_images = value;
    sizeChanged();
}

void TAdvCustomGlowButton::SetHotImages(const QList<QPixmap> &value)
{
    m_hotImages = value;
    update();
}

void TAdvCustomGlowButton::SetDisabledImages(const QList<QPixmap> &value)
{
    m_disabledImages = value;
    update();
}

void TAdvCustomGlowButton::SetPicture(const QPixmap &value)
{
    m_picture = value;
    sizeChanged();
}

void TAdvCustomGlowButton::SetHotPicture(const QPixmap &value)
{
    m_hotPicture = value;
    update();
}

void TAdvCustomGlowButton::SetDisabledPicture(const QPixmap &value)
{
    m_disabledPicture = value;
    update();
}

void TAdvCustomGlowButton::SetImageListType(TImageListType value)
{
    if (m_imageListType == value)
        return;
    m_imageListType = value;
    sizeChanged();
}

void TAdvCustomGlowButton::SetMarginVert(int value)
{
    if (m_marginVert == value)
        return;
    m_marginVert = value;
    sizeChanged();
}

void TAdvCustomGlowButton::SetMarginHorz(int value)
{
    if (m_marginHorz == value)
        return;
    m_marginHorz = value;
    sizeChanged();
}

void TAdvCustomGlowButton::SetSpacing(int value)
{
    if (m_spacing == value)
        return;
    m_spacing = value;
    sizeChanged();
}

void TAdvCustomGlowButton::SetRounded(bool value)
{
    if (m_rounded == value)
        return;
    m_rounded = value;
    update();
}

void TAdvCustomGlowButton::SetWordWrap(bool value)
{
    if (m_wordWrap == value)
        return;
    m_wordWrap = value;
    sizeChanged();
}

void TAdvCustomGlowButton::SetShowCaption(bool value)
{
    if (m_showCaption == value)
        return;
    m_showCaption = value;
    sizeChanged();
}

void TAdvCustomGlowButton::SetShowDisabled(bool value)
{
    if (m_showDisabled == value)
        return;
    m_showDisabled = value;
    update();
}

void TAdvCustomGlowButton::SetTransparent(bool value)
{
    if (m_transparent == value)
        return;
    m_transparent = value;
    update();
}

void TAdvCustomGlowButton::SetPosition(TButtonPosition value)
{
    if (m_position == value)
        return;
    m_position = value;
    update();
}

void TAdvCustomGlowButton::SetTrimming(TStringTrimming value)
{
    if (m_trimming == value)
        return;
    m_trimming = value;
    update();
}

void TAdvCustomGlowButton::SetDropDownButton(bool value)
{
    if (m_dropDown.enabled == value)
        return;
    m_dropDown.enabled = value;
    sizeChanged();
}

void TAdvCustomGlowButton::SetDropDownSplit(bool value)
{
    if (m_dropDown.split == value)
        return;
    m_dropDown.split = value;
    update();
}

void TAdvCustomGlowButton::SetDropDownPosition(TDropDownPosition value)
{
    if (m_dropDown.position == value)
        return;
    m_dropDown.position = value;
    sizeChanged();
}

void TAdvCustomGlowButton::SetDropDownDirection(TDropDownDirection value)
{
    if (m_dropDown.direction == value)
        return;
    m_dropDown.direction = value;
    update();
}

void TAdvCustomGlowButton::SetDropDownMenu(QMenu *value)
{
    m_dropDown.menu = value;
    update();
}

void TAdvCustomGlowButton::SetDefault(bool value)
{
    // No early return: setting the same value still re-evaluates the default state.
    m_default = value;
    // Re-evaluate against whatever holds the focus in this window now.
    focusMovedTo(window()->focusWidget());
}

void TAdvCustomGlowButton::SetNotes(const QStringList &value)
{
    if (m_notes == value)
        return;
    m_notes = value;
    sizeChanged();
}

void TAdvCustomGlowButton::SetNotesFont(const QFont &value)
{
    m_notesFont = value;
    sizeChanged();
}

void TAdvCustomGlowButton::ShowShortCutHint()
{
    m_shortCutHintBubble.show(this, m_shortCutHint, m_shortCutHintPos);
}

void TAdvCustomGlowButton::HideShortCutHint()
{
    m_shortCutHintBubble.hide();
}

void TAdvCustomGlowButton::SetMaxButtonSizeState(TButtonSizeState value)
{
    m_maxSizeState = value;
    // Lowering the maximum drags the minimum down with it. The current state is then passed back
    // through SetButtonSizeState to be clamped into the new range.
    if (m_minSizeState > m_maxSizeState)
        m_minSizeState = m_maxSizeState;
    SetButtonSizeState(m_sizeState);
}

void TAdvCustomGlowButton::SetMinButtonSizeState(TButtonSizeState value)
{
    m_minSizeState = value;
    if (m_maxSizeState < m_minSizeState)
        m_maxSizeState = m_minSizeState;
    SetButtonSizeState(m_sizeState);
}

void TAdvCustomGlowButton::SetButtonSizeState(TButtonSizeState value)
{
    // std::clamp needs min <= max; both limit setters restore that ordering before calling here.
    value = std::clamp(value, m_minSizeState, m_maxSizeState);
    if (m_sizeState == value)
        return;
    m_sizeState = value;
    sizeChanged();
}

void TAdvCustomGlowButton::SetAutoSize(bool value)
{
    if (m_autoSize == value)
        return;
    m_autoSize = value;
    sizeChanged();
}

bool TAdvCustomGlowButton::TabStop() const
{
    // StrongFocus includes TabFocus, so SetTabStop(true) makes this report true.
    return focusPolicy() & Qt::TabFocus;
}

void TAdvCustomGlowButton::SetTabStop(bool value)
{
    setFocusPolicy(value ? Qt::StrongFocus : Qt::NoFocus);
}

void TAdvCustomGlowButton::SetAction(QAction *value)
{
    if (m_action == value)
        return;
    // Every connection from the old action to this button is dropped before the new one is linked.
    if (m_action)
        disconnect(m_action, nullptr, this, nullptr);
    m_action = value;
    if (m_action) {
        // On each change the button copies the action's enabled state and, for a checkable action,
        // brings Down() in line with its checked state. m_action is a QPointer, so the null check
        // covers a deleted action.
        connect(m_action, &QAction::changed, this, [this] {
            if (!m_action)
                return;
            setEnabled(m_action->isEnabled());
            if (m_action->isCheckable() && m_action->isChecked() != Down())
                SetDown(m_action->isChecked());
            update();
        });
        setEnabled(m_action->isEnabled());
    }
    sizeChanged();
}

int TAdvCustomGlowButton::GetVersionNr() const
{
    return 0x02010006;
}

QString TAdvCustomGlowButton::Version() const
{
    // Splits the number into four bytes, highest first, joined by dots.
    const unsigned v = unsigned(GetVersionNr());
    return QStringLiteral("%1.%2.%3.%4")
        .arg(v >> 24)
        .arg((v >> 16) & 0xFF)
        .arg((v >> 8) & 0xFF)
        .arg(v & 0xFF);
}

void TAdvCustomGlowButton::setWindowModalResult()
{
    // Only a window in its modal loop takes a modal result; a plain window
    // is not closed by one.
    auto *dialog = qobject_cast<QDialog *>(window());
    // Skips the case where the button is itself the window. A non-zero result closes the dialog
    // through done(); zero only resets the stored result and leaves it open.
    if (!dialog || dialog == static_cast<QWidget *>(this) || !dialog->isModal())
        return;
    if (m_modalResult != 0)
        dialog->done(m_modalResult);
    else
        dialog->setResult(0);
}

void TAdvCustomGlowButton::Click()
{
    const QPointer<TAdvCustomGlowButton> self(this);
    setWindowModalResult();
    emit internalClicked();
    // setWindowModalResult or an internalClicked handler may delete the button, so nothing is
    // touched afterwards unless the pointer survived.
    if (!self)
        return;
    if (m_action)
        m_action->trigger();
    else
        emit OnClick();
}

void TAdvCustomGlowButton::RepeatTimerTick()
{
    if (!m_repeatTimer)
        return;
    // The first interval was the initial pause; every later tick uses the repeat pause. While the
    // button is not both showing its pressed look and held, a tick clicks nothing but the timer
    // keeps running.
    m_repeatTimer->setPause(m_repeatPause);
    if (!(m_interaction.pressedGlow() && m_interaction.buttonHeld()))
        return;
    try {
        Click();
    } catch (...) {
        if (m_repeatTimer)
            m_repeatTimer->stop();
        // Rethrown after the timer stops, so the caller still sees the failure.
        throw;
    }
}

void TAdvCustomGlowButton::DoDropDown()
{
    // OnDropDown fires even when there is no menu to open.
    emit OnDropDown();
    if (!m_dropDown.menu)
        return;
    const QPointer<TAdvCustomGlowButton> self(this);
    m_interaction.menuOpened();
    // exec blocks until the menu closes, and the button may be destroyed meanwhile. menuClosed is
    // then told whether the pointer ended outside the button.
    m_dropDown.exec(this);
    if (!self)
        return;
    m_interaction.menuClosed(!rect().contains(mapFromGlobal(QCursor::pos())));
}

void TAdvCustomGlowButton::SetGlowInterval(int milliseconds)
{
    m_glowInterval = milliseconds;
}

void TAdvCustomGlowButton::startFadeTimer()
{
    // Calling again while the timer runs does nothing, and a non-positive interval never starts a
    // timer.
    if (m_fadeTimerId == 0 && m_glowInterval > 0)
        m_fadeTimerId = startTimer(m_glowInterval);
}

void TAdvCustomGlowButton::stopFadeTimer()
{
    if (m_fadeTimerId != 0) {
        killTimer(m_fadeTimerId);
        m_fadeTimerId = 0;
    }
}

void TAdvCustomGlowButton::fadeTick()
{
    m_interaction.fadeTick();
}

void TAdvCustomGlowButton::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_fadeTimerId && m_fadeTimerId != 0) {
        fadeTick();
        return;
    }
    QWidget::timerEvent(event);
}

void TAdvCustomGlowButton::enterEvent(QEnterEvent *event)
{
    m_interaction.mouseEnter();
    QWidget::enterEvent(event);
}

void TAdvCustomGlowButton::leaveEvent(QEvent *event)
{
    m_interaction.mouseLeave();
    QWidget::leaveEvent(event);
}

void TAdvCustomGlowButton::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    emit OnMouseDown(event->button(), event->modifiers(), pos.x(), pos.y());
    if (event->button() != Qt::LeftButton)
        return;
    // A left press opens the menu instead of pressing when it lands on the drop-down part, when
    // the drop-down is not split, or when the whole button is a drop-down. The interaction first
    // records an untracked press.
    if (m_dropDown.enabled &&
        (m_dropDown.contains(pos, size()) || !m_dropDown.split || isWholeDropDown())) {
        m_interaction.pressUntracked();
        DoDropDown();
        return;
    }
    if (m_repeatClick) {
        // The repeat timer is created once and reused. It starts with the initial pause, and
        // RepeatTimerTick shortens it afterwards.
        if (!m_repeatTimer)
            m_repeatTimer = new RepeatClickTimer(this, [this] { RepeatTimerTick(); });
        m_repeatTimer->start(m_initRepeatPause);
    }
    m_interaction.press();
}

void TAdvCustomGlowButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A fast second click is an ordinary click.
    mousePressEvent(event);
}

void TAdvCustomGlowButton::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    m_interaction.trackPress(pos, size());
    emit OnMouseMove(event->modifiers(), pos.x(), pos.y());
    m_interaction.followHeldPointer(pos, size());
}

void TAdvCustomGlowButton::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // Releases of other mouse buttons only report OnMouseUp. For the left button the repeat timer
    // stops first, and OnMouseUp follows only when the interaction accepts the release.
    if (event->button() != Qt::LeftButton) {
        emit OnMouseUp(event->button(), event->modifiers(), pos.x(), pos.y());
        return;
    }
    if (m_repeatTimer)
        m_repeatTimer->stop();
    if (!m_interaction.release(pos, size()))
        return;
    emit OnMouseUp(event->button(), event->modifiers(), pos.x(), pos.y());
}

bool TAdvCustomGlowButton::canTakeFocus() const
{
    return isVisible() && isEnabled();
}

bool TAdvCustomGlowButton::dialogKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Any Shift, Control or Alt rules the key out. Enter counts only while this button is the
    // active default, Escape only for a Cancel button, and a hidden or disabled button refuses
    // both.
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return false;
    const bool wanted =
        (isEnterKey(key) && m_interaction.defaultActive()) || (key == Qt::Key_Escape && m_cancel);
    if (!wanted || !canTakeFocus())
        return false;
    m_interaction.keyClick();
    return true;
}

bool TAdvCustomGlowButton::activateAccelerator()
{
    if (!canTakeFocus())
        return false;
    // A button with a menu opens it instead of clicking, as F4 does.
    if (m_dropDown.menu)
        DoDropDown();
    else
        Click();
    return true;
}

void TAdvCustomGlowButton::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    emit OnKeyDown(key, event->modifiers());
    // Enter and Escape go to the window's default and cancel buttons first.
    if (GlowDialogKeys::offer(window(), event)) {
        event->accept();
        return;
    }
    if (key == Qt::Key_F4 && m_dropDown.menu) {
        DoDropDown();
        event->accept();
        return;
    }
    const bool space = key == Qt::Key_Space;
    // Space and Enter bypass Click(). They emit OnKeyPress with ' ' or '\r', set the modal result
    // and emit OnClick directly, so a linked action is not triggered.
    if (space || isEnterKey(key)) {
        m_interaction.pressUntracked();
        const QPointer<TAdvCustomGlowButton> self(this);
        emit OnKeyPress(space ? QChar(u' ') : QChar(u'\r'));
        if (!self)
            return;
        setWindowModalResult();
        if (self)
            emit OnClick();
        event->accept();
        return;
    }
    // Other keys forward only the first character of their text as OnKeyPress.
    if (!event->text().isEmpty())
        emit OnKeyPress(event->text().front());
    QWidget::keyPressEvent(event);
}

void TAdvCustomGlowButton::keyReleaseEvent(QKeyEvent *event)
{
    emit OnKeyUp(event->key(), event->modifiers());
    m_interaction.keyReleased();
    QWidget::keyReleaseEvent(event);
}

void TAdvCustomGlowButton::focusInEvent(QFocusEvent *event)
{
    m_interaction.focusGained();
    // Focus moves caused only by window activation or a popup are not entering or leaving the
    // button, so OnEnter and OnExit are skipped. The interaction still hears of them, and
    // focusLost receives windowOnly.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        emit OnEnter();
    QWidget::focusInEvent(event);
}

void TAdvCustomGlowButton::focusOutEvent(QFocusEvent *event)
{
    const bool windowOnly =
        event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason;
    m_interaction.focusLost(windowOnly);
    if (!windowOnly)
        emit OnExit();
    QWidget::focusOutEvent(event);
}

void TAdvCustomGlowButton::focusMovedTo(QWidget *now)
{
    auto *glow = qobject_cast<TAdvCustomGlowButton *>(now);
    // When the focus lands on any glow button, only that button is the active default. On any
    // other widget, or none, the Default property decides.
    m_interaction.setDefaultActive(glow ? glow == this : m_default);
}

void TAdvCustomGlowButton::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::EnabledChange:
        // The interaction resets its draw state before the repaint when enabled changes. A font
        // change can alter the extent, so it goes through sizeChanged.
        m_interaction.normaliseDrawState();
        update();
        break;
    case QEvent::FontChange:
        sizeChanged();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

void TAdvCustomGlowButton::watchWindow()
{
    QWidget *w = window();
    // The comparison keeps a parent change within the same window from registering it again.
    if (w == m_watchedWindow)
        return;
    m_watchedWindow = w;
    GlowDialogKeys::ensure(w);
}

bool TAdvCustomGlowButton::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        watchWindow();
        break;
    case QEvent::Shortcut:
        // m_shortcutId is non-zero only while a mnemonic is grabbed, so an id of zero never
        // matches.
        if (static_cast<QShortcutEvent *>(event)->shortcutId() == m_shortcutId && m_shortcutId) {
            activateAccelerator();
            return true;
        }
        break;
    case QEvent::ToolTip:
        // With ShowHint on and a non-empty office hint, the tooltip event is consumed here.
        // Otherwise QWidget handles it as usual.
        if (m_showHint && !m_officeHint.isEmpty()) {
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(),
                               OfficeHintText(m_officeHint), this);
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void TAdvCustomGlowButton::raiseGroup(int groupIndex)
{
    // Only direct children of the same parent are told, each with this button's current Down()
    // state. A button without a parent notifies nobody.
    if (!parentWidget())
        return;
    const auto siblings =
        parentWidget()->findChildren<TAdvCustomGlowButton *>(Qt::FindDirectChildrenOnly);
    for (TAdvCustomGlowButton *sibling : siblings) {
        if (sibling != this)
            sibling->m_interaction.otherPressed(groupIndex, Down());
    }
}

bool TAdvCustomGlowButton::drawFocusFrameWanted() const
{
    // The frame needs both the focused look and a border focus type.
    return m_interaction.focused() && (m_focusType == ftBorder || m_focusType == ftHotBorder);
}

QSize TAdvCustomGlowButton::sizeHint() const
{
    // Without auto size the hint matches the 100 x 41 the constructor resizes to.
    return m_autoSize ? autoSizeExtent() : QSize(100, 41);
}
