#pragma once

#include "platform/canvas.h"
#include "ui/html/anchormap.h"
#include "ui/html/htmlengine.h"
#include "ui/html/htmlpicture.h"
#include "ui/html/textlines.h"

#include <QPointer>
#include <QWidget>
#include <functional>

enum LabelGradient { gtFullHorizontal, gtFullVertical, gtBottomLine, gtCenterLine, gtTopLine };
enum LabelBevel { bvNone, bvLowered, bvRaised };
enum LabelBorder { bsNone, bsSingle };
enum LabelAutoSize { asVertical, asHorizontal, asBoth };
enum LabelVAlign { tvaTop, tvaCenter, tvaBottom };
enum LabelAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// What the HTML labels share: the text lines, the picture sources and cache,
// the appearance, painting of background and frames, the hit test and the
// reaction to the mouse (hand cursor, hover, hints, links). The labels decide
// which of the settings they let their users change.
class HTMLLabelBase : public QWidget {
    Q_OBJECT
public:
    using AnchorEvent = std::function<void(QObject *sender, const QString &anchor)>;
    using AnchorHintEvent = std::function<void(QObject *sender, QString &anchor)>;
    using NotifyEvent = std::function<void(QObject *sender)>;

    explicit HTMLLabelBase(QWidget *parent = nullptr);
    ~HTMLLabelBase() override;

    // The text. Editing the lines (clear, add, put) keeps them apart;
    // assigning a whole list joins it into one line.
    TextLines &HTMLText() { return m_lines; }
    const TextLines &HTMLText() const { return m_lines; }
    void setHTMLText(const QStringList &lines);
    void setHTMLText(const QString &text);

    // The base font is the widget font in FontColor().
    CanvasFont Font() const;
    using QWidget::setFont;
    void setFont(const CanvasFont &font);
    TColor FontColor() const { return m_fontColor; }
    void setFontColor(TColor color);

    TColor Color() const { return m_color; }
    void setColor(TColor color);
    bool Transparent() const { return m_transparent; }
    void setTransparent(bool transparent);
    TColor URLColor() const { return m_urlColor; }
    void setURLColor(TColor color);

    ImageList *Images() const { return m_images; }
    void setImages(ImageList *images);
    TPictureContainer *PictureContainer() const { return m_container; }
    void setPictureContainer(TPictureContainer *container);
    THTMLPictureCache &PictureCache() { return m_cache; }

    LabelGradient GradientType() const { return m_gradientType; }
    TColor ColorTo() const { return m_colorTo; }
    int LineWidth() const { return m_lineWidth; }
    LabelBevel BevelInner() const { return m_bevelInner; }
    LabelBevel BevelOuter() const { return m_bevelOuter; }
    int BevelWidth() const { return m_bevelWidth; }
    int BorderWidth() const { return m_borderWidth; }
    LabelBorder BorderStyle() const { return m_borderStyle; }
    TColor BorderColor() const { return m_borderColor; }
    bool AutoSizing() const { return m_autoSizing; }
    LabelAutoSize AutoSizeType() const { return m_autoSizeType; }
    LabelVAlign VAlignment() const { return m_vAlignment; }
    bool Ellipsis() const { return m_ellipsis; }
    int LineSpacing() const { return m_lineSpacing; }
    bool Hover() const { return m_hover; }
    TColor HoverColor() const { return m_hoverColor; }
    TColor HoverFontColor() const { return m_hoverFontColor; }
    TColor ShadowColor() const { return m_shadowColor; }
    int ShadowOffset() const { return m_shadowOffset; }
    bool AnchorHint() const { return m_anchorHint; }
    bool HintShowFull() const { return m_hintShowFull; }
    bool HTMLHint() const { return m_htmlHint; }

    LabelAlign Align() const { return m_align; }
    void setAlign(LabelAlign align);
    QString Hint() const { return m_hint; }
    void setHint(const QString &hint) { m_hint = hint; }
    bool ShowHint() const { return m_showHint; }
    void setShowHint(bool show) { m_showHint = show; }

