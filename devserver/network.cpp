/*
 * Holds one network's shared state together and tells listeners, by Qt signals, when something
 * they show has changed. A change made by a request reaches them through publish(), while a change
 * caused only by passing time is found by tick(), which compares digests of the time-dependent
 * kitchen state. Both share digests_, so whichever runs last sets the baseline for the next
 * comparison. The timer runs only between the first holdClock() and the matching last
 * releaseClock(). persist() saves through the store set beforehand, and after a failed save it
 * reloads the state and announces that everything changed.
 */
#include "devserver/network.h"

#include "devserver/store.h"
#include "devserver/time_text.h"

namespace devserver {

// The callbacks given to accounts_ capture this and read clockOffset_ and kitchen_, which are
// declared before accounts_ and so are already built when it is constructed. The timer is only
// configured here; holdClock() starts it.
Network::Network(QObject *parent)
    : QObject(parent),
      accounts_([this] { return now(); }, [this](const QString &companyId) { return networkInfo(companyId); })
{
    clock_.setInterval(1000);
    connect(&clock_, &QTimer::timeout, this, &Network::tick);
}

Network::~Network() = default;

QDateTime Network::now() const
{
    return QDateTime::currentDateTimeUtc().addMSecs(clockOffset_);
}

// The offset replaces the earlier one rather than adding to it: 3600000 puts the clock one hour
// ahead of the system, and 0 returns it to system time.
void Network::setClockOffset(qint64 milliseconds)
{
    clockOffset_ = milliseconds;
    Change change;
    // A jump in time can alter whatever depends on the clock, so no narrower change would be
    // enough.
    change.everything = true;
    publish(change);
}

QJsonObject Network::networkInfo(const QString &companyId) const
{
    const Company *company = kitchen_.company(companyId);
    // An unknown company still gets a usable record, with its id standing in as the name.
    if (!company)
        return QJsonObject{{QStringLiteral("id"), companyId}, {QStringLiteral("name"), companyId},
                           {QStringLiteral("logoUrl"), QJsonValue::Null}};
    return QJsonObject{{QStringLiteral("id"), company->id},
                       {QStringLiteral("name"), company->name},
                       {QStringLiteral("logoUrl"), company->logoUrl.isEmpty() ? QJsonValue(QJsonValue::Null)
                                                                              : QJsonValue(company->logoUrl)}};
}

QJsonObject Network::deviceJson(const Device &device) const
{
    const Restaurant *restaurant = kitchen_.restaurant(device.restaurantId);
    const Station *station = kitchen_.station(device.stationId);
    QJsonObject record{
        {QStringLiteral("id"), device.id},
        {QStringLiteral("kind"), device.kind},
        {QStringLiteral("name"), device.name},
        {QStringLiteral("restaurantId"), device.restaurantId},
        {QStringLiteral("restaurantName"), restaurant ? restaurant->name : QString()},
        {QStringLiteral("stationId"), station ? QJsonValue(station->id) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("stationName"), station ? QJsonValue(station->name) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("screenTheme"), device.screenTheme},
        {QStringLiteral("companyId"), restaurant ? QJsonValue(restaurant->companyId) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("branchEdgeUrl"), restaurant && !restaurant->edgeUrl.isEmpty() ? QJsonValue(restaurant->edgeUrl)
                                                                                       : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("branchEdgeFingerprint"), restaurant && !restaurant->edgeFingerprint.isEmpty()
                                                      ? QJsonValue(restaurant->edgeFingerprint)
                                                      : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("readyUndoSeconds"), device.readyUndoSeconds},
        {QStringLiteral("voice"), QJsonObject{{QStringLiteral("events"), settings_.voicePhrases}}},
        {QStringLiteral("boundAt"), isoText(device.boundAt)},
    };
    // Overrides go in last because insert() replaces an existing key, so an override wins over the
    // value computed above.
    for (auto it = device.overrides.begin(); it != device.overrides.end(); ++it)
        record.insert(it.key(), it.value());
    return record;
}

Actor Network::actorOf(const Device &device) const
{
    Actor actor;
    actor.kind = Actor::Kind::device;
    actor.deviceId = device.id;
    actor.deviceKind = device.kind;
    actor.restaurantId = device.restaurantId;
    actor.stationId = device.stationId;
    return actor;
}

void Network::publish(const Change &change)
{
    // Taking the new digests before the signal keeps the next tick from announcing this same
    // change a second time.
    if (clock_.isActive())
        digests_ = kitchen_.timeDigests(now());
    if (!change.empty())
        emit changed(change);
}

bool Network::unbindDevice(const QString &deviceId)
{
    if (!devices_.unbind(deviceId))
        return false;
    emit deviceUnbound(deviceId);
    return true;
}

std::optional<StoredReply> Network::storedReply(const QByteArray &key) const
{
    const auto found = replies_.constFind(key);
    if (found == replies_.constEnd())
        return std::nullopt;
    return *found;
}

void Network::storeReply(const QByteArray &key, const StoredReply &reply)
{
    // Storing a known key again replaces its reply but keeps its place in the queue, so each key
    // is queued once and the queue matches the hash.
    if (!replies_.contains(key))
        replyOrder_.enqueue(key);
    replies_.insert(key, reply);
    // The oldest keys go first: the 5001st distinct key pushes out the first.
    while (replyOrder_.size() > 5000)
        replies_.remove(replyOrder_.dequeue());
}

void Network::restoreReplies(const QList<QPair<QByteArray, StoredReply>> &replies)
{
    replies_.clear();
    replyOrder_.clear();
    // Replies must come oldest first, since storeReply() rebuilds the eviction order from the
    // order of these calls.
    for (const auto &[key, reply] : replies)
        storeReply(key, reply);
}

bool Network::persist()
{
    if (!store_)
        return true;
    QString error;
    if (store_->save(*this, &error)) {
        if (persistFailed_)
            qWarning("vemba_devserver: the network is saved again");
        persistFailed_ = false;
        return true;
    }
    // Only the first failure in a row is logged; the flag stays set until a save succeeds, which
    // logs the recovery once.
    if (!persistFailed_)
        qWarning("vemba_devserver: the network could not be saved: %s", qPrintable(error));
    persistFailed_ = true;
    // What could not be kept is undone: the network goes back to what the database holds, so that nothing is
    // answered or shown that a restart would not give back. The screens are told to read everything again.
    QString why;
    if (store_->load(*this, &why)) {
        Change change;
        change.everything = true;
        publish(change);
    } else {
        qWarning("vemba_devserver: the saved network could not be read back: %s", qPrintable(why));
    }
    // The result is false even when the reload worked, because the caller's change was not kept.
    return false;
}

void Network::holdClock()
{
    // Only the first holder takes a fresh baseline, so changes from before the clock was watched
    // are not reported by the first tick.
    if (clockHolds_++ == 0) {
        digests_ = kitchen_.timeDigests(now());
        clock_.start();
    }
}

void Network::releaseClock()
{
    // A release without a matching hold is ignored, so the count cannot go below zero.
    if (clockHolds_ > 0 && --clockHolds_ == 0)
        clock_.stop();
}

void Network::tick()
{
    const QHash<QString, QByteArray> fresh = kitchen_.timeDigests(now());
    QSet<QString> keys;
    for (auto it = fresh.begin(); it != fresh.end(); ++it)
        if (digests_.value(it.key()) != it.value())
            keys.insert(it.key());
    // Keys that have disappeared count as changed too, which the loop over the fresh digests
    // cannot see.
    for (auto it = digests_.begin(); it != digests_.end(); ++it)
        if (!fresh.contains(it.key()))
            keys.insert(it.key());
    digests_ = fresh;
    // Changes are merged per restaurant: if "station:s1" and "assembly:r1" both differ and s1
    // belongs to r1, one signal goes out for r1 with s1 in stations and assembly set.
    QHash<QString, Change> byRestaurant;
    for (const QString &key : keys) {
        const qsizetype colon = key.indexOf(QLatin1Char(':'));
        const QString kind = key.left(colon), id = key.mid(colon + 1);
        if (kind == QLatin1String("station")) {
            // The key carries only the station's id, so its restaurant is looked up; a station no
            // longer in the kitchen is skipped.
            if (const Station *station = kitchen_.station(id)) {
                Change &change = byRestaurant[station->restaurantId];
                change.restaurantId = station->restaurantId;
                change.stations.insert(id);
            }
        } else {
            Change &change = byRestaurant[id];
            change.restaurantId = id;
            (kind == QLatin1String("assembly") ? change.assembly : change.board) = true;
        }
    }
    // The signal is emitted directly because digests_ is already up to date, and publish() would
    // compute it again for each restaurant.
    for (const Change &change : byRestaurant)
        emit changed(change);
}

} // namespace devserver
