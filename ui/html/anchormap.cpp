#include "ui/html/anchormap.h"

#include <algorithm>

namespace {

// The engine keeps sums of coordinates within this range; the hover
// rectangle is built from such sums.
constexpr long long kSumLimit = 1LL << 30;

int clampedSum(long long a, long long b)
{
    return int(std::clamp(a + b, -kSumLimit, kSumLimit));
}

// One point walked through the steps: the state a layout with the probe at
// that point keeps from step to step.
class Walk {
public:
    Walk(int x, int y, const CanvasRect &hoverRect, const QSet<int> &hoverPictures)
        : m_x(x), m_y(y), m_hoverPictures(hoverPictures)
    {
        m_answer.hoverRect = hoverRect;
    }

    void operator()(const AnchorMap::PassStart &)
    {
        m_textHit = false;
        m_pictureHit = false;
    }

    void operator()(const AnchorMap::Run &run)
    {
        if (m_x < run.left || m_x > run.right)
            return;
        m_textHit = true;
        // Any line above the point passes its value on, not only the point's own.
        if (m_y > run.top) {
            m_answer.anchorValue = run.value;
            m_pointerInAnchor = true;
        }
    }

    void operator()(const AnchorMap::Picture &p)
    {
        if (m_x <= p.left || m_x >= p.right || m_y <= p.top || m_y >= p.bottom)
            return;
        m_pictureHit = true;
        m_answer.anchorValue = p.value;
        if (m_hoverPictures.contains(p.counter))
            m_layoutChanges = true;
    }

    void operator()(const AnchorMap::Open &open)
    {
        m_startWidth = open.startWidth;
        m_startTop = open.top;
    }

    void operator()(const AnchorMap::Close &close)
    {
        if (!m_pointerInAnchor)
            return;
        // An anchor closed on a later line than it opened reports its last line only.
        if (m_startTop != close.lineTop) {
            m_startWidth = 0;
            m_startTop = close.lineTop;
        }
        m_answer.hoverRect = {clampedSum(close.lineLeft, m_startWidth), m_startTop,
                              clampedSum(close.lineLeft, close.lineWidth), close.lineBottom};
        m_answer.mouseAnchor = close.number;
        m_pointerInAnchor = false;
    }

    void operator()(const AnchorMap::LineEnd &line)
    {
        if (m_pictureHit || (m_textHit && m_y > line.bandTop && m_y < line.bandBottom))
            m_answer.over = true;
    }

    std::optional<HTMLHitAnswer> result() const
    {
        if (m_layoutChanges)
            return std::nullopt;
        return m_answer;
    }

private:
    const long long m_x;
    const long long m_y;
    const QSet<int> &m_hoverPictures;
    HTMLHitAnswer m_answer;
    bool m_textHit = false;
    bool m_pictureHit = false;
    bool m_pointerInAnchor = false;
    bool m_layoutChanges = false;
    int m_startWidth = 0;
    int m_startTop = 0;
};

} // namespace

void AnchorMap::clear()
{
    m_steps.clear();
    m_hoverPictures.clear();
    m_recorded = false;
}

std::optional<HTMLHitAnswer> AnchorMap::answer(int x, int y, const CanvasRect &hoverRect) const
{
    Walk walk(x, y, hoverRect, m_hoverPictures);
    for (const Step &step : m_steps)
        std::visit(walk, step);
    return walk.result();
}