    // "a.b.c.d" from the version number, one byte each, highest first.
    QString Version() const;
    void setVersion(const QString &) {}

    // Whether (x, y) in client coordinates lies on an anchor, and its value.
    // Also records the hover anchor and gives the part of the anchor to repaint.
    // The answer comes from the anchor map of the last layout: the text is
    // laid out again only after something it depends on changed.
    bool HitTest(int x, int y, QString &anchor, CanvasRect *hoverRect = nullptr);
    // What HitTest finds at (x, y) given the hover rectangle it starts from,
    // and what a layout with the probe at (x, y) finds; the two agree.
    HTMLHitAnswer hitAnswer(int x, int y, const CanvasRect &hoverRect);
    HTMLHitAnswer probeAnswer(int x, int y, const CanvasRect &hoverRect);

    // Number of the anchor under the mouse, -1 when none.
    int HoverAnchor() const { return m_hoverAnchor; }
    // Size of the text as last drawn.
    int TextWidth() const { return m_textWidth; }
    int TextHeight() const { return m_textHeight; }

    AnchorEvent OnAnchorClick;
    AnchorEvent OnAnchorEnter;
    AnchorEvent OnAnchorExit;
    AnchorHintEvent OnAnchorHint;
    NotifyEvent OnMouseEnter;
    NotifyEvent OnMouseLeave;
    NotifyEvent OnClick;

    virtual quint32 VersionNr() const = 0;
    // The string to render.
    virtual QString GetDisplayText();
    virtual void AnchorClick(const QString &anchor);
    // Lays the text out again and repaints after a change of the text.
    virtual void TextChanged();
    // Renders the text with the label's own settings filled in (line spacing,
    // pictures, wrapping).
    virtual bool PaintHTML(Canvas &canvas, const QString &text, const CanvasRect &rect,
                           HTMLRenderParams params, HTMLRenderResult &result);

protected:
    void setGradientType(LabelGradient type);
    void setColorTo(TColor color);
    void setLineWidth(int width);
    void setBevelInner(LabelBevel bevel);
    void setBevelOuter(LabelBevel bevel);
    void setBevelWidth(int width);
    void setBorderWidth(int width);
    void setBorderStyle(LabelBorder style);
    void setBorderColor(TColor color);
    void setAutoSizing(bool autoSizing);
    void setAutoSizeType(LabelAutoSize type);
    void setVAlignment(LabelVAlign alignment);
    void setEllipsis(bool ellipsis);
    void setLineSpacing(int spacing);
    void setHover(bool hover) { m_hover = hover; }
    void setHoverColor(TColor color) { m_hoverColor = color; }
    void setHoverFontColor(TColor color) { m_hoverFontColor = color; }
    void setShadowColor(TColor color);
    void setShadowOffset(int offset);
    void setAnchorHint(bool anchorHint) { m_anchorHint = anchorHint; }
    void setHintShowFull(bool full) { m_hintShowFull = full; }
    void setHTMLHint(bool html) { m_htmlHint = html; }

