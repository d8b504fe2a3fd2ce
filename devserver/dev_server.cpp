/*
 * Keeps one demo network in memory, serves it through a main listener and an optional edge
 * listener, and lets callers seed and change it. The constructor builds the demo, merges it with
 * what the database holds and attaches the store; a failure there is kept in storeError_ and comes
 * out of start(). start() opens the listeners, enters their address in the directory and sets the
 * scenario going. Calls that change kitchen state mostly end in apply(), which publishes a Change
 * naming who is affected and then persists. Since both listeners work on the same Network, a
 * change made through one is seen through the other.
 */
#include "devserver/dev_server.h"

#include "devserver/api_error.h"
#include "devserver/control_routes.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <stdexcept>

namespace devserver {

namespace {

// Makes 12 characters in groups of three letters and a digit, with positions 3, 7 and 11 (counted
// from 0) being the digits. The sets leave out characters that are easily misread, such as l, I,
// O, 0 and 1, so the password can be copied by hand.
QString randomPassword()
{
    static const char letters[] = "abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ";
    static const char digits[] = "23456789";
    QString password;
    for (int i = 0; i < 12; ++i) {
        const bool digit = i % 4 == 3;
        const char *set = digit ? digits : letters;
        // sizeof counts the terminating zero of the array, hence the minus one: digits has size 8,
        // and bounded(8) gives an index from 0 to 7.
        const int size = digit ? int(sizeof(digits) - 1) : int(sizeof(letters) - 1);
        password.append(QLatin1Char(set[QRandomGenerator::system()->bounded(size)]));
    }
    return password;
}

// Reads both files before parsing either. The outputs are written before the validity check, so
// after a false return the caller must not use them; error must not be null, as it is written
// without a check.
bool loadTls(const QString &certFile, const QString &keyFile, QSslCertificate *certificate, QSslKey *key,
             QString *error)
{
    QFile cert(certFile), keyData(keyFile);
    if (!cert.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the certificate %1").arg(certFile);
        return false;
    }
    if (!keyData.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the key %1").arg(keyFile);
        return false;
    }
    *certificate = QSslCertificate(cert.readAll(), QSsl::Pem);
    // The bytes are kept because the key may be parsed twice, while a second readAll() on the file
    // would return nothing.
    const QByteArray pem = keyData.readAll();
    *key = QSslKey(pem, QSsl::Rsa, QSsl::Pem);
    // QSslKey has to be told the algorithm and comes out null when the PEM holds another kind, so
    // a null RSA result leads to a second try as EC.
    if (key->isNull())
        *key = QSslKey(pem, QSsl::Ec, QSsl::Pem);
    if (certificate->isNull() || key->isNull()) {
        *error = QStringLiteral("the certificate or key is not PEM (RSA or EC)");
        return false;
    }
    return true;
}

} // namespace

Config Config::forTests()
{
    Config config;
    config.port = 0;
    config.inMemory = true;
    // Zero keeps start() out of its scenario block altogether: no stop list is seeded, no orders
    // are generated, and initialOrders is not even looked at.
    config.ordersPerMinute = 0;
    config.initialOrders = 0;
    config.testAccounts = true;
    config.passwordIterations = 1000;
    return config;
}

// Does the storage work but never reports its failure directly: the reason stays in storeError_
// and the object remains usable enough for start() to return it. The settings go in before the
// demo is built, and the demo is built before the database is opened, because adopting a saved
// network needs the freshly built ids and accounts.
DevServer::DevServer(Config config, QObject *parent) : QObject(parent), config_(std::move(config))
{
    network_ = std::make_unique<Network>();
    // At least one round is kept, so a configured 0 or negative number becomes 1.
    network_->accounts().passwordIterations = std::max(1, config_.passwordIterations);
    network_->settings().minKdsVersion = config_.minKdsVersion;
    network_->settings().environment = config_.environment;
    network_->settings().brandColor = config_.brandColor;
    network_->settings().logoUrl = config_.logoUrl;
    network_->release().settings = config_.release;
    DemoOptions options;
    options.networkCode = config_.networkCode;
    options.adminPhone = config_.adminPhone;
    options.adminPassword = config_.adminPassword.isEmpty() ? randomPassword() : config_.adminPassword;
    // A configured secret switches the second factor on by itself, even with adminTotp left false.
    options.adminTotp = config_.adminTotp || !config_.adminTotpSecret.isEmpty();
    options.adminTotpSecret = config_.adminTotpSecret;
    options.testAccounts = config_.testAccounts;
    options.testPassword = config_.testPassword;
    demo_ = DemoNetwork::build(*network_, options);

    auto store = std::make_unique<Store>();
    QString why;
    if (!store->open(config_.dataDir, config_.inMemory, config_.resetData, &why)) {
        storeError_ = why;
    } else if (store->hasNetwork()) {
        // Account values are copied, not pointers, because load() next works on this same network
        // and pointers taken from all() could not be relied on afterwards.
        std::vector<Account> built;
        for (const Account *account : network_->accounts().all())
            built.push_back(*account);
        // adopt() runs only after a successful load, and restored_ is set only when both succeed.
        // start() later uses that flag to avoid seeding a saved network again.
        if (store->load(*network_, &why) && DemoNetwork::adopt(*network_, demo_, options, built, &why))
            restored_ = true;
        else
            storeError_ = why;
    }
    // Saves a new network and a restored one alike, so the database also holds what adopting may
    // have changed. It doubles as an early test that the database can be written.
    if (storeError_.isEmpty() && !store->save(*network_, &why))
        storeError_ = QStringLiteral("cannot write the network: %1").arg(why);
    // The store is kept only when opening, loading and saving all worked. Otherwise it is closed
    // with the local pointer and the network never sees it. The network gets a plain pointer;
    // store_ remains the owner.
    if (storeError_.isEmpty()) {
        store_ = std::move(store);
        network_->setStore(store_.get());
    }
    scenario_ = std::make_unique<Scenario>(*network_, demo_, config_.seed);
    // front_ and edge_ are still null here. The lambda reads them at each call, so listeners
    // started later are counted, and a device is online when either one has it connected.
    scenario_->setOnline([this](const QString &deviceId) {
        for (HttpFront *front : {front_.get(), edge_.get()})
            if (front && front->realtime().devicesOnline().contains(deviceId))
                return true;
        return false;
    });
    connect(network_.get(), &Network::eventApplied, this, &DevServer::eventApplied);
}

// The order matters: the scenario and the listeners use the network, so they go first and nothing
// can change it during the last persist(). The store is detached before it is destroyed, or the
// network would be left with a dangling pointer.
DevServer::~DevServer()
{
    scenario_.reset();
    edge_.reset();
    front_.reset();
    network_->persist();
    network_->setStore(nullptr);
    store_.reset();
}

QString DevServer::dataFile() const
{
    return store_ ? store_->fileName() : QString();
}

// Builds a listener on the shared network without opening its port, so that start() and
// startEdge() can simply drop it when listening fails. The control handler captures this object,
// which therefore has to outlive the listener.
std::unique_ptr<HttpFront> DevServer::makeFront(FrontConfig frontConfig)
{
    auto front = std::make_unique<HttpFront>(*network_, std::move(frontConfig));
    if (config_.log)
        front->log().setOutput(config_.logStream);
    front->setControl([this](HttpFront &target, const ApiRequest &request) { return controlReply(*this, target, request); });
    return front;
}

// Checks what can fail without a port first: the stored database error, then the release settings,
// then TLS. The directory entries, the edge server and the scenario follow only once the main
// listener is up.
bool DevServer::start(QString *error)
{
    if (!storeError_.isEmpty()) {
        if (error)
            *error = storeError_;
        return false;
    }
    if (const auto problem = config_.release.problem()) {
        if (error)
            *error = *problem;
        return false;
    }
    QString why;
    FrontConfig frontConfig;
    frontConfig.host = config_.host;
    frontConfig.port = config_.port;
    frontConfig.basePath = config_.basePath;
    frontConfig.directory = config_.directory;
    frontConfig.probe = config_.probe;
    frontConfig.control = config_.control;
    // A certificate and key given directly are the starting point; files named in the
    // configuration replace them below.
    frontConfig.certificate = config_.tlsCertificate;
    frontConfig.key = config_.tlsKey;
    frontConfig.limits = config_.limits;
    // Naming either file asks for TLS from files, so one without the other is an error and does
    // not fall back to plain HTTP.
    if (!config_.tlsCertFile.isEmpty() || !config_.tlsKeyFile.isEmpty()) {
        if (config_.tlsCertFile.isEmpty() || config_.tlsKeyFile.isEmpty()) {
            why = QStringLiteral("TLS needs both a certificate and a key");
        } else if (!loadTls(config_.tlsCertFile, config_.tlsKeyFile, &frontConfig.certificate, &frontConfig.key, &why)) {
        }
    }
    // why serves as both message and flag: any text from the TLS step skips listening. front_ then
    // stays null, as it does after a failed start, and one check below covers both cases.
    if (why.isEmpty()) {
        front_ = makeFront(frontConfig);
        if (!front_->start(&why))
            front_.reset();
    }
    if (!front_) {
        if (error)
            *error = why;
        return false;
    }

    // The address can be read only after listening, because with port 0 the real port is not known
    // before. Both demo companies are entered with this same address.
    const QString url = front_->baseUrlText();
    for (const QString &companyId : {demo_.companyId, demo_.secondCompanyId}) {
        const Company *company = network_->kitchen().company(companyId);
        network_->directory().setNetwork({company->code, company->name, url, company->logoUrl});
    }
    // Covers the accounts that exist by now; addAccount() enters the later ones itself.
    for (const Account *account : network_->accounts().all())
        network_->directory().addPhoneServer(account->phone, url);

    // Naming a certificate file is enough to ask for an own edge server, even with edge left
    // false. An own edge server takes precedence over edgeUrl, which is announced only when none
    // is asked for.
    if (config_.edge || !config_.edgeCertFile.isEmpty()) {
        QSslCertificate certificate = config_.edgeCertificate;
        QSslKey key = config_.edgeKey;
        if (!config_.edgeCertFile.isEmpty() &&
            !loadTls(config_.edgeCertFile, config_.edgeKeyFile, &certificate, &key, &why)) {
            if (error)
                *error = why;
            return false;
        }
        if (!startEdge(certificate, key, {}, config_.edgePort, &why)) {
            if (error)
                *error = why;
            return false;
        }
    } else if (!config_.edgeUrl.isEmpty()) {
        announceEdge(config_.edgeUrl, config_.edgeFingerprint);
    }

    if (config_.ordersPerMinute > 0) {
        // A restored network brings its earlier state along, so seeding is for new ones. With
        // initialOrders at 4, this makes one two-station order and three ordinary ones. The
        // scenario itself starts in both cases.
        if (!restored_) {
            scenario_->seedStopList();
            for (int i = 0; i < config_.initialOrders; ++i)
                i == 0 ? scenario_->addTwoStationOrder() : scenario_->addOrder();
        }
        scenario_->start(config_.ordersPerMinute);
        scenario_->startKitchen(config_.pace);
    }
    return true;
}

// These three give an empty URL or port 0 while there is no main listener, so they can be called
// before start().
QUrl DevServer::baseUrl() const { return front_ ? front_->baseUrl() : QUrl(); }
QUrl DevServer::origin() const { return front_ ? front_->origin() : QUrl(); }
quint16 DevServer::port() const { return front_ ? front_->port() : 0; }

// Starts the new listener in a local pointer, so an edge server already running is replaced only
// after the new one listens. The address is announced last, since the port and fingerprint come
// from the running listener.
HttpFront *DevServer::startEdge(const QSslCertificate &certificate, const QSslKey &key, const QString &restaurantId,
                                quint16 port, QString *error)
{
    if (certificate.isNull() || key.isNull()) {
        if (error)
            *error = QStringLiteral("the branch edge server needs a TLS certificate and key");
        return nullptr;
    }
    // The directory and probe settings are not passed on, so here they keep FrontConfig's own
    // defaults, unlike on the main listener.
    FrontConfig edgeConfig;
    edgeConfig.name = QStringLiteral("edge");
    edgeConfig.edge = true;
    edgeConfig.host = config_.host;
    edgeConfig.port = port;
    edgeConfig.basePath = config_.basePath;
    edgeConfig.control = config_.control;
    edgeConfig.certificate = certificate;
    edgeConfig.key = key;
    edgeConfig.limits = config_.limits;
    auto edge = makeFront(edgeConfig);
    if (!edge->start(error))
        return nullptr;
    edge_ = std::move(edge);
    announceEdge(edge_->baseUrlText(), edge_->certificateFingerprint(), restaurantId);
    return edge_.get();
}

void DevServer::announceEdge(const QString &url, const QString &fingerprint, const QString &restaurantId)
{
    Restaurant *restaurant = network_->kitchen().restaurant(restaurantId.isEmpty() ? demo_.restaurantId : restaurantId);
    if (!restaurant)
        throw std::invalid_argument("no such restaurant");
    restaurant->edgeUrl = url;
    restaurant->edgeFingerprint = fingerprint;
    // The address is stored once on the restaurant, but it shows in the record of each device
    // there, so the Change has to name all devices of that branch.
    Change change;
    for (const Device *device : network_->devices().all())
        if (device->restaurantId == restaurant->id)
            change.devices.insert(device->id);
    change.restaurantId = restaurant->id;
    apply(change);
}

// An empty name means the main listener. The result is also null for a known name whose listener
// has not been started.
HttpFront *DevServer::frontNamed(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String("cloud"))
        return front_.get();
    if (name == QLatin1String("edge"))
        return edge_.get();
    return nullptr;
}

