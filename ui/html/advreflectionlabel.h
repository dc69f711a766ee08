#pragma once

#include "ui/html/htmllabelbase.h"

#include <QImage>

// A Mini-HTML label that draws a mirrored copy of its text below it, fading
// out downwards. The appearance settings of the HTML label are fixed here
// (no gradient, bevels, border or auto-sizing; wrapping on; no hover styling).
class TAdvReflectionLabel : public HTMLLabelBase {
    Q_OBJECT
public:
    explicit TAdvReflectionLabel(QWidget *parent = nullptr);
    ~TAdvReflectionLabel() override;

    // Rows over which the reflection fades out.
    int ReflectionSize() const { return m_reflectionSize; }
    void setReflectionSize(int size);
    // Distance of the reflection's top from the bottom of the text; negative
    // values overlap the text.
    int ReflectionAxis() const { return m_reflectionAxis; }
    void setReflectionAxis(int axis);
    // Opacity of the first row and the one reached at row ReflectionSize;
    // values outside 0..255 are ignored.
    int ReflectionOpacityStart() const { return m_opacityStart; }
    void setReflectionOpacityStart(int opacity);
    int ReflectionOpacityEnd() const { return m_opacityEnd; }
    void setReflectionOpacityEnd(int opacity);

    quint32 VersionNr() const override { return 0x01050100; }
    QString GetDisplayText() override;
    void AnchorClick(const QString &anchor) override;
    void TextChanged() override;

    // Mirrors the text as last drawn (`drawn` is the label's surface, at any
    // pixel ratio) into the reflection picture, which takes the surface's
    // pixel ratio. Throws std::runtime_error when memory runs out.
    void BuildReflection(const QImage &drawn);
    // The reflection picture (ARGB, not premultiplied) and where it is drawn.
    const QImage &Reflection() const { return m_reflection; }
    int ReflectionX() const { return m_reflectionX; }
    bool RebuildPending() const { return m_rebuild; }

protected:
    void paintEvent(QPaintEvent *e) override;
    void layoutText() override;
    bool buttonFollowsAnchor(Qt::MouseButton button) const override;
    void imagesChanged() override;
    void fontChanged() override;

private:
    QImage renderText();
    int rowOpacity(double row) const;
    void setOpacity(int &field, int opacity);

    int m_reflectionSize = 20;
    int m_reflectionAxis = -7;
    int m_opacityStart = 128;
    int m_opacityEnd = 0;
    QImage m_reflection;
    QImage m_capture; // the text as drawn, without a reflection
    int m_reflectionX = 0;
    bool m_rebuild = true;
};
