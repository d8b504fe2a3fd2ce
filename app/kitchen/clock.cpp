#include "app/kitchen/clock.h"

#include "app/kitchen/local_time.h"

std::chrono::milliseconds kdsServerOffset{0};

QDateTime kdsSystemNow()
{
    // A fixed-offset local time: compares as fast as UTC and shows the local wall clock.
    return kdsLocalAt(QDateTime::currentMSecsSinceEpoch() + kdsServerOffset.count());
}

std::function<QDateTime()> kdsNow = kdsSystemNow;
