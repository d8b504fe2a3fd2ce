/*
 * Builds the stop-list records from JSON; StopList::fromJson passes StopItem::fromJson to
 * objectList as the reader for its entries.
 */
#include "app/kitchen/stop_list.h"

#include "app/kitchen/codes.h"
#include "app/kitchen/json_read.h"

using namespace kdsjson;
using namespace Qt::StringLiterals;

StopItem StopItem::fromJson(const QJsonObject &json)
{
    StopItem i;
    i.productVariantId = requiredString(json, "productVariantId"_L1);
    i.name = requiredString(json, "name"_L1);
    i.category = stringOr(json, "category"_L1, ""_L1);
    // An absent key gives Undefined, which fails isString(), so a missing status reads as
    // available instead of raising an error.
    const QJsonValue status = json.value("status"_L1);
    i.stopped = status.isString() && status.toString() == kds::stopStatus::stopList;
    i.reason = optionalString(json, "reason"_L1);
    return i;
}

StopList StopList::fromJson(const QJsonObject &json)
{
    StopList l;
    const QJsonValue canManage = json.value("canManage"_L1);
    l.canManage = canManage.isBool() && canManage.toBool();
    l.items = objectList<StopItem>(json, "items"_L1, &StopItem::fromJson);
    return l;
}
