/*
 * Stores at most four taps: the fifth clears them instead of being added, and a tap exactly 3
 * seconds old still counts.
 */
#include "kit/connect/five_taps.h"

bool KelmarFiveTaps::tap(Clock::time_point now)
{
    m_taps.removeIf([now](Clock::time_point tap) { return now - tap > window; });
    if (m_taps.size() >= 4) {
        m_taps.clear();
        return true;
    }
    m_taps.append(now);
    return false;
}
