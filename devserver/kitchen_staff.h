#pragma once

#include "devserver/actor.h"
#include "devserver/change.h"
#include "devserver/kitchen_records.h"

#include <QJsonArray>

namespace devserver {

class KitchenModel;

// The people on the line: who works at which station (or at the assembly point).
class KitchenStaff {
public:
    explicit KitchenStaff(KitchenModel &kitchen) : kitchen_(kitchen) {}

    Assignment addAssignment(const QString &restaurantId, const QString &stationId, const QString &userId,
                             const QString &name);
    // Throws ApiError (404) for an assignment the actor cannot see.
    Change endAssignment(const Actor &actor, const QString &assignmentId);
    // stationId null: everyone of the branch.
    QJsonArray assignmentsJson(const QString &restaurantId, const QString *stationId) const;

private:
    KitchenModel &kitchen_;
};

} // namespace devserver
