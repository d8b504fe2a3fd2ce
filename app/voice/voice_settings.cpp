/*
 * Converts the settings to and from one text and works out quiet hours. encode and decode go by
 * field position, so a change to one needs the same change in the other, and both pass the volume
 * through clampVolume. quietAt depends on quietHours to know that both hours are set. Nothing here
 * changes an existing object: copyWith returns a new one.
 */
#include "app/voice/voice_settings.h"

#include "app/kitchen/local_time.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

QString hourText(const std::optional<int> &hour)
{
    return hour ? QString::number(*hour) : QString();
}

std::optional<int> readHour(const QString &text)
{
    bool ok = false;
    const int hour = text.toInt(&ok);
    return ok ? std::optional<int>(hour) : std::nullopt;
}

} // namespace

double VoiceSettings::clampVolume(double volume)
{
    // This has to come before the clamp: every comparison with NaN is false, so std::clamp would
    // hand NaN back.
    if (std::isnan(volume))
        return 1.0;
    return std::clamp(volume, 0.0, 1.0);
}

QString VoiceSettings::encode() const
{
    return QStringList{on ? QStringLiteral("1") : QStringLiteral("0"),
                       QString::number(clampVolume(volume), 'f', 2), hourText(quietFrom), hourText(quietTo)}
        .join(u';');
}

VoiceSettings VoiceSettings::decode(const std::optional<QString> &text)
{
    // A missing text splits into one empty field, so it fails the count below and gives the
    // defaults.
    const QStringList fields = text.value_or(QString()).split(u';');
    if (fields.size() != 4)
        return {};
    VoiceSettings s;
    s.on = fields[0] != u"0";
    bool ok = false;
    const double volume = fields[1].toDouble(&ok);
    s.volume = ok ? clampVolume(volume) : 1.0;
    s.quietFrom = readHour(fields[2]);
    s.quietTo = readHour(fields[3]);
    return s;
}

bool VoiceSettings::quietHours() const
{
    return quietFrom && quietTo && *quietFrom != *quietTo;
}

bool VoiceSettings::quietAt(const QDateTime &now) const
{
    if (!quietHours() || !now.isValid())
        return false;
    const int hour = kdsLocal(now).time().hour();
    if (*quietFrom < *quietTo)
        return *quietFrom <= hour && hour < *quietTo;
    // For 23 to 8, hour 2 passes the second test and hour 23 the first, while hour 12 passes
    // neither.
    return hour >= *quietFrom || hour < *quietTo;
}

VoiceSettings VoiceSettings::copyWith(const Changes &changes) const
{
    VoiceSettings s = *this;
    if (changes.on)
        s.on = *changes.on;
    if (changes.volume)
        s.volume = *changes.volume;
    if (changes.quietFrom)
        s.quietFrom = changes.quietFrom;
    if (changes.quietTo)
        s.quietTo = changes.quietTo;
    // Needed because an empty hour in `changes` means "keep"; it comes last so that it overrides
    // hours set just above.
    if (changes.clearQuiet) {
        s.quietFrom.reset();
        s.quietTo.reset();
    }
    return s;
}
