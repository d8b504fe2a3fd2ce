#pragma once

#include "devserver/demo_network.h"
#include "devserver/devices.h"
#include "devserver/http_front.h"
#include "devserver/kitchen_records.h"
#include "devserver/network.h"
#include "devserver/scenario.h"
#include "devserver/store.h"
#include "devserver/order_seed.h"

#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QUrl>

#include <cstdio>
#include <memory>

namespace devserver {

// How to run the server. The defaults are the program's: 127.0.0.1:3000, "/api/v1", a demo scenario;
// forTests() gives a free port and a quiet network.
struct Config {
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 3000;
    QString basePath = QStringLiteral("/api/v1");

    QString adminPhone = QStringLiteral("+77010000001");
    QString adminPassword;          // empty: a random one is made at start
    bool adminTotp = false;         // the administrator needs a second factor (set up at the first sign-in)
    QByteArray adminTotpSecret;     // raw secret: the administrator's authenticator is already set up
    bool testAccounts = false;      // the further accounts of DemoIds::accounts
    QString testPassword;           // their password; empty: the administrator's
    int passwordIterations = 20000; // PBKDF2 rounds of the stored password digests (fewer make tests quicker)

    quint32 seed = 1;
    double ordersPerMinute = 2;     // 0: quiet, no generated orders
    int initialOrders = 4;          // orders made at the start of a new network when not quiet (the first cooked at two stations)
    ScenarioPace pace;              // how fast the scenario's kitchen works (when not quiet)

    QString tlsCertFile;            // PEM files for HTTPS/WSS; or give the certificate and key directly
    QString tlsKeyFile;
    QSslCertificate tlsCertificate;
    QSslKey tlsKey;

    HttpLimits limits;              // sizes and time-outs of every listener

    QString dataDir;                // the folder of the database that keeps the network; empty: the user's data location
    bool inMemory = false;          // keep the network in a database in memory: every start is a new network
    bool resetData = false;         // throw the saved network away and begin with the demo afresh

    bool log = false;               // the readable request log
    FILE *logStream = stdout;

    QString networkCode = QStringLiteral("K7M4PX");
    QString minKdsVersion;
    QString environment = QStringLiteral("development");
    QString brandColor = QStringLiteral("#C2410C");
    QString logoUrl;

    ReleaseSettings release;        // the release of "/manifest.json" and its installer under "/releases/"

    bool directory = true;          // also play the directory service (below the base path)
    bool probe = true;              // also answer the connectivity probe ("/generate_204")
    bool control = true;            // "/_control/..." from loopback

    bool edge = false;              // also serve the branch edge server on a second port (needs its own TLS)
    quint16 edgePort = 0;
    QString edgeCertFile;
    QString edgeKeyFile;
    QSslCertificate edgeCertificate;
    QSslKey edgeKey;
    QString edgeUrl;                // or announce an outside edge server by address and fingerprint
    QString edgeFingerprint;

    // A free port, the network in memory, no generated or initial orders, test accounts on, fewer PBKDF2 rounds, no
    // request log.
    static Config forTests();
};

// A device bound without the sign-in flow.
struct DeviceHandle {
    QString id;
    QString token;
    QString authorization() const { return QStringLiteral("Device ") + token; }
};

// The local network server as one object: the demo network kept in its database, its listener (and optionally a
// branch edge listener sharing the same state), the scenario, and the test-support API to seed it and flip its
// faults. The network saved by an earlier run is read back when the object is made; every change is written as it
// happens. Everything runs on the thread that made it.
class DevServer : public QObject {
    Q_OBJECT
public:
    explicit DevServer(Config config = Config::forTests(), QObject *parent = nullptr);
    ~DevServer() override;

    // Listens (and starts the scenario). False with the reason when it cannot (also when the database could not be
    // opened or read).
    bool start(QString *error = nullptr);

    // The database file; empty in memory.
    QString dataFile() const;
    // The network was read back from an earlier run.
    bool restored() const { return restored_; }

    QUrl baseUrl() const;           // e.g. http://127.0.0.1:41234/api/v1
    QString base() const { return baseUrl().toString(); }
    QUrl origin() const;
    quint16 port() const;
    const DemoIds &demo() const { return demo_; }
    const Config &config() const { return config_; }
    QString adminPhone() const { return demo_.adminPhone; }
    QString adminPassword() const { return demo_.adminPassword; }

