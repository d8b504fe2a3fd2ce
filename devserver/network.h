#pragma once

#include "devserver/accounts.h"
#include "devserver/change.h"
#include "devserver/devices.h"
#include "devserver/directory.h"
#include "devserver/kitchen_assembly.h"
#include "devserver/kitchen_model.h"
#include "devserver/kitchen_staff.h"
#include "devserver/kitchen_stop_list.h"
#include "devserver/kitchen_tasks.h"
#include "devserver/release.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QObject>
#include <QQueue>
#include <QTimer>

#include <optional>

namespace devserver {

// Values the network's server hands out as they are: versions, environment word and brand.
struct ServerSettings {
    QString serverVersion = QStringLiteral("0.1.0-dev");
    QString minKdsVersion;                               // empty: no minimum
    QString environment = QStringLiteral("development");  // the word of "/.well-known/kelmar-environment"
    QString brandColor = QStringLiteral("#C2410C");
    QString logoUrl;
    QJsonArray voicePhrases;  // the branch's phrases, {"event", "textRu", "textKk"}
};

// A stored reply to a request with an "Idempotency-Key".
struct StoredReply {
    QByteArray fingerprint;
    int status = 200;
    QByteArray body;
};

// The whole state of one restaurant network's server, shared by every listener that serves it (the cloud
// address and a branch edge address alike): kitchen, accounts, devices, the directory and the server clock.
// Every change goes through publish(), which tells the live channels.
class Store;

class Network : public QObject {
    Q_OBJECT
public:
    explicit Network(QObject *parent = nullptr);
    ~Network() override;

    // The server's clock: the system clock shifted by the test offset.
    QDateTime now() const;
    void setClockOffset(qint64 milliseconds);
    qint64 clockOffset() const { return clockOffset_; }

    KitchenModel &kitchen() { return kitchen_; }
    const KitchenModel &kitchen() const { return kitchen_; }
    // The kitchen's parts by resource, all working on kitchen().
    KitchenTasks &tasks() { return tasks_; }
    const KitchenTasks &tasks() const { return tasks_; }
    KitchenAssembly &assembly() { return assembly_; }
    const KitchenAssembly &assembly() const { return assembly_; }
    KitchenStopList &stopList() { return stopList_; }
    const KitchenStopList &stopList() const { return stopList_; }
    KitchenStaff &staff() { return staff_; }
    const KitchenStaff &staff() const { return staff_; }
    Accounts &accounts() { return accounts_; }
    const Accounts &accounts() const { return accounts_; }
    Devices &devices() { return devices_; }
    const Devices &devices() const { return devices_; }
    Directory &directory() { return directory_; }
    ServerSettings &settings() { return settings_; }
    // The release offered to the program's self-update (the maker's manifest, played here).
    Release &release() { return release_; }

    QJsonObject deviceJson(const Device &device) const;
    QJsonObject networkInfo(const QString &companyId) const;
    Actor actorOf(const Device &device) const;

    void publish(const Change &change);
    bool unbindDevice(const QString &deviceId);

    std::optional<StoredReply> storedReply(const QByteArray &key) const;
    void storeReply(const QByteArray &key, const StoredReply &reply);
    // The stored replies, oldest first (for the database), and putting them back at start.
    QList<QByteArray> storedReplyKeys() const { return replyOrder_; }
    void restoreReplies(const QList<QPair<QByteArray, StoredReply>> &replies);

    // The database that keeps this network; persist() writes to it whatever changed since the last time (the
    // listeners call it after every request, the scenario after its steps). Without one it does nothing. When the
    // write fails (a full disk) the changes are undone (the network is read back from the database) and it is
    // false: the listeners then answer 503, so nothing is acknowledged that is not stored.
    void setStore(Store *store) { store_ = store; }
    bool persist();
    bool lastSaveFailed() const { return persistFailed_; }

    // While somebody holds it, the clock is watched every second for changes that need no request (a pre-order
    // coming due, a hold ending, lateness); the live channels hold it while they have connections.
    void holdClock();
    void releaseClock();

signals:
    void changed(const devserver::Change &change);
    void deviceUnbound(const QString &deviceId);
    void eventApplied(const QString &deviceId, const QString &clientEventId);

private:
    void tick();

    qint64 clockOffset_ = 0;
    KitchenModel kitchen_;
    KitchenTasks tasks_{kitchen_};
    KitchenAssembly assembly_{kitchen_};
    KitchenStopList stopList_{kitchen_};
    KitchenStaff staff_{kitchen_};
    Accounts accounts_;
    Devices devices_;
    Directory directory_;
    ServerSettings settings_;
    Release release_;
    QHash<QByteArray, StoredReply> replies_;
    QQueue<QByteArray> replyOrder_;
    QHash<QString, QByteArray> digests_;
    QTimer clock_;
    int clockHolds_ = 0;
    Store *store_ = nullptr;
    bool persistFailed_ = false;
};

} // namespace devserver