// The last step of a change: the records must already hold the new state, because the Change says
// who is affected and not what is new.
void DevServer::apply(const Change &change)
{
    network_->publish(change);
    network_->persist();
}

// Works on a copy and fills its gaps from the demo: restaurant, station and name. The station is
// filled in for KDS_STATION alone; other kinds keep it empty. Nothing is published, only
// persisted.
DeviceHandle DevServer::bindDevice(const NewDevice &seed)
{
    NewDevice filled = seed;
    if (filled.restaurantId.isEmpty())
        filled.restaurantId = demo_.restaurantId;
    if (filled.kind == QLatin1String("KDS_STATION") && filled.stationId.isEmpty())
        filled.stationId = demo_.hotStationId;
    if (filled.name.isEmpty())
        filled.name = filled.kind == QLatin1String("KDS_STATION") ? QStringLiteral("Экран станции")
                    : filled.kind == QLatin1String("ASSEMBLY")     ? QStringLiteral("Экран сборки")
                                                                   : QStringLiteral("Экран готовности");
    const Devices::Issued issued = network_->devices().bind(filled, network_->now());
    network_->persist();
    return {issued.deviceId, issued.token};
}

DeviceHandle DevServer::bindStation(const QString &stationId, const QString &name)
{
    // The values go by position: kind, restaurant, station, name. Those left empty get their
    // defaults in bindDevice().
    return bindDevice({QStringLiteral("KDS_STATION"), {}, stationId, name});
}

