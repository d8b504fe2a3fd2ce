/*
 * Keeps the screens and the log of applied kitchen events in memory, each with a hash index beside
 * it. Binding creates a record and hands out a token; a presented token is then hashed to find the
 * record, until unbinding removes it from the index. recordApplied() appends without checking for
 * a repeat, so callers ask applied() first if an action is to count once.
 */
#include "devserver/devices.h"

#include "devserver/accounts.h"

namespace devserver {

Devices::Issued Devices::bind(const NewDevice &seed, const QDateTime &now)
{
    auto device = std::make_unique<Device>();
    device->id = QStringLiteral("d-%1").arg(nextId_++);
    device->kind = seed.kind;
    device->restaurantId = seed.restaurantId;
    device->stationId = seed.kind == QLatin1String("KDS_STATION") ? seed.stationId : QString();
    device->name = seed.name;
    device->boundAt = now;
    const QString token = randomToken("dt_");
    device->tokenDigest = tokenDigest(token);
    // The map holds plain pointers to the records; they survive growth of devices_ because each
    // Device has its own heap allocation.
    byToken_.insert(device->tokenDigest, device.get());
    Issued issued{device->id, token};
    devices_.push_back(std::move(device));
    return issued;
}

Device *Devices::byToken(const QString &token)
{
    Device *device = byToken_.value(tokenDigest(token));
    return device && device->bound ? device : nullptr;
}

Device *Devices::device(const QString &id)
{
    for (const auto &device : devices_)
        if (device->id == id)
            return device.get();
    return nullptr;
}

QList<const Device *> Devices::all() const
{
    QList<const Device *> list;
    for (const auto &device : devices_)
        list.append(device.get());
    return list;
}

bool Devices::unbind(const QString &id)
{
    Device *device = this->device(id);
    if (!device || !device->bound)
        return false;
    // The record stays in devices_, so device() still finds it, while a second unbind returns
    // false.
    device->bound = false;
    byToken_.remove(device->tokenDigest);
    return true;
}

const AppliedEvent *Devices::applied(const QString &clientEventId) const
{
    const auto found = appliedIndex_.constFind(clientEventId);
    return found == appliedIndex_.constEnd() ? nullptr : &applied_.at(*found);
}

const AppliedEvent &Devices::recordApplied(AppliedEvent event)
{
    // Both values use the size before the append: with two events stored, the third gets seq 3 and
    // index 2.
    event.seq = applied_.size() + 1;
    appliedIndex_.insert(event.clientEventId, applied_.size());
    applied_.append(std::move(event));
    return applied_.last();
}

QList<AppliedEvent> Devices::appliedFor(const QString &deviceId) const
{
    QList<AppliedEvent> list;
    for (const AppliedEvent &event : applied_)
        if (event.deviceId == deviceId)
            list.append(event);
    return list;
}

QList<AppliedEvent> Devices::allApplied() const
{
    return applied_;
}

void Devices::restore(std::vector<Device> devices, QList<AppliedEvent> applied, quint64 nextId)
{
    devices_.clear();
    byToken_.clear();
    for (Device &device : devices) {
        devices_.push_back(std::make_unique<Device>(std::move(device)));
        if (devices_.back()->bound)
            byToken_.insert(devices_.back()->tokenDigest, devices_.back().get());
    }
    applied_ = std::move(applied);
    appliedIndex_.clear();
    for (qsizetype i = 0; i < applied_.size(); ++i)
        appliedIndex_.insert(applied_.at(i).clientEventId, i);
    // A saved 0 becomes 1, the number a new object starts from.
    nextId_ = std::max<quint64>(1, nextId);
}

void Devices::clearApplied()
{
    applied_.clear();
    appliedIndex_.clear();
}

} // namespace devserver
