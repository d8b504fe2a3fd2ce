#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The server's own records of a restaurant network. They are plain values owned by KitchenModel.
namespace devserver {

// A restaurant network (company) with its network code for joining.
struct Company {
    QString id;
    QString name;
    QString logoUrl;
    QString code;               // the current network code
    QStringList formerCodes;    // codes that still answer "/network-connect/", naming the current one
};

// A branch of a network.
struct Restaurant {
    QString id;
    QString companyId;
    QString name;
    QString orderReadyBy = QStringLiteral("ASSEMBLY");  // "ASSEMBLY", "KITCHEN" or "TILL"
    bool devicesManageStopList = true;
    QString edgeUrl;            // the branch edge server, when there is one
    QString edgeFingerprint;
};

// A production station of a branch.
struct Station {
    QString id;
    QString restaurantId;
    QString name;
    QString marks = QStringLiteral("DISHES");  // "DISHES" or "ORDERS"
    bool active = true;
};

// A product variant on the menu; stationId is empty for lines that nobody cooks (handed out as they are).
struct Product {
    QString variantId;
    QString restaurantId;
    QString name;
    QString category;
    QString stationId;
    QStringList modifiers;        // modifiers the scenario may pick, with their kinds by position
    QStringList modifierKinds;
    bool stopped = false;
    QString stopReason;
};

// A person on the line at a station (stationId empty: at the assembly point).
struct Assignment {
    QString id;
    QString restaurantId;
    QString stationId;
    QString userId;
    QString name;
};

// Values a test can force on a task or an order instead of the computed lateness.
struct Lateness {
    std::optional<QString> visualState;
    std::optional<bool> late;
    std::optional<int> lateMinutes;
    std::optional<QDateTime> startLateAt;  // an invalid time forces "none"
};

// One dish line (or a part of one) of a kitchen task.
struct TaskItem {
    QString orderItemId;
    int partNo = 0;
    QString name;
    int quantity = 1;
    QStringList modifiers;
    QStringList modifierKinds;
    QString comment;
    QString status = QStringLiteral("WAITING");  // "WAITING", "COOKING", "READY"
    QDateTime markedAt;
};

// The part of one order that one station prepares.
struct Task {
    QString id;
    QString orderId;
    QString stationId;
    QString restaurantId;
    QString status = QStringLiteral("QUEUED");
    QDateTime plannedStartAt;
    QDateTime holdUntil;
    QDateTime createdAt;
    QDateTime startedAt;
    QDateTime readyAt;
    QDateTime readyUndoUntil;
    QDateTime cancelledAt;
    QString remakeOf;
    QString remakeReason;
    QString cancelReason;
    QString problemReason;
    QString problemComment;
    QString statusBeforeProblem;
    QList<TaskItem> items;
    Lateness forced;
};

// One line of a guest order as the assembly point hands it out.
struct OrderItem {
    QString id;              // the order line id, also the dish lines' orderItemId
    QString assemblyItemId;  // the id of the line at the assembly point
    QString productId;
    QString stationId;       // empty: not cooked
    QString name;
    int quantity = 1;
    bool checked = false;
};

// A guest order.
struct Order {
    QString id;
    QString restaurantId;
    int number = 0;
    QString orderType = QStringLiteral("DINE_IN");
    QString source = QStringLiteral("POS");
    QString timing = QStringLiteral("ASAP");
    QString comment;
    int priority = 0;
    QString status = QStringLiteral("OPEN");  // "OPEN", "ASSEMBLING", "READY", "PICKED_UP", "CANCELLED"
    QDateTime createdAt;
    QDateTime promisedAt;
    QDateTime promisedReadyAt;
    QDateTime readyAt;
    QDateTime pickedUpAt;
    QDateTime cancelledAt;
    QDateTime courierArrivedAt;
    QString cancelReason;
    QString overrideReason;
    QString overrideBy;
    QList<OrderItem> items;
    QStringList taskIds;
    Lateness forced;
};

} // namespace devserver
