#include "kitchen/clock.h"

std::chrono::milliseconds kdsServerOffset{0};

QDateTime kdsSystemNow()
{
    return QDateTime::currentDateTime().addMSecs(kdsServerOffset.count());
}

std::function<QDateTime()> kdsNow = kdsSystemNow;