DeviceHandle DevServer::bindAssembly(const QString &name)
{
    return bindDevice({QStringLiteral("ASSEMBLY"), {}, {}, name});
}

DeviceHandle DevServer::bindBoard(const QString &name)
{
    return bindDevice({QStringLiteral("STATUS_BOARD"), {}, {}, name});
}

bool DevServer::unbindDevice(const QString &deviceId)
{
    const bool unbound = network_->unbindDevice(deviceId);
    network_->persist();
    return unbound;
}

void DevServer::patchDevice(const QString &deviceId, const QJsonObject &overrides)
{
    Device *device = network_->devices().device(deviceId);
    if (!device)
        throw std::invalid_argument("no such device");
    // Two keys have fields of their own, used only when the value has the right type; the rest
    // goes into overrides. So "readyUndoSeconds": 15 sets the field, while "readyUndoSeconds":
    // null lands in overrides, where a null can be kept.
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
        if (it.key() == QLatin1String("screenTheme") && it.value().isString())
            device->screenTheme = it.value().toString();
        else if (it.key() == QLatin1String("readyUndoSeconds") && it.value().isDouble())
            device->readyUndoSeconds = it.value().toInt();
        else
            device->overrides.insert(it.key(), it.value());
    }
    Change change;
    change.devices.insert(deviceId);
    apply(change);
}

