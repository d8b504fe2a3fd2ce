/*
 * Keeps the people on the line as one flat list in KitchenModel, where ending an assignment also
 * names the screens to refresh and an empty stationId means the assembly point.
 */
#include "devserver/kitchen_staff.h"

#include "devserver/api_error.h"
#include "devserver/kitchen_model.h"
#include "devserver/kitchen_rules.h"

namespace devserver {

// Stores the ids as they are given, so the caller must pass ones that belong together.
Assignment KitchenStaff::addAssignment(const QString &restaurantId, const QString &stationId, const QString &userId,
                                       const QString &name)
{
    Assignment assignment{kitchen_.nextId("sa"), restaurantId, stationId, userId, name};
    kitchen_.assignments().append(assignment);
    return assignment;
}

Change KitchenStaff::endAssignment(const Actor &actor, const QString &assignmentId)
{
    for (qsizetype i = 0; i < kitchen_.assignments().size(); ++i) {
        const Assignment &assignment = kitchen_.assignments().at(i);
        if (assignment.id != assignmentId)
            continue;
        // A device of another branch gets the same 404 as for an unknown id.
        if (actor.isDevice() && assignment.restaurantId != actor.restaurantId)
            throw ApiError::notFound();
        // The change is filled before removeAt, because assignment refers into the list and is no
        // longer valid after the removal.
        Change change;
        change.restaurantId = assignment.restaurantId;
        if (assignment.stationId.isEmpty())
            change.assembly = true;
        else
            change.stations.insert(assignment.stationId);
        kitchen_.assignments().removeAt(i);
        return change;
    }
    throw ApiError::notFound();
}

// A null stationId means no filter, while a pointer to an empty string picks just the people at
// the assembly point.
QJsonArray KitchenStaff::assignmentsJson(const QString &restaurantId, const QString *stationId) const
{
    QJsonArray items;
    for (const Assignment &assignment : kitchen_.assignments()) {
        if (assignment.restaurantId != restaurantId || (stationId && assignment.stationId != *stationId))
            continue;
        items.append(QJsonObject{{QStringLiteral("id"), assignment.id},
                                 {QStringLiteral("userId"), assignment.userId},
                                 {QStringLiteral("name"), assignment.name},
                                 {QStringLiteral("stationId"), textOrNull(assignment.stationId)}});
    }
    return items;
}

} // namespace devserver
