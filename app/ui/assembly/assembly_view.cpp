/*
 * Turns kitchen orders into the plain values an assembly card draws, with the current time and the
 * strings passed in and no state kept between calls. assemblyCardOf builds a whole card and takes
 * the chips, the button label and the due time from the smaller functions above it. The last two
 * functions work on the list of orders instead, for the counts and for the next moment of
 * lateness.
 */
#include "app/ui/assembly/assembly_view.h"
#include "app/ui/core/shown_text.h"

#include "app/i18n/strings.h"
#include "app/kitchen/codes.h"
#include "app/kitchen/rules.h"
#include "app/ui/core/kds_format.h"

namespace {

const QString stationReady = QStringLiteral("STATION_READY");

} // namespace

std::optional<QDateTime> assemblyDue(const AssemblyOrder &order)
{
    if (order.promisedAt)
        return order.promisedAt;
    if (order.promisedReadyAt)
        return order.promisedReadyAt;
    return order.ertAt;
}

QString readyButtonText(const AssemblyOrder &order, const Strings &s)
{
    // The order of these tests decides the label: an order that still waits for a station and also
    // has unchecked lines names the station, not the checks.
    if (order.canMarkReady)
        return s.orderReady();
    if (assemblyReadyElsewhere(order))
        return s.readyMarkedBy(order.orderReadyBy.value_or(QString()));
    const QStringList awaited = assemblyWaitsForStations(order);
    if (!awaited.isEmpty())
        return s.waitForButton(awaited.join(QStringLiteral(", ")));
    for (const AssemblyItem &item : order.items)
        if (!item.checked)
            return s.waitForChecks();
    // Reached with no station awaited and no line unchecked though the order may not be marked
    // ready; the label alone therefore doesn't tell whether the button works, canMarkReady does.
    return s.orderReady();
}

StationChipView stationChipOf(const AssemblyOrder &order, const AssemblyStation &station, const Strings &s)
{
    // Counts once the order has been marked ready by someone. A queued station then gets the
    // cooking colours and the in-work text, otherwise the waiting colours and the text of its own
    // status. A ready station keeps its ready look in both cases.
    const bool withOrder = order.orderReadyBy.has_value() && station.withOrder;
    StationChipView chip;
    chip.key = QStringLiteral("station-") + order.orderId + u'-' + station.stationId;
    chip.stationId = station.stationId;
    const bool ready = station.status == stationReady;
    if (ready) {
        chip.tint = KdsColor::readyTint;
        chip.ink = KdsColor::readyInk;
    } else if (withOrder || station.status != u"QUEUED") {
        chip.tint = KdsColor::cookingTint;
        chip.ink = KdsColor::cookingInk;
    } else {
        chip.tint = KdsColor::waitingTint;
        chip.ink = KdsColor::waitingInk;
    }
    const QString state = withOrder && !ready ? s.stationInWork() : s.stationState(station.status);
    chip.text = s.stationStatus(shownText(station.name), state);
    return chip;
}

AssemblyCardView assemblyCardOf(const AssemblyOrder &order, const QDateTime &now, const Strings &s)
{
    AssemblyCardView v;
    v.key = QStringLiteral("order-") + order.orderId;
    v.orderId = order.orderId;
    v.number = order.number;
    v.late = assemblyLateness(order, now);
    v.canMarkReady = order.canMarkReady;
    v.numberText = QStringLiteral("№ ") + QString::number(order.number);
    v.headTint = v.late ? KdsColor::dangerTint : KdsColor::headTint;
    v.headInk = v.late ? KdsColor::dangerInk : KdsColor::headInk;
    // The action border outranks the danger one: a late order that may be marked ready has a
    // danger head inside an action border.
    v.border = order.canMarkReady ? AssemblyBorder::action : v.late ? AssemblyBorder::danger : AssemblyBorder::none;

    // Zero, one or two parts: a late order without a due time shows just the late flag, and one
    // that is neither late nor timed leaves the text empty.
    QStringList due;
    if (v.late)
        due << s.flagLate();
    if (const auto time = assemblyDue(order))
        due << s.flagBy(hhmm(*time));
    v.dueKey = QStringLiteral("due-") + order.orderId;
    v.dueText = due.join(QStringLiteral(" · "));
    v.kindKey = QStringLiteral("kind-") + order.orderId;
    v.kindText = s.orderType(order.orderType);
    if (order.comment && !order.comment->isEmpty())
        v.kindText += QStringLiteral(" · ") + shownText(*order.comment);

    for (const AssemblyStation &station : order.stations)
        v.chips.append(stationChipOf(order, station, s));
    for (const AssemblyItem &item : order.items) {
        CheckLineView line;
        line.key = QStringLiteral("check-") + item.id;
        line.itemId = item.id;
        line.text = QString::number(item.quantity) + QStringLiteral(" × ") + shownText(item.name);
        line.checked = item.checked;
        const QList<AssemblyStation> waits = order.waitsFor(item);
        // A checked line stays unlocked even while its stations are awaited, so that it can still
        // be unchecked.
        line.locked = !waits.isEmpty() && !item.checked;
        if (line.locked) {
            QStringList names;
            for (const AssemblyStation &station : waits)
                names << shownText(station.name);
            line.waitsKey = QStringLiteral("waits-") + item.id;
            line.waitsText = s.waitFor(names.join(QStringLiteral(", ")));
        }
        v.lines.append(line);
    }
    v.readyKey = QStringLiteral("readyForPickup-") + order.orderId;
    v.readyText = readyButtonText(order, s);
    return v;
}

QString assemblyCountsText(const QList<AssemblyOrder> &orders, const Strings &s)
{
    qint64 ready = 0;
    for (const AssemblyOrder &order : orders)
        ready += order.canMarkReady ? 1 : 0;
    return s.assemblyCounts(orders.size(), ready);
}

std::optional<QDateTime> nextAssemblyLateness(const QList<AssemblyOrder> &orders, const QDateTime &now)
{
    // The comparison with now is strict, so a moment already reached is not returned again. At
    // 12:00, with starts at 11:50, 12:00, 12:20 and 12:10, the result is 12:10.
    std::optional<QDateTime> next;
    for (const AssemblyOrder &order : orders)
        if (order.startLateAt && *order.startLateAt > now && (!next || *order.startLateAt < *next))
            next = order.startLateAt;
    return next;
}
