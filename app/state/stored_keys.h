#pragma once

#include <QString>

// Every key the controller keeps in the two stores, in one place.
namespace storedKey {

// Plain settings store.
inline const QString coreUrl = QStringLiteral("coreUrl");
inline const QString edgeFingerprint = QStringLiteral("edgeFingerprint");
inline const QString edgeAway = QStringLiteral("edgeAway");
inline const QString screenTheme = QStringLiteral("screenTheme");
inline const QString cancelSeen = QStringLiteral("cancelSeen");
// Only read: the device token of older installations, moved into the protected store at start.
inline const QString oldDeviceToken = QStringLiteral("deviceToken");
inline const QString voice = QStringLiteral("voice");
inline const QString networkLink = QStringLiteral("kelmar.networkLink");
// The addresses of the directory service and of the connectivity probe (the maker's by default).
inline const QString directoryUrl = QStringLiteral("kelmar.directoryUrl");
inline const QString probeUrl = QStringLiteral("kelmar.probeUrl");

// Protected store.
inline const QString deviceToken = QStringLiteral("deviceToken");
inline const QString pendingTaps = QStringLiteral("pendingTaps");
// A stored queue that could not be read whole, kept as it was: "pendingTapsAside1", "...2", ...
inline const QString pendingTapsAside = QStringLiteral("pendingTapsAside");

} // namespace storedKey
