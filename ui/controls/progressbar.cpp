/*
 * Implements a progress bar whose live range, position and step sit in m_window once it exists;
 * until then they are kept in m_min, m_max, m_position and m_step. A show event creates the window
 * through HandleNeeded, and destroyWindow copies the position back before a rebuild. Outside
 * 32-bit mode values must lie in 0..65535. Painting draws a frame and fills the position's share
 * of the range, smooth or in blocks.
 */
#include "ui/controls/progressbar.h"

#include "ui/controls/controlerrors.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
// Upper bound of a value outside 32-bit mode.
constexpr int kLimit16 = 65535;
}

TProgressBar::TProgressBar(QWidget *parent) : QWidget(parent)
{
    resize(150, 17);
}

int TProgressBar::Min() const
{
    // The window's range is read only in 32-bit mode; otherwise the kept values are returned even
    // after the window exists. Position reads the window whenever there is one.
    return (m_32BitMode && m_window.exists) ? m_window.low : m_min;
}

int TProgressBar::Max() const
{
    return (m_32BitMode && m_window.exists) ? m_window.high : m_max;
}

int TProgressBar::Position() const
{
    return m_window.exists ? m_window.position : m_position;
}

void TProgressBar::checkLimit(int value) const
{
    // Outside 32-bit mode a value outside 0..65535 throws EControlError; in 32-bit mode any int
    // passes.
    if (!m_32BitMode && (value < 0 || value > kLimit16))
        throw EControlError(QStringLiteral("Value must be between %1 and %2").arg(0).arg(kLimit16));
}

void TProgressBar::setParams(int min, int max)
{
    // A reversed range throws before the limit checks, naming the class.
    if (max < min)
        throw EInvalidOperation(QStringLiteral("%1 property out of range")
                                    .arg(QLatin1String(metaObject()->className())));
    checkLimit(min);
    checkLimit(max);
    if (min == m_min && max == m_max)
        return;
    if (m_window.exists) {
        windowSetRange(min, max);
        // Lowering the minimum also moves the window's position to the new minimum. Example: a
        // minimum going from 10 to 0 puts the position at 0.
        if (m_min > min)
            windowSetPosition(min);
    }
    m_min = min;
    m_max = max;
}

void TProgressBar::SetMin(int value)
{
    setParams(value, m_max);
}

void TProgressBar::SetMax(int value)
{
    setParams(m_min, value);
}

void TProgressBar::SetRange(int min, int max)
{
    setParams(min, max);
}

void TProgressBar::SetPosition(int value)
{
    checkLimit(value);
    // Without a window the value is stored unclamped; painting clamps it for display.
    if (m_window.exists)
        windowSetPosition(value);
    else
        m_position = value;
}

void TProgressBar::SetStep(int value)
{
    if (value == m_step)
        return;
    m_step = value;
    if (m_window.exists)
        m_window.step = value;
}

void TProgressBar::StepIt()
{
    if (!m_window.exists) {
        // Without a window the step is added with no wrap and no clamp.
        m_position += m_step;
        return;
    }
    int next = m_window.position + m_window.step;
    const int span = m_window.high - m_window.low;
    // Overshooting wraps around the span. Example: range 0..100, position 95, step 10 gives 105,
    // which becomes 5. Step -10 from 3 gives -7, which becomes 93. A zero span skips the wrap and
    // leaves it to the clamp.
    if (next > m_window.high && span > 0)
        next = m_window.low + (next - m_window.high) % span;
    else if (next < m_window.low && span > 0)
        next = m_window.high - (m_window.low - next) % span;
    windowSetPosition(next);
}

void TProgressBar::StepBy(int delta)
{
    // Unlike StepIt there is no wrap; the window clamps the result.
    if (m_window.exists)
        windowSetPosition(m_window.position + delta);
    else
        m_position += delta;
}

void TProgressBar::SetOrientation(TProgressBarOrientation value)
{
    if (value == m_orientation)
        return;
    m_orientation = value;
    // Rebuilding the window keeps the position, because destroyWindow saves it first.
    RecreateWnd();
}

void TProgressBar::SetSmooth(bool value)
{
    if (value == m_smooth)
        return;
    m_smooth = value;
    RecreateWnd();
}