QString DevServer::addAccount(const NewAccount &seed)
{
    NewAccount filled = seed;
    if (filled.companyIds.isEmpty())
        filled.companyIds = {demo_.companyId};
    const QString id = network_->accounts().add(filled);
    // Before start() there is no address to enter yet; start() then goes through the accounts and
    // enters this one too.
    if (front_)
        network_->directory().addPhoneServer(filled.phone, front_->baseUrlText());
    network_->persist();
    return id;
}

QString DevServer::personToken(const QString &phone)
{
    const Account *account = network_->accounts().byLogin(phone);
    if (!account)
        throw std::invalid_argument("no such account");
    // The token is issued for the account's first company. value(0) gives an empty id when the
    // account has none, where at(0) would be out of range.
    const QString token = network_->accounts().issueToken(account->id, account->companyIds.value(0));
    network_->persist();
    return token;
}

SeededOrder DevServer::addOrder(const NewOrder &seed)
{
    const SeededOrder seeded = network_->assembly().addOrder(seed, network_->now());
    Change change;
    // Read back from the stored order, since the seed may not name a restaurant: the overload
    // below fills in dishes only.
    change.restaurantId = network_->kitchen().order(seeded.orderId)->restaurantId;
    for (auto it = seeded.taskOfStation.begin(); it != seeded.taskOfStation.end(); ++it)
        change.stations.insert(it.key());
    change.assembly = true;
    change.board = true;
    apply(change);
    return seeded;
}

