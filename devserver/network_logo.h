#pragma once

#include <QByteArray>
#include <QString>

namespace devserver {

// The demo network's logo, drawn here: a steaming bowl in white on a rounded square of the brand colour, as a PNG.
class NetworkLogo {
public:
    static constexpr int size = 256;
    // The address path below the base path.
    static QString path() { return QStringLiteral("/network-logo.png"); }
    // The PNG in a brand colour ("#RRGGBB"; anything else draws the program's own green). Made once per colour.
    static QByteArray png(const QString &brandColor);
};

} // namespace devserver
