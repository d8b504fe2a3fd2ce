#pragma once

#include <QList>

#include <chrono>

// Five quick taps on the brand mark: taps older than 3 seconds are forgotten, and the fifth tap
// within 3 seconds runs the action once (the list then starts again).
class KelmarFiveTaps
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds window{3};

    // Counts a tap; true when the action is to run now.
    bool tap(Clock::time_point now = Clock::now());

private:
    QList<Clock::time_point> m_taps;
};