    // How far each frame reaches into the label, outermost first.
    struct FrameInsets {
        int outerBevel = 0;
        int border = 0;
        int innerBevel = 0;
        int bevelMargin = 0; // once more the bevel width when any bevel is set
        int borderLine = 0;  // the half of a single border line inside the text area
    };
    FrameInsets frameInsets() const;
    // The rectangle the text is drawn in, and the one the hit test lays it out in.
    CanvasRect textArea() const;
    CanvasRect hitTestArea() const;
    // Background, line gradients, bevels and borders; returns the rectangle
    // left for the text.
    CanvasRect paintFrame(Canvas &canvas);
    // The drawing inputs the appearance asks for, with the mouse as probe.
    HTMLRenderParams drawingParams() const;
    // The same inputs for measuring: nothing under a probe.
    HTMLRenderParams measuringParams() const;
    // A canvas that only measures, with the label's font and colour.
    void prepareMeasuring(Canvas &canvas) const;
    // Line spacing the text is rendered with.
    virtual int renderLineSpacing() const { return m_lineSpacing; }
    // Something the layout depends on changed: lay the text out again (and
    // size the label), then repaint. Painting only draws the last layout.
    void relayout();
    // The label's own part of the layout; the base keeps the text's size.
    virtual void layoutText();
    // Mouse position in client coordinates, or far away when it is elsewhere.
    QPoint probePoint() const;
    // Invalidates a rectangle of the label so that the parent repaints behind it.
    void invalidate(const CanvasRect &r);
    void storeTextSize(const HTMLRenderResult &result);
    // Whether a press of this button follows the anchor under it.
    virtual bool buttonFollowsAnchor(Qt::MouseButton button) const;
    // Opens link targets with the desktop's handler.
    static bool openLinkTarget(const QString &anchor);
    virtual void imagesChanged();
    virtual void fontChanged();

    bool event(QEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void changeEvent(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

    TextLines m_lines;
    THTMLPictureCache m_cache;
    QPointer<ImageList> m_images;
    QPointer<TPictureContainer> m_container;
    TColor m_fontColor = clWindowText;
    TColor m_color = clBtnFace;
    TColor m_colorTo = clNone;
    LabelGradient m_gradientType = gtFullHorizontal;
    int m_lineWidth = 2;
    bool m_transparent = true;
    LabelBevel m_bevelInner = bvNone;
    LabelBevel m_bevelOuter = bvNone;
    int m_bevelWidth = 1;
    int m_borderWidth = 0;
    LabelBorder m_borderStyle = bsNone;
    TColor m_borderColor = clBlack;
    bool m_autoSizing = false;
    LabelAutoSize m_autoSizeType = asVertical;
    LabelVAlign m_vAlignment = tvaTop;
    bool m_ellipsis = false;
    int m_lineSpacing = 0;
    TColor m_urlColor = clBlue;
    bool m_hover = false;
    TColor m_hoverColor = clNone;
    TColor m_hoverFontColor = clNone;
    TColor m_shadowColor = clGray;
    int m_shadowOffset = 2;
    bool m_anchorHint = false;
    bool m_hintShowFull = false;
    bool m_htmlHint = false;
    LabelAlign m_align = alNone;
    QString m_hint;
    bool m_showHint = false;

    int m_hoverAnchor = -1;
    int m_lastHoverAnchor = -1;
    QString m_lastAnchor;
    CanvasRect m_hoverRect;
    int m_textWidth = 0;
    int m_textHeight = 0;
    bool m_pressedOnAnchor = false;

private:
    void placeInParent();
    void followParent(QWidget *parent);
    // Where the hit test lays the text out: the hit-test area, moved down
    // for centred and bottom alignment. Kept until the layout changes.
    CanvasRect hitLayoutRect();

    // The inputs of a hit test's layout, with the probe at (x, y).
    HTMLRenderParams hitParams(int x, int y) const;
    // The anchor map for points at y, recorded on first use.
    const AnchorMap &anchorMapFor(int y);
    void recordAnchors(AnchorMap &map, int probeY);
    // Forgets the hit test's layout; the next hit test records it again.
    void forgetHitLayout();

    QPointer<QWidget> m_followedParent;
    bool m_hitLayoutValid = false;
    CanvasRect m_hitLayout;
    QSize m_hitLayoutSize; // the size the hit layout was made for
    // A layout with the probe above the text leaves out what only the second
    // pass over a line adds, so points there have a map of their own.
    AnchorMap m_anchorMap;
    AnchorMap m_anchorMapAbove;
    // The last point the maps could not answer and what its layout found,
    // kept until the layout changes.
    struct LastProbe {
        bool valid = false;
        QPoint at;
        CanvasRect hoverRectIn;
        HTMLHitAnswer answer;
    } m_lastProbe;
    bool m_relayingOut = false;
};
