#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// One request to the server's API: its method, path, query and body. Every route of the kitchen
// API is made by exactly one function below; nothing else in the program spells a path. A route is
// sent with KdsApi::send (as the device) or KdsApi::sendAsPerson (with a person's token).
struct KdsRoute
{
    using Query = QList<QPair<QString, QString>>;

    QByteArray method;
    QString path;
    // Replaces the address's query parameters when given, in this order.
    std::optional<Query> query;
    // Sent as JSON; POST and PUT always carry one (an empty object when the route has none).
    std::optional<QJsonObject> body;
};

namespace kdsRoute {

// --- the device's own routes (device token)

// GET "/devices/me": the device record.
KdsRoute deviceMe();
// GET the station's queue.
KdsRoute stationTasks(const QString &stationId, const QString &restaurantId);
// GET the branch's assembly orders.
KdsRoute assembly(const QString &restaurantId);
// GET the branch's status board.
KdsRoute statusBoard(const QString &restaurantId);
// GET the station assignments of the branch, of one station when given.
KdsRoute stationAssignments(const QString &restaurantId, const std::optional<QString> &stationId);
// POST: ends a cook's assignment.
KdsRoute endAssignment(const QString &assignmentId);
// POST a task step ("start", "pause", ...) or a dish step ("items/" + order item + "/start|ready|undo").
KdsRoute taskStep(const QString &taskId, const QString &step, const QJsonObject &body);
// POST: ticks or unticks one assembly line.
KdsRoute assemblyCheck(const QString &orderId, const QString &itemId, bool checked);
// POST: the order is ready for pickup; with a reason when a manager overrides what is missing.
KdsRoute readyForPickup(const QString &orderId, const std::optional<QString> &overrideReason = std::nullopt);
// POST: assembly of the order starts.
KdsRoute assemblyStart(const QString &orderId);
// POST: the order's tasks start now instead of at their planned time.
KdsRoute startNow(const QString &orderId);
// POST: the task is made again for that reason.
KdsRoute remake(const QString &taskId, const QString &reason, const QString &clientEventId);
// GET the branch's stop list.
KdsRoute stopList(const QString &restaurantId);
// PUT: a variant goes on the stop list (with its reason, none allowed) or comes off it.
KdsRoute variantAvailability(const QString &variantId, const QString &restaurantId, bool stopped,
                             const std::optional<QString> &reason);
// GET the network's theme.
KdsRoute networkTheme();
// GET the server's version and the oldest client version it accepts.
KdsRoute version();

// --- a person's routes

// POST without authorisation: signs a person in.
KdsRoute login(const QString &login, const QString &password);
// POST: ends the person's session.
KdsRoute logout();
// GET the signed-in person with their permissions.
KdsRoute me();
// GET the person's branches.
KdsRoute restaurants();
// GET the production stations (of one branch when given).
KdsRoute productionStations(const std::optional<QString> &restaurantId);
// POST: binds this device in that role; the reply carries its device token.
KdsRoute bindDevice(const QJsonObject &body);
// POST: replaces a temporary password.
KdsRoute changePassword(const QString &current, const QString &fresh, const std::optional<QString> &code);
// POST without authorisation: the second-factor steps of a sign-in.
KdsRoute secondFactorSetup(const QString &challenge);
KdsRoute secondFactorConfirm(const QString &challenge, const QString &code);
KdsRoute secondFactor(const QString &challenge, const QString &code);

} // namespace kdsRoute
