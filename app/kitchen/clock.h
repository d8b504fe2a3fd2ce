#pragma once

#include <QDateTime>

#include <chrono>
#include <functional>

// How far the server's clock is ahead of the local one (zero until a reply says otherwise).
extern std::chrono::milliseconds kdsServerOffset;

// The program clock: local time plus kdsServerOffset. A replaceable function so tests can set the time.
extern std::function<QDateTime()> kdsNow;

// The clock kdsNow holds by default.
QDateTime kdsSystemNow();
