/*
 * Decodes the kitchen's JSON replies into plain value records and derives changed copies of them.
 * Decoding runs from the outside in: a queue decodes its tasks and a task its lines, with
 * json_read.h doing the field checks. Changes run the other way: withStatus gives a changed line,
 * withItems puts lines into a copy of the task, and derived settles the fields that depend on the
 * new status. The source record is left as it was, and no state is shared between calls.
 */
#include "app/kitchen/kitchen_task.h"

#include "app/kitchen/codes.h"
#include "app/kitchen/json_read.h"

using namespace kdsjson;
using namespace Qt::StringLiterals;

TaskItem TaskItem::fromJson(const QJsonObject &json)
{
    TaskItem item;
    item.orderItemId = requiredString(json, "orderItemId"_L1);
    // A line without a part number gets 0, so its key ends in ":0". The pending mark is not read
    // from the reply, so a decoded line starts with it false.
    item.partNo = integerOr(json, "partNo"_L1, 0);
    item.name = requiredString(json, "name"_L1);
    item.quantity = requiredInteger(json, "quantity"_L1);
    item.modifiers = stringList(json, "modifiers"_L1);
    item.modifierKinds = stringList(json, "modifierKinds"_L1);
    item.comment = optionalString(json, "comment"_L1);
    item.status = stringOr(json, "status"_L1, kds::dishStatus::waiting);
    // Read only so that a malformed value fails the line; the screens do not use it.
    optionalDate(json, "markedAt"_L1);
    return item;
}

QString TaskItem::keyOf(const QString &orderItemId, qint64 partNo)
{
    // "a1" with part 2 gives "a1:2". A number holds no colon, so the last colon is the separator
    // and two different pairs cannot share a key.
    return orderItemId + u':' + QString::number(partNo);
}

bool TaskItem::ready() const
{
    return status == kds::dishStatus::ready;
}

TaskItem TaskItem::withStatus(const QString &newStatus, bool newPending) const
{
    TaskItem copy = *this;
    copy.status = newStatus;
    copy.pending = newPending;
    return copy;
}

KitchenTask KitchenTask::fromJson(const QJsonObject &json)
{
    KitchenTask t;
    t.id = requiredString(json, "id"_L1);
    t.orderId = requiredString(json, "orderId"_L1);
    t.orderNumber = requiredInteger(json, "orderNumber"_L1);
    t.orderType = requiredString(json, "orderType"_L1);
    t.source = requiredString(json, "source"_L1);
    t.timing = stringOr(json, "timing"_L1, kds::asap);
    t.promisedAt = optionalDate(json, "promisedAt"_L1);
    t.orderComment = optionalString(json, "orderComment"_L1);
    t.status = requiredString(json, "status"_L1);
    // Has no fallback because cardState measures a card's age from it when createdAt is absent.
    t.plannedStartAt = requiredDate(json, "plannedStartAt"_L1);
    t.holdUntil = optionalDate(json, "holdUntil"_L1);
    t.createdAt = optionalDate(json, "createdAt"_L1);
    t.readyAt = optionalDate(json, "readyAt"_L1);
    t.readyUndoUntil = optionalDate(json, "readyUndoUntil"_L1);
    t.priority = integerOr(json, "priority"_L1, 0);
    t.elapsedMinutes = integerOr(json, "elapsedMinutes"_L1, 0);
    t.visualState = stringOr(json, "visualState"_L1, kds::visualState::normal);
    t.remakeOf = optionalString(json, "remakeOf"_L1);
    t.remakeReason = optionalString(json, "remakeReason"_L1);
    t.cancelReason = optionalString(json, "cancelReason"_L1);
    t.cancelledAt = optionalDate(json, "cancelledAt"_L1);
    t.problemReason = optionalString(json, "problemReason"_L1);
    t.problemComment = optionalString(json, "problemComment"_L1);
    t.items = objectList<TaskItem>(json, "items"_L1, &TaskItem::fromJson);
    t.orderErtAt = optionalDate(json, "orderErtAt"_L1);
    t.orderLate = boolOr(json, "orderLate"_L1, false);
    t.orderLateMinutes = integerOr(json, "orderLateMinutes"_L1, 0);
    t.orderStartLateAt = optionalDate(json, "orderStartLateAt"_L1);
    t.orderPromisedReadyAt = optionalDate(json, "orderPromisedReadyAt"_L1);
    t.marks = stringOr(json, "marks"_L1, kds::marks::dishes);
    return t;
}