void TProgressBar::windowSetRange(int low, int high)
{
    m_window.low = low;
    m_window.high = high;
    // The upper bound max(low, high) keeps clamp's lower limit no greater than its upper one even
    // for a reversed range.
    m_window.position = std::clamp(m_window.position, low, std::max(low, high));
    update();
}

void TProgressBar::windowSetPosition(int value)
{
    const int clamped = std::clamp(value, m_window.low, std::max(m_window.low, m_window.high));
    // An unchanged position causes no repaint.
    if (clamped == m_window.position)
        return;
    m_window.position = clamped;
    update();
}

void TProgressBar::createWindow()
{
    m_window.exists = true;
    // Starts from the range's low end so the range clamp begins fresh, then applies the kept
    // position.
    m_window.position = m_window.low;
    windowSetRange(m_min, m_max);
    m_window.step = m_step;
    windowSetPosition(m_position);
}

void TProgressBar::destroyWindow()
{
    if (!m_window.exists)
        return;
    // The position lives in the window; keep it for the next one.
    m_position = m_window.position;
    // The default Window has exists false, which sends every accessor back to the kept values.
    m_window = Window();
}

void TProgressBar::HandleNeeded()
{
    if (!m_window.exists)
        createWindow();
}

void TProgressBar::RecreateWnd()
{
    if (!m_window.exists) {
        update();
        return;
    }
    destroyWindow();
    createWindow();
    update();
}

void TProgressBar::sendBarColor(TColor rgb)
{
    m_barColor = rgb;
    update();
}

void TProgressBar::sendBackgroundColor(TColor rgb)
{
    m_backgroundColor = rgb;
    update();
}

void TProgressBar::showEvent(QShowEvent *event)
{
    HandleNeeded();
    QWidget::showEvent(event);
}

void TProgressBar::paintEvent(QPaintEvent *)
{
    // Before the window exists the kept values are shown as it would show them.
    const int low = m_window.exists ? m_window.low : m_min;
    const int high = m_window.exists ? m_window.high : m_max;
    const int pos =
        m_window.exists ? m_window.position : std::clamp(m_position, low, std::max(low, high));
    // clNone means the system highlight colour for the bar and the button face colour for the
    // background.
    const TColor bar = m_barColor != clNone ? m_barColor : ColorToRGB(clHighlight);
    const TColor back = m_backgroundColor != clNone ? m_backgroundColor : ColorToRGB(clBtnFace);

    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, ToQColor(back));
    p.setPen(ToQColor(clBtnShadow));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(0, 0, -1, -1));

    const QRect inner = r.adjusted(1, 1, -1, -1);
    // An empty or reversed range, or a bar too small to have an inside, draws only the frame.
    if (high <= low || inner.isEmpty())
        return;
    const double share = std::clamp(double(pos - low) / double(high - low), 0.0, 1.0);
    const bool vertical = m_orientation == pbVertical;
    const int length = vertical ? inner.height() : inner.width();
    // Example: range 0..200, position 50 and a length of 148 give a share of 0.25 and 37 filled
    // pixels.
    const int filled = int(std::lround(length * share));
    if (filled <= 0)
        return;
    const QColor barColor = ToQColor(bar);
    // Only horizontal bars are mirrored for right-to-left layouts.
    const bool rtl = layoutDirection() == Qt::RightToLeft && !vertical;

    auto fillSpan = [&](int from, int size) {
        // from counts along the bar from its start: left, right in RTL, bottom.
        QRect piece;
        if (vertical)
            piece = QRect(inner.left(), inner.bottom() + 1 - from - size, inner.width(), size);
        else if (rtl)
            piece = QRect(inner.right() + 1 - from - size, inner.top(), size, inner.height());
        else
            piece = QRect(inner.left() + from, inner.top(), size, inner.height());
        p.fillRect(piece.intersected(inner), barColor);
    };

    if (m_smooth) {
        fillSpan(0, filled);
        return;
    }
    // Separate blocks, as wide as two thirds of the bar's thickness.
    const int thickness = vertical ? inner.width() : inner.height();
    // Example: a thickness of 15 gives blocks of 10 with gaps of 2. With 37 filled, blocks start
    // at 0, 12, 24 and 36. The last block is drawn whole, so the fill rounds up to whole blocks
    // and is cut only at the bar's end.
    const int block = std::max(2, thickness * 2 / 3);
    const int gap = 2;
    for (int from = 0; from < filled; from += block + gap)
        fillSpan(from, std::min(block, length - from));
}
