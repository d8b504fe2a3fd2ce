#pragma once

// The status board's numbers on the local server: orders still being prepared and orders ready,
// the ready ones marked in turn (the newest last).

#include "devserver/dev_server.h"

#include <QList>

struct BoardSeed
{
    QList<int> preparing;
    QList<int> ready; // in the order they became ready
};

inline BoardSeed seedBoard(devserver::DevServer &server, int preparing, int ready)
{
    BoardSeed seed;
    for (int i = 0; i < preparing + ready; ++i) {
        const auto made = server.addOrder(server.demo().hotStationId, {QStringLiteral("Плов")});
        if (i < preparing) {
            seed.preparing.append(made.number);
        } else {
            server.markOrderReady(made.orderId);
            seed.ready.append(made.number);
        }
    }
    return seed;
}
