#pragma once

#include <QSet>
#include <QString>

namespace devserver {

// What a change of the server's state touched, so the live channel tells exactly the devices whose view changed.
struct Change {
    QString restaurantId;
    QSet<QString> stations;   // station screens of these stations
    bool assembly = false;    // the restaurant's assembly screens
    bool board = false;       // the restaurant's status boards
    bool stopList = false;    // every screen of the restaurant (the stop list is shown everywhere)
    QSet<QString> devices;    // these devices (their device record changed)
    bool everything = false;  // every device of every restaurant

    void merge(const Change &other);
    bool empty() const;
};

} // namespace devserver
