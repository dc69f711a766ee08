#pragma once

#include "platform/canvas.h"

#include <QSet>
#include <QString>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

// What a hit test tells its caller about a point.
struct HTMLHitAnswer {
    bool over = false;
    QString anchorValue; // empty when no anchor run under the point set one
    int mouseAnchor = -1;
    CanvasRect hoverRect; // the caller's rectangle when no anchor was closed over the point
    bool operator==(const HTMLHitAnswer &) const = default;
};

// The anchor geometry of one layout, as a layout with a probe point tests it:
// the anchors' runs and pictures, where they open and close, and each line's
// band. Taken once per layout, it answers any point in the order the probe
// pass would, without laying the text out again.
class AnchorMap {
public:
    // The steps a layout records, in the order it meets them.
    struct PassStart {};
    struct Run {
        long long left, right, top; // a point in [left, right] hits; below top it takes the value
        QString value;
    };
    struct Picture {
        long long left, right, top, bottom; // open on every side
        QString value;
        int counter; // the picture's number in its pass
    };
    struct Open {
        int startWidth;
        int top;
    };
    struct Close {
        int lineLeft, lineTop, lineBottom, lineWidth;
        int number;
    };
    struct LineEnd {
        long long bandTop, bandBottom; // open on both sides
    };
    using Step = std::variant<PassStart, Run, Picture, Open, Close, LineEnd>;

    void clear();
    bool isRecorded() const { return m_recorded; }
    void setRecorded() { m_recorded = true; }

    // Recording, called by the engine.
    void passStarted() { m_steps.emplace_back(PassStart{}); }
    void anchorRun(Run run) { m_steps.emplace_back(std::move(run)); }
    void anchorPicture(Picture picture) { m_steps.emplace_back(std::move(picture)); }
    // A picture with a hover picture of its own: under the probe it changes the layout.
    void hoverPicture(int counter) { m_hoverPictures.insert(counter); }
    void anchorOpened(int startWidth, int top) { m_steps.emplace_back(Open{startWidth, top}); }
    void anchorClosed(const Close &close) { m_steps.emplace_back(close); }
    void lineEnded(long long bandTop, long long bandBottom)
    {
        m_steps.emplace_back(LineEnd{bandTop, bandBottom});
    }

    // The answer for (x, y) given the caller's hover rectangle; none where a
    // hover picture would change the layout under the point.
    std::optional<HTMLHitAnswer> answer(int x, int y, const CanvasRect &hoverRect) const;

private:
    std::vector<Step> m_steps;
    QSet<int> m_hoverPictures;
    bool m_recorded = false;
};
