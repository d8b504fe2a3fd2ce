#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// One station's part of an order at the assembly point.
struct AssemblyStation
{
    // One of the station's tasks for this order.
    struct Task
    {
        QString id;
        QString status;
        bool operator==(const Task &) const = default;
    };

    QString stationId;
    QSet<QString> itemIds;
    QString name;
    QString status;
    QList<Task> tasks;
    bool withOrder = false;

    static AssemblyStation fromJson(const QJsonObject &json);

    // The id of the station's most recent finished task (the one a remake asks for), if any.
    std::optional<QString> remakeTaskId() const;

    bool operator==(const AssemblyStation &) const = default;
};

// One line to hand out.
struct AssemblyItem
{
    QString id;
    std::optional<QString> orderItemId;
    QString name;
    qint64 quantity = 0;
    bool kitchen = false;
    bool checked = false;

    static AssemblyItem fromJson(const QJsonObject &json);

    bool operator==(const AssemblyItem &) const = default;
};

// One order at the assembly point.
struct AssemblyOrder
{
    QString orderId;
    qint64 number = 0;
    QString orderType;
    QString status;
    std::optional<QDateTime> promisedAt;
    std::optional<QString> comment;
    QList<AssemblyStation> stations;
    QList<AssemblyItem> items;
    bool canMarkReady = false;
    std::optional<QString> orderReadyBy;
    std::optional<QDateTime> courierArrivedAt;
    bool allStationsReady = true;
    std::optional<QDateTime> ertAt;
    bool late = false;
    qint64 lateMinutes = 0;
    std::optional<QDateTime> startLateAt;
    std::optional<QDateTime> promisedReadyAt;

    static AssemblyOrder fromJson(const QJsonObject &json);

    bool assembling() const;
    // The unfinished stations a kitchen line still waits for, in order (empty for other lines).
    QList<AssemblyStation> waitsFor(const AssemblyItem &item) const;

    bool operator==(const AssemblyOrder &) const = default;
};

// The body of "/kds/assembly": the orders in its required "items" list.
QList<AssemblyOrder> assemblyFromJson(const QJsonObject &body);
