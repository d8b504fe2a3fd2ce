#pragma once

#include "devserver/actor.h"
#include "devserver/change.h"

#include <QJsonObject>

namespace devserver {

class KitchenModel;

// The branch's menu as the stop list shows it, and taking a dish off it or back.
class KitchenStopList {
public:
    explicit KitchenStopList(KitchenModel &kitchen) : kitchen_(kitchen) {}

    // The menu line as it is now; the change tells every screen of the branch (throws ApiError).
    QJsonObject setAvailability(const Actor &actor, const QString &variantId, bool stopped, const QString &reason,
                                Change *change);
    QJsonObject stopListJson(const QString &restaurantId) const;

private:
    KitchenModel &kitchen_;
};

} // namespace devserver