KitchenTask KitchenTask::derived(const KitchenTask &source, bool pending, const QString &status,
                               const std::optional<QList<TaskItem>> &items)
{
    KitchenTask t = source;
    t.status = status;
    t.pending = pending;
    // No list keeps the source's lines, while an empty list replaces them with none.
    if (items)
        t.items = *items;
    // A hold has meaning only in the queue; waitingAt tests both the status and this time.
    if (status != kds::taskStatus::queued)
        t.holdUntil.reset();
    if (status == kds::taskStatus::cooking) {
        // Work has started, so the order no longer turns late at the start-late moment.
        if (source.orderStartLateAt) {
            // While a start-late moment is set, lateness is worked out from it and orderLate is
            // ignored. Once it is dropped below, orderLate decides again, so an old true would
            // make the started task late. Without such a moment the server's flag stands.
            t.orderLate = false;
            t.orderLateMinutes = 0;
        }
        t.orderStartLateAt.reset();
    }
    return t;
}

KitchenTask KitchenTask::withItems(const QList<TaskItem> &newItems) const
{
    QString newStatus = status;
    // Only a queued task is moved on: a cooking task whose lines all return to waiting stays
    // cooking, and lines that are all ready do not make the task ready.
    if (status == kds::taskStatus::queued) {
        for (const TaskItem &item : newItems) {
            if (item.status != kds::dishStatus::waiting) {
                newStatus = kds::taskStatus::cooking;
                break;
            }
        }
    }
    return derived(*this, pending, newStatus, newItems);
}

bool KitchenTask::ordersOnly() const
{
    return marks == kds::marks::orders;
}

bool KitchenTask::preorder() const
{
    return timing == kds::preorder;
}

bool KitchenTask::waitingAt(const QDateTime &now) const
{
    return status == kds::taskStatus::queued && holdUntil && now < *holdUntil;
}

StationQueue StationQueue::fromJson(const QJsonObject &json)
{
    StationQueue q;
    q.active = objectList<KitchenTask>(json, "active"_L1, &KitchenTask::fromJson);
    q.upcoming = objectList<KitchenTask>(json, "upcoming"_L1, &KitchenTask::fromJson);
    q.recentlyReady = objectList<KitchenTask>(json, "recentlyReady"_L1, &KitchenTask::fromJson);
    q.cancelled = objectList<KitchenTask>(json, "cancelled"_L1, &KitchenTask::fromJson);
    // With this fallback kitchenSaysOrderReady answers no.
    q.orderReadyBy = stringOr(json, "orderReadyBy"_L1, kds::readyBy::assembly);
    q.serverTime = optionalDate(json, "serverTime"_L1);
    return q;
}

Staff Staff::fromJson(const QJsonObject &json)
{
    Staff s;
    s.id = requiredString(json, "id"_L1);
    s.userId = requiredString(json, "userId"_L1);
    s.name = requiredString(json, "name"_L1);
    return s;
}

QString Staff::shortName() const
{
    // Skipping empty parts keeps repeated spaces from counting as words: "A  B C" gives "A B". A
    // single word comes back alone.
    const QStringList words = name.split(u' ', Qt::SkipEmptyParts);
    return words.mid(0, 2).join(u' ');
}

QList<Staff> staffFromJson(const QJsonObject &body, const std::optional<QString> &stationId)
{
    const QJsonArray array = listValue(body, "items"_L1, true);
    QList<Staff> out;
    for (qsizetype i = 0, n = array.size(); i < n; ++i) {
        const QJsonValue v = array.at(i);
        if (!v.isObject())
            throwNotObject("items"_L1, i);
        const QJsonObject o = v.toObject();
        try {
            // Two empty optionals compare equal, which is how no station matches items without
            // one. The test comes before the decoding, so a malformed person of another station is
            // skipped and does not fail the list.
            if (optionalString(o, "stationId"_L1) != stationId)
                continue;
            out.append(Staff::fromJson(o));
        } catch (const DecodeError &e) {
            // The index is the position in the reply, counting skipped items, so the error points
            // at the right element.
            throwNested(e, "items"_L1, i);
        }
    }
    return out;
}
