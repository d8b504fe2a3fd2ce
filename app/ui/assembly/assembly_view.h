#pragma once

#include "app/kitchen/assembly.h"
#include "app/ui/core/kds_colors.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class Strings;

// The card border of an assembly order: none, the theme's action colour (the order may be marked
// ready), or the danger border (late).
enum class AssemblyBorder { none, action, danger };

// One station's chip on an assembly card.
struct StationChipView
{
    QString key;
    QString stationId;
    QString text;
    KdsColor tint = KdsColor::waitingTint;
    KdsColor ink = KdsColor::waitingInk;

    bool operator==(const StationChipView &) const = default;
};

// One line to hand out with its check box.
struct CheckLineView
{
    QString key;
    QString itemId;
    QString text;
    bool checked = false;
    // Waits for a station and is not checked: no tap, the grey box, the waits line.
    bool locked = false;
    QString waitsKey;
    QString waitsText;

    bool operator==(const CheckLineView &) const = default;
};

// What one assembly card shows; every decision of the card is made here.
struct AssemblyCardView
{
    QString key;
    QString orderId;
    qint64 number = 0;
    bool late = false;
    QString numberText;
    QString dueKey;
    QString dueText;
    QString kindKey;
    QString kindText;
    KdsColor headTint = KdsColor::headTint;
    KdsColor headInk = KdsColor::headInk;
    AssemblyBorder border = AssemblyBorder::none;
    QList<StationChipView> chips;
    QList<CheckLineView> lines;
    QString readyKey;
    QString readyText;
    bool canMarkReady = false;

    bool operator==(const AssemblyCardView &) const = default;
};

// The time the card's head shows: promisedAt, else promisedReadyAt, else ertAt, else none.
std::optional<QDateTime> assemblyDue(const AssemblyOrder &order);
// The ready button's label, first match of: may mark ready; marked elsewhere (by whom); stations
// awaited; lines unchecked; otherwise "order ready".
QString readyButtonText(const AssemblyOrder &order, const Strings &strings);
// A station's chip: its shown state (ready, cooking with the order, waiting, cooking) and its text.
StationChipView stationChipOf(const AssemblyOrder &order, const AssemblyStation &station, const Strings &strings);
AssemblyCardView assemblyCardOf(const AssemblyOrder &order, const QDateTime &now, const Strings &strings);
// How many orders, and how many of them may be marked ready, as the top bar reads them.
QString assemblyCountsText(const QList<AssemblyOrder> &orders, const Strings &strings);
// The next moment after now at which an order turns late (its startLateAt), or none.
std::optional<QDateTime> nextAssemblyLateness(const QList<AssemblyOrder> &orders, const QDateTime &now);
