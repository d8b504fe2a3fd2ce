/*
 * Combines changes by uniting sets and or-ing flags, so merging never narrows who is told.
 */
#include "devserver/change.h"

namespace devserver {

void Change::merge(const Change &other)
{
    // There is room for one restaurant id, so two different ones widen the change to everything.
    if (restaurantId.isEmpty())
        restaurantId = other.restaurantId;
    else if (!other.restaurantId.isEmpty() && other.restaurantId != restaurantId)
        everything = true;
    stations.unite(other.stations);
    assembly = assembly || other.assembly;
    board = board || other.board;
    stopList = stopList || other.stopList;
    devices.unite(other.devices);
    everything = everything || other.everything;
}

// A restaurant id alone still counts as empty.
bool Change::empty() const
{
    return stations.isEmpty() && !assembly && !board && !stopList && devices.isEmpty() && !everything;
}

} // namespace devserver
