#pragma once

// Orders for the assembly point on the local server: dishes from the hot and the cold station and
// a line nobody cooks.

#include "devserver/dev_server.h"

#include <QDateTime>

inline devserver::SeededOrder seedAssemblyOrder(devserver::DevServer &server,
                                                QStringList dishes = {QStringLiteral("Плов"), QStringLiteral("Цезарь с курицей"),
                                                                      QStringLiteral("Лепёшка")},
                                                int minutesAgo = 3, const QString &comment = {})
{
    devserver::NewOrder o;
    for (const QString &name : dishes) {
        devserver::NewDish d;
        d.productId = server.demo().productByName.value(name);
        d.name = name;
        o.dishes.append(d);
    }
    o.orderType = QStringLiteral("PICKUP");
    o.comment = comment;
    o.createdAt = QDateTime::currentDateTime().addSecs(-60 * minutesAgo);
    o.plannedStartAt = o.createdAt;
    return server.addOrder(o);
}

// Every station of the order finished.
inline void finishStations(devserver::DevServer &server, const devserver::SeededOrder &order)
{
    for (const QString &task : order.taskIds)
        server.setTaskStatus(task, QStringLiteral("STATION_READY"));
}
