#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One dish line of a kitchen task; identified within its task by (orderItemId, partNo).
struct TaskItem
{
    QString orderItemId;
    qint64 partNo = 0;
    QString name;
    qint64 quantity = 0;
    QStringList modifiers;
    QStringList modifierKinds;
    std::optional<QString> comment;
    QString status = QStringLiteral("WAITING");
    bool pending = false;

    static TaskItem fromJson(const QJsonObject &json);

    // The key under which local taps are matched to lines: "orderItemId:partNo".
    static QString keyOf(const QString &orderItemId, qint64 partNo);
    QString key() const { return keyOf(orderItemId, partNo); }

    bool ready() const;
    // The same line with another status and pending mark.
    TaskItem withStatus(const QString &status, bool pending) const;

    bool operator==(const TaskItem &) const = default;
};

// The part of one guest order that one cooking station prepares.
struct KitchenTask
{
    QString id;
    QString orderId;
    qint64 orderNumber = 0;
    QString orderType;
    QString source;
    QString timing = QStringLiteral("ASAP");
    std::optional<QDateTime> promisedAt;
    std::optional<QString> orderComment;
    QString status;
    QDateTime plannedStartAt;
    std::optional<QDateTime> holdUntil;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> readyAt;
    std::optional<QDateTime> readyUndoUntil;
    qint64 priority = 0;
    qint64 elapsedMinutes = 0;
    QString visualState = QStringLiteral("NORMAL");
    std::optional<QString> remakeOf;
    std::optional<QString> remakeReason;
    std::optional<QString> cancelReason;
    std::optional<QDateTime> cancelledAt;
    std::optional<QString> problemReason;
    std::optional<QString> problemComment;
    QList<TaskItem> items;
    bool pending = false;
    std::optional<QDateTime> orderErtAt;
    bool orderLate = false;
    qint64 orderLateMinutes = 0;
    std::optional<QDateTime> orderStartLateAt;
    std::optional<QDateTime> orderPromisedReadyAt;
    QString marks = QStringLiteral("DISHES");

    static KitchenTask fromJson(const QJsonObject &json);

    // The one way to derive a task: `source` with the given status, pending mark and (when given) lines.
    // A task that leaves "QUEUED" drops holdUntil; one that becomes "COOKING" drops orderStartLateAt
    // and, if it had one, the lateness it implied.
    static KitchenTask derived(const KitchenTask &source, bool pending, const QString &status,
                             const std::optional<QList<TaskItem>> &items = std::nullopt);

    // A copy with these lines; a "QUEUED" task with any line past "WAITING" becomes "COOKING".
    KitchenTask withItems(const QList<TaskItem> &items) const;

    bool ordersOnly() const;
    bool preorder() const;
    // On hold: "QUEUED" and now strictly before holdUntil.
    bool waitingAt(const QDateTime &now) const;

    bool operator==(const KitchenTask &) const = default;
};

// What a station screen shows.
struct StationQueue
{
    QString orderReadyBy = QStringLiteral("ASSEMBLY");
    std::optional<QDateTime> serverTime;
    QList<KitchenTask> active;
    QList<KitchenTask> upcoming;
    QList<KitchenTask> recentlyReady;
    QList<KitchenTask> cancelled;

    static StationQueue fromJson(const QJsonObject &json);
    static StationQueue empty() { return {}; }

    bool operator==(const StationQueue &) const = default;
};

// A person assigned to the station.
struct Staff
{
    QString id;
    QString userId;
    QString name;

    static Staff fromJson(const QJsonObject &json);

    // The first two words of the name.
    QString shortName() const;

    bool operator==(const Staff &) const = default;
};

// The body of "/station-assignments": the items whose "stationId" equals `stationId` (for no station:
// the items without one), decoded as Staff in server order.
QList<Staff> staffFromJson(const QJsonObject &body, const std::optional<QString> &stationId);
