/*
 * Builds the status board from the server's JSON and compares its two server times to tell whether
 * the newest ready order is still fresh.
 */
#include "app/kitchen/board.h"

#include "app/kitchen/json_read.h"

using namespace kdsjson;
using namespace Qt::StringLiterals;

namespace {

qint64 boardNumber(const QJsonObject &entry)
{
    return requiredInteger(entry, "number"_L1);
}

} // namespace

Board Board::fromJson(const QJsonObject &json)
{
    Board b;
    b.preparing = objectList<qint64>(json, "preparing"_L1, &boardNumber);
    b.ready = objectList<qint64>(json, "ready"_L1, &boardNumber);
    if (!b.ready.isEmpty()) {
        // objectList has checked that every element is an object.
        const QJsonArray ready = json.value("ready"_L1).toArray();
        const qsizetype last = ready.size() - 1;
        try {
            b.since = optionalDate(ready.at(last).toObject(), "since"_L1);
        } catch (const DecodeError &e) {
            // This date is read outside objectList, so the index is added here, giving a path like
            // "ready[2].since".
            throwNested(e, "ready"_L1, last);
        }
    }
    b.serverTime = optionalDate(json, "serverTime"_L1);
    return b;
}

bool Board::justReady() const
{
    // 119,999 ms counts and 120,000 does not; a missing time gives false.
    return since && serverTime && since->msecsTo(*serverTime) < 120'000;
}
