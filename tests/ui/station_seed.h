/*
 * Fills the local server's hot station with nine orders, each showing a different state of a task.
 * The dish and order lambdas build an order, add sends it and notes the id of its hot station
 * task, and what an order cannot say of itself, such as lateness, progress or a cancellation, is
 * then set through the returned ids. All times are counted from a single now, so the ages keep
 * their distances however long the seeding takes.
 */
#pragma once

// A realistic station queue on the local server's hot station: new, cooking, late, close to late,
// a pre-order, a cancelled order, an urgent delivery with a comment, a paused task, one on hold.

#include "devserver/dev_server.h"

#include <QDateTime>

struct StationSeed
{
    // Every task in the order it was added, the named ones below included. The soon, urgent,
    // preorder and fresh tasks can be reached only here, at indexes 2 to 5.
    QStringList taskIds;
    QString cancelledTask;
    QString pausedTask;
    QString heldTask;
    QString lateTask;
    QString cookingTask;
};

inline StationSeed seedStation(devserver::DevServer &server)
{
    using devserver::NewDish;
    using devserver::NewOrder;
    const QString hot = server.demo().hotStationId;
    const auto &menu = server.demo().productByName;
    const QDateTime now = QDateTime::currentDateTime();
    // Modifiers and their kinds are two parallel lists matched by position; the kinds may be
    // fewer, as for the burger below with two modifiers and one kind.
    const auto dish = [&](const char *name, int quantity = 1, QStringList modifiers = {}, QStringList kinds = {},
                          QString comment = {}) {
        NewDish d;
        d.productId = menu.value(QString::fromUtf8(name));
        d.name = QString::fromUtf8(name);
        d.stationId = hot;
        d.quantity = quantity;
        d.modifiers = modifiers;
        d.modifierKinds = kinds;
        d.comment = comment;
        return d;
    };
    const auto order = [&](QList<NewDish> dishes, qint64 minutesAgo, const char *type = "DINE_IN") {
        NewOrder o;
        o.orderType = QString::fromLatin1(type);
        // The extra 17 seconds keep ages off the full minute: 24 minutes ago becomes 1457 seconds.
        o.createdAt = now.addSecs(-minutesAgo * 60 - 17);
        o.plannedStartAt = o.createdAt;
        o.dishes = std::move(dishes);
        return o;
    };
    StationSeed seed;
    const auto add = [&](const NewOrder &o) {
        const auto made = server.addOrder(o);
        // Every dish here is given the hot station, so the order has a task there; for another
        // station value would give an empty id.
        const QString task = made.taskOfStation.value(hot);
        seed.taskIds.append(task);
        return made;
    };

    auto late = order({dish("Лагман", 2, {QStringLiteral("Острый"), QStringLiteral("Без лука")},
                            {QStringLiteral("ADD"), QStringLiteral("EXCLUDE")}),
                       dish("Манты", 1, {QStringLiteral("Сметана")}, {QStringLiteral("ADD")})},
                      24);
    seed.lateTask = add(late).taskOfStation.value(hot);
    devserver::Lateness overdue;
    overdue.visualState = QStringLiteral("OVERDUE");
    overdue.late = true;
    // Lateness is set by hand, so the task shows as overdue whatever the server makes of its age.
    server.setTaskLateness(seed.lateTask, overdue);

    auto cooking = order({dish("Плов", 1, {QStringLiteral("Без моркови")}, {QStringLiteral("EXCLUDE")}),
                          dish("Бургер классический", 2, {QStringLiteral("Двойной сыр"), QStringLiteral("без лука")},
                               {QStringLiteral("ADD")}, QStringLiteral("Соус отдельно"))},
                         7, "PICKUP");
    const auto cookingMade = add(cooking);
    seed.cookingTask = cookingMade.taskOfStation.value(hot);
    server.setTaskStatus(seed.cookingTask, QStringLiteral("COOKING"));
    // Starts the first dish alone, leaving the burgers untouched, so the task is partly under way.
    server.setDishStatus(seed.cookingTask, cookingMade.orderItemIds.at(0), 0, QStringLiteral("COOKING"));

    auto soon = order({dish("Стейк рибай", 1, {QStringLiteral("Прожарка medium")}), dish("Лагман")}, 12, "DELIVERY");
    const QString soonTask = add(soon).taskOfStation.value(hot);
    devserver::Lateness warning;
    warning.visualState = QStringLiteral("WARNING");
    server.setTaskLateness(soonTask, warning);

    NewOrder urgent = order({dish("Манты", 3), dish("Плов", 2)}, 4, "DELIVERY");
    urgent.priority = 1;
    urgent.comment = QStringLiteral("Позвонить за 5 минут до готовности");
    add(urgent);

    NewOrder preorder = order({dish("Бургер классический")}, 1, "PICKUP");
    preorder.timing = QStringLiteral("PREORDER");
    preorder.promisedAt = now.addSecs(95 * 60);
    add(preorder);

    NewOrder fresh = order({dish("Лагман", 1, {QStringLiteral("Острый")}, {QStringLiteral("ADD")}), dish("Манты", 2)}, 0);
    // Replaces the 17 seconds order gave it; the planned start must move along, as it was copied
    // from the old time.
    fresh.createdAt = now.addSecs(-12);
    fresh.plannedStartAt = fresh.createdAt;
    add(fresh);

    auto paused = order({dish("Стейк рибай", 2, {QStringLiteral("Прожарка medium")})}, 9);
    seed.pausedTask = add(paused).taskOfStation.value(hot);
    server.setTaskStatus(seed.pausedTask, QStringLiteral("PAUSED"));

    NewOrder held = order({dish("Плов", 1)}, 2);
    held.holdUntil = now.addSecs(8 * 60);
    seed.heldTask = add(held).taskOfStation.value(hot);

    auto cancelled = order({dish("Бургер классический", 1), dish("Манты", 1)}, 5);
    const auto cancelledMade = add(cancelled);
    seed.cancelledTask = cancelledMade.taskOfStation.value(hot);
    // Cancels by order id, not by task id as the status calls do; the task stays listed in
    // taskIds.
    server.cancelOrder(cancelledMade.orderId, QStringLiteral("Гость отказался"));
    return seed;
}
