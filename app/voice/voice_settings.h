#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// How this screen speaks, chosen by the voices the device has.
enum class VoiceWay {
    asShown,   // in the interface language
    russian,   // in Russian: the device has no Kazakh voice
    soundOnly, // no usable voice: the alert sound only
};

// The way's code as the text tables take it: "asShown", "russian" or "soundOnly".
inline QString voiceWayCode(VoiceWay way)
{
    switch (way) {
    case VoiceWay::russian:
        return QStringLiteral("russian");
    case VoiceWay::soundOnly:
        return QStringLiteral("soundOnly");
    case VoiceWay::asShown:
        break;
    }
    return QStringLiteral("asShown");
}

// This screen's own voice settings: on or off, volume, quiet hours. Stored as one text under
// VoiceSettings::storeKey in the plain settings store: "1" or "0", the volume with two decimals,
// quietFrom and quietTo (each empty when none), joined by ";" ("1;0.70;23;8", "1;1.00;;").
struct VoiceSettings
{
    bool on = true;
    // 0.0 to 1.0.
    double volume = 1.0;
    // Start of quiet hours, 0-23.
    std::optional<int> quietFrom;
    // End of quiet hours (exclusive), 0-23.
    std::optional<int> quietTo;

    // The settings store key of the stored form.
    static QString storeKey() { return QStringLiteral("voice"); }

    // The stored form.
    QString encode() const;
    // Reads a stored form; none, or a text of anything but four fields, gives the defaults. A volume
    // that does not read is 1.0, one outside 0-1 is clamped; an hour that does not read is none.
    static VoiceSettings decode(const std::optional<QString> &text);

    // Both hours set and different.
    bool quietHours() const;
    // Whether `now` (its local hour; minutes do not count) falls in the quiet hours; a range whose
    // start is after its end runs across midnight (23 to 8: from 23:00 to 07:59).
    bool quietAt(const QDateTime &now) const;

    // The fields to change in copyWith; an empty one keeps the current value.
    struct Changes
    {
        std::optional<bool> on = std::nullopt;
        std::optional<double> volume = std::nullopt;
        std::optional<int> quietFrom = std::nullopt;
        std::optional<int> quietTo = std::nullopt;
        // Both hours become none, whatever else is given.
        bool clearQuiet = false;
    };
    // A copy with the given fields replaced: settings.copyWith({.on = false}).
    VoiceSettings copyWith(const Changes &changes) const;

    // The volume limited to 0.0-1.0 (a value that is not a number gives 1.0).
    static double clampVolume(double volume);

    bool operator==(const VoiceSettings &) const = default;
};