// Looks each name up on the demo restaurant's menu. A dish found there goes by its product and
// gets a station only if the caller gave one; a dish not found must have a station, so an empty
// stationId becomes the hot station.
SeededOrder DevServer::addOrder(const QString &stationId, const QStringList &dishes)
{
    NewOrder seed;
    for (const QString &name : dishes) {
        NewDish dish;
        dish.name = name;
        if (const Product *product = network_->kitchen().productByName(demo_.restaurantId, name))
            dish.productId = product->variantId;
        else
            dish.stationId = stationId.isEmpty() ? demo_.hotStationId : stationId;
        if (!stationId.isEmpty() && !dish.productId.isEmpty())
            dish.stationId = stationId;
        seed.dishes.append(dish);
    }
    return addOrder(seed);
}

// As in the setters that follow, the records make the change and return the Change, which goes
// straight to apply().
void DevServer::cancelOrder(const QString &orderId, const QString &reason)
{
    apply(network_->assembly().cancelOrder(orderId, reason, network_->now()));
}

void DevServer::courierArrived(const QString &orderId)
{
    apply(network_->assembly().courierArrived(orderId, network_->now()));
}

void DevServer::markOrderReady(const QString &orderId)
{
    apply(network_->assembly().readyForPickup(Actor::server(), orderId, {}, network_->now()));
}

void DevServer::pickUp(const QString &orderId)
{
    apply(network_->assembly().pickUp(orderId, network_->now()));
}

void DevServer::setTaskStatus(const QString &taskId, const QString &status)
{
    apply(network_->tasks().forceTaskStatus(taskId, status, network_->now()));
}

void DevServer::setDishStatus(const QString &taskId, const QString &orderItemId, int partNo, const QString &status)
{
    apply(network_->tasks().forceDishStatus(taskId, orderItemId, partNo, status, network_->now()));
}

void DevServer::setHoldUntil(const QString &taskId, const QDateTime &holdUntil)
{
    // Both times share one call; std::nullopt stands for the one this method does not set.
    // setPlannedStartAt() does it the other way round.
    apply(network_->tasks().setTaskTimes(taskId, holdUntil, std::nullopt));
}

void DevServer::setPlannedStartAt(const QString &taskId, const QDateTime &plannedStartAt)
{
    apply(network_->tasks().setTaskTimes(taskId, std::nullopt, plannedStartAt));
}

void DevServer::setTaskLateness(const QString &taskId, const Lateness &lateness)
{
    apply(network_->tasks().setTaskLateness(taskId, lateness));
}

