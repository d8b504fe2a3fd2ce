#include "app/kitchen/local_time.h"

#include <QTimeZone>

#include <chrono>

namespace {

// The system zone, looked up again when more than a second has passed since the last look.
struct ZoneCache
{
    QTimeZone zone;
    QByteArray id;
    std::chrono::steady_clock::time_point checked;
    bool filled = false;
};

const QTimeZone &systemZone()
{
    thread_local ZoneCache cache;
    const auto now = std::chrono::steady_clock::now();
    if (!cache.filled || now - cache.checked > std::chrono::seconds(1)) {
        const QByteArray id = QTimeZone::systemTimeZoneId();
        if (!cache.filled || id != cache.id) {
            cache.zone = QTimeZone::systemTimeZone();
            cache.id = id;
        }
        cache.checked = now;
        cache.filled = true;
    }
    return cache.zone;
}

} // namespace

int kdsLocalOffsetAt(qint64 utcMsecs)
{
    const QTimeZone &zone = systemZone();
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(utcMsecs, Qt::UTC);
    if (zone.isValid())
        return zone.offsetFromUtc(utc);
    // A zone Qt cannot name (an unusual TZ setting): fall back to the C library's local time.
    return utc.toLocalTime().offsetFromUtc();
}

QDateTime kdsLocalAt(qint64 utcMsecs)
{
    return QDateTime::fromMSecsSinceEpoch(utcMsecs, Qt::OffsetFromUTC, kdsLocalOffsetAt(utcMsecs));
}

QDateTime kdsLocal(const QDateTime &t)
{
    if (!t.isValid())
        return t;
    return kdsLocalAt(t.toMSecsSinceEpoch());
}

std::optional<qint64> kdsLocalWallToUtc(QDate date, QTime time)
{
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QTimeZone &zone = systemZone();
    const QDateTime local = zone.isValid() ? QDateTime(date, time, zone) : QDateTime(date, time, Qt::LocalTime);
    if (local.isValid())
        return local.toMSecsSinceEpoch();
    // A wall time skipped when the clocks went forward: read it with the offset from before the change,
    // which lands the same distance past the change (02:30 in a 02:00-03:00 gap reads as 03:30).
    const qint64 wall = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
    return wall - qint64(kdsLocalOffsetAt(wall - 86'400'000)) * 1000;
}
