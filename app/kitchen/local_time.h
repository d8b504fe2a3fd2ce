#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <optional>

// Local time for kitchen records. A Qt local-time value works its offset out again on every comparison
// (microseconds each, and wrong in the repeated hour after a clock change), so records hold each instant
// with the local offset of that instant fixed in the value: it reads as local wall time and compares in
// nanoseconds. The system zone is looked up again at most once a second, so a change of the computer's
// zone is followed.

// The offset of local time from UTC at the instant, in seconds.
int kdsLocalOffsetAt(qint64 utcMsecs);

// The instant in local time, with its offset fixed.
QDateTime kdsLocalAt(qint64 utcMsecs);

// The same instant as `t`, in the form above; an invalid value stays invalid.
QDateTime kdsLocal(const QDateTime &t);

// The instant a local wall-clock time stands for (in the repeated hour after the clocks go back, one of
// the two; a time skipped when they go forward counts as that far past the change); nullopt when the date
// or time is invalid.
std::optional<qint64> kdsLocalWallToUtc(QDate date, QTime time);