void DevServer::setOrderLateness(const QString &orderId, const Lateness &lateness)
{
    apply(network_->assembly().setOrderLateness(orderId, lateness));
}

void DevServer::setOrderReadyBy(const QString &value, const QString &restaurantId)
{
    Restaurant *restaurant = network_->kitchen().restaurant(restaurantId.isEmpty() ? demo_.restaurantId : restaurantId);
    if (!restaurant)
        throw std::invalid_argument("no such restaurant");
    restaurant->orderReadyBy = value;
    Change change;
    change.restaurantId = restaurant->id;
    change.stopList = true;  // every screen of the branch
    apply(change);
}

void DevServer::setStopListManaged(bool devicesMayChange, const QString &restaurantId)
{
    Restaurant *restaurant = network_->kitchen().restaurant(restaurantId.isEmpty() ? demo_.restaurantId : restaurantId);
    if (!restaurant)
        throw std::invalid_argument("no such restaurant");
    restaurant->devicesManageStopList = devicesMayChange;
    Change change;
    change.restaurantId = restaurant->id;
    // The same flag as in setOrderReadyBy(), used for its reach to the whole branch and not
    // because a dish was stopped.
    change.stopList = true;
    apply(change);
}

QString DevServer::addAssignment(const QString &stationId, const QString &name, const QString &restaurantId)
{
    const QString restaurant = restaurantId.isEmpty() ? demo_.restaurantId : restaurantId;
    // The person id comes from a counter: u-staff-1 for the first call on this object, u-staff-2
    // for the next.
    const Assignment assignment =
        network_->staff().addAssignment(restaurant, stationId, QStringLiteral("u-staff-%1").arg(nextStaff_++), name);
    Change change;
    change.restaurantId = restaurant;
    // An empty station means the person works at assembly, so that view is refreshed and no
    // station is.
    if (stationId.isEmpty())
        change.assembly = true;
    else
        change.stations.insert(stationId);
    apply(change);
    return assignment.id;
}

void DevServer::endAssignment(const QString &assignmentId)
{
    apply(network_->staff().endAssignment(Actor::server(), assignmentId));
}

void DevServer::setStopped(const QString &variantId, bool stopped, const QString &reason)
{
    Change change;
    network_->stopList().setAvailability(Actor::server(), variantId, stopped, reason, &change);
    apply(change);
}

QJsonObject DevServer::task(const QString &taskId)
{
    const Task *task = network_->kitchen().task(taskId);
    // An unknown id gives an empty object and no exception, unlike the lookups that change
    // something.
    return task ? network_->tasks().taskJson(*task, network_->now()) : QJsonObject();
}

QJsonObject DevServer::stationQueue(const QString &stationId)
{
    return network_->tasks().stationQueueJson(stationId, network_->now());
}

QJsonArray DevServer::assembly(const QString &restaurantId)
{
    return network_->assembly().assemblyJson(restaurantId.isEmpty() ? demo_.restaurantId : restaurantId,
                                            network_->now(), true);
}

QJsonObject DevServer::board(const QString &restaurantId)
{
    return network_->assembly().boardJson(restaurantId.isEmpty() ? demo_.restaurantId : restaurantId, network_->now());
}

QList<AppliedEvent> DevServer::appliedEvents(const QString &deviceId) const
{
    return network_->devices().appliedFor(deviceId);
}

QList<AppliedEvent> DevServer::allAppliedEvents() const
{
    return network_->devices().allApplied();
}

// Needs a started main listener, as front_ is used unchecked; the edge listener is optional.
void DevServer::pushLiveEvent(const QString &deviceId)
{
    front_->realtime().pushEvent(deviceId);
    if (edge_)
        edge_->realtime().pushEvent(deviceId);
}

void DevServer::shiftClock(qint64 milliseconds)
{
    // Nothing is published or persisted here, so connected devices are not told of the new time by
    // this call.
    network_->setClockOffset(milliseconds);
}

void DevServer::resetFaults()
{
    for (HttpFront *front : {front_.get(), edge_.get()}) {
        if (!front)
            continue;
        // The switches are cleared before the port opens again, so the first new connection does
        // not meet an old fault.
        front->faults().reset();
        front->resumeListening();
    }
}

} // namespace devserver