    Network &network() { return *network_; }
    HttpFront &front() { return *front_; }
    Faults &faults() { return front_->faults(); }
    RealtimeHub &realtime() { return front_->realtime(); }
    Scenario &scenario() { return *scenario_; }

    // A branch edge server on its own port, over TLS, sharing this network's state; the restaurant's device
    // records then name it (branchEdgeUrl, branchEdgeFingerprint). Null when it cannot listen.
    HttpFront *startEdge(const QSslCertificate &certificate, const QSslKey &key, const QString &restaurantId = {},
                         quint16 port = 0, QString *error = nullptr);
    HttpFront *edge() { return edge_.get(); }
    // Names an edge server in the device records without serving it (empty url: none).
    void announceEdge(const QString &url, const QString &fingerprint, const QString &restaurantId = {});
    // The listener of a name ("cloud" or "edge"), or null.
    HttpFront *frontNamed(const QString &name);

    // Devices
    DeviceHandle bindDevice(const NewDevice &seed);
    DeviceHandle bindStation(const QString &stationId = {}, const QString &name = {});
    DeviceHandle bindAssembly(const QString &name = {});
    DeviceHandle bindBoard(const QString &name = {});
    bool unbindDevice(const QString &deviceId);
    // Replaces keys of the device record ("screenTheme", "readyUndoSeconds", "voice", "branchEdgeUrl", ...); a null
    // value is sent as null.
    void patchDevice(const QString &deviceId, const QJsonObject &overrides);

    // Persons
    QString addAccount(const NewAccount &seed);
    // A bearer token for an account without the sign-in flow.
    QString personToken(const QString &phone);

    // Kitchen
    SeededOrder addOrder(const NewOrder &seed);
    // An order of dishes from the menu (by name) or, for names not on the menu, cooked at the given station.
    SeededOrder addOrder(const QString &stationId, const QStringList &dishes);
    void cancelOrder(const QString &orderId, const QString &reason = QStringLiteral("Гость отказался"));
    void courierArrived(const QString &orderId);
    void markOrderReady(const QString &orderId);
    void pickUp(const QString &orderId);
    void setTaskStatus(const QString &taskId, const QString &status);
    void setDishStatus(const QString &taskId, const QString &orderItemId, int partNo, const QString &status);
    void setHoldUntil(const QString &taskId, const QDateTime &holdUntil);
    void setPlannedStartAt(const QString &taskId, const QDateTime &plannedStartAt);
    void setTaskLateness(const QString &taskId, const Lateness &lateness);
    void setOrderLateness(const QString &orderId, const Lateness &lateness);
    void setOrderReadyBy(const QString &value, const QString &restaurantId = {});
    void setStopListManaged(bool devicesMayChange, const QString &restaurantId = {});
    QString addAssignment(const QString &stationId, const QString &name, const QString &restaurantId = {});
    void endAssignment(const QString &assignmentId);
    void setStopped(const QString &variantId, bool stopped, const QString &reason = {});

    // Views as the devices read them
    QJsonObject task(const QString &taskId);
    QJsonObject stationQueue(const QString &stationId);
    QJsonArray assembly(const QString &restaurantId = {});
    QJsonObject board(const QString &restaurantId = {});

    // The applied kitchen events of one device (or all), in the order applied.
    QList<AppliedEvent> appliedEvents(const QString &deviceId) const;
    QList<AppliedEvent> allAppliedEvents() const;

    // Live channel and clock
    void pushLiveEvent(const QString &deviceId = {});
    void shiftClock(qint64 milliseconds);

    // The main listener stops listening (open connections dropped) and starts again on the same port.
    void stopListening() { front_->stopListening(); }
    bool startListening(QString *error = nullptr) { return front_->resumeListening(error); }
    // Every fault switch of every listener off; listeners that were stopped listen again.
    void resetFaults();

signals:
    void eventApplied(const QString &deviceId, const QString &clientEventId);

private:
    void apply(const Change &change);
    std::unique_ptr<HttpFront> makeFront(FrontConfig config);

    Config config_;
    std::unique_ptr<Store> store_;
    QString storeError_;
    bool restored_ = false;
    std::unique_ptr<Network> network_;
    DemoIds demo_;
    std::unique_ptr<Scenario> scenario_;
    std::unique_ptr<HttpFront> front_;
    std::unique_ptr<HttpFront> edge_;
    int nextStaff_ = 1;
};

} // namespace devserver
