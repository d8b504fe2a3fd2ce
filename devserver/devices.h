#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace devserver {

// A screen to bind: its role, branch and name.
struct NewDevice {
    QString kind = QStringLiteral("KDS_STATION");  // "KDS_STATION", "ASSEMBLY", "STATUS_BOARD"
    QString restaurantId;
    QString stationId;
    QString name;
};

// A bound (or unbound) screen. The token is kept only as its digest.
struct Device {
    QString id;
    QString kind;
    QString restaurantId;
    QString stationId;
    QString name;
    QByteArray tokenDigest;
    bool bound = true;
    QDateTime boundAt;
    QString screenTheme = QStringLiteral("DARK");
    int readyUndoSeconds = 5;
    QJsonObject overrides;  // keys replacing those of the device record ("voice": null included)
    QDateTime lastSeenAt;   // its last request (not kept across runs)
};

// A kitchen action the server applied, in the order applied.
struct AppliedEvent {
    qint64 seq = 0;
    QString clientEventId;
    QString deviceId;
    QString taskId;
    QString step;
    bool offline = false;
    QString occurredAt;
    QDateTime appliedAt;
    QJsonObject body;  // the request body as it arrived
};

// The bound screens with their tokens, and the per-device list of applied kitchen events that makes every
// action count exactly once.
class Devices {
public:
    struct Issued {
        QString deviceId;
        QString token;
    };

    Issued bind(const NewDevice &seed, const QDateTime &now);
    Device *byToken(const QString &token);
    Device *device(const QString &id);
    QList<const Device *> all() const;
    // Unbinds a device: its token is refused from then on. False when there is no such bound device.
    bool unbind(const QString &id);

    const AppliedEvent *applied(const QString &clientEventId) const;
    const AppliedEvent &recordApplied(AppliedEvent event);
    QList<AppliedEvent> appliedFor(const QString &deviceId) const;
    QList<AppliedEvent> allApplied() const;
    const QList<AppliedEvent> &appliedRecords() const { return applied_; }
    void clearApplied();

    // The records as they stand (for the database), and putting them back at start.
    const std::vector<std::unique_ptr<Device>> &records() const { return devices_; }
    quint64 nextIdValue() const { return nextId_; }
    void restore(std::vector<Device> devices, QList<AppliedEvent> applied, quint64 nextId);

private:
    std::vector<std::unique_ptr<Device>> devices_;
    QHash<QByteArray, Device *> byToken_;
    QList<AppliedEvent> applied_;
    QHash<QString, qsizetype> appliedIndex_;
    quint64 nextId_ = 1;
};

} // namespace devserver
