#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace devserver {

// One dish of an order to seed. With a productId the name, station and category come from the menu.
struct NewDish {
    QString name;
    QString stationId;         // empty with no productId: a line nobody cooks
    QString productId;
    int quantity = 1;
    QStringList modifiers;
    QStringList modifierKinds;
    QString comment;
    int parts = 1;             // split the line into this many dish parts (partNo 0, 1, ...)
};

// An order to seed. Empty restaurantId: the demo branch. Times not given are derived from now.
struct NewOrder {
    QString restaurantId;
    QString orderType = QStringLiteral("DINE_IN");
    QString source = QStringLiteral("POS");
    QString timing = QStringLiteral("ASAP");      // "ASAP" or "PREORDER"
    QString comment;
    int priority = 0;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> promisedAt;
    std::optional<QDateTime> promisedReadyAt;
    std::optional<QDateTime> plannedStartAt;      // for every task of the order
    std::optional<QDateTime> holdUntil;           // for every task of the order
    QList<NewDish> dishes;
};

// What seeding an order made: its ids, so a test can act on them.
struct SeededOrder {
    QString orderId;
    int number = 0;
    QHash<QString, QString> taskOfStation;  // station id -> task id
    QStringList taskIds;                    // in station order of the dishes
    QStringList orderItemIds;               // one per dish, in the order given
    QStringList assemblyItemIds;            // one per dish, in the order given
};

} // namespace devserver
