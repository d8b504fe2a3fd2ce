#pragma once

#include "kit/connect/network_directory.h"
#include "kit/connect/network_link.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

// The network this device has joined: keeps its stored link, follows the network when its server
// moves and keeps the network's code fresh. Notifies `changed` after every change.
class NetworkJoin : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool hasLink READ hasLink NOTIFY changed)
    Q_PROPERTY(QString networkName READ networkName NOTIFY changed)
    Q_PROPERTY(bool moveAsked READ moveAsked NOTIFY changed)

public:
    using ReadSetting = std::function<std::optional<QString>(const QString &key)>;
    // Writes the text under the key; none removes the key.
    using WriteSetting = std::function<void(const QString &key, const std::optional<QString> &value)>;

    // The settings key of the stored link.
    static QString settingsKey();

    // The stored link, read once at start-up; none when absent, unreadable or invalid.
    static std::optional<NetworkLink> restore(const ReadSetting &read);

    // The directory must outlive this object.
    NetworkJoin(NetworkDirectory &directory, WriteSetting writeSetting,
                std::optional<NetworkLink> link, QObject *parent = nullptr);

    NetworkDirectory &directory() const { return m_directory; }
    const std::optional<NetworkLink> &link() const { return m_link; }
    bool hasLink() const { return m_link.has_value(); }
    // The joined network's name; empty without a link.
    QString networkName() const;
    // True while the directory has been asked whether the network moved and the network's server
    // has not answered since.
    bool moveAsked() const { return m_moveAsked; }

    // The device has joined this network: holds and stores the link. Throws KelmarArgumentError
    // (parameter "link") for a link that breaks its rules (NetworkLink::isSound); a failure of the
    // store is passed on, with the link held in memory.
    void joined(const NetworkLink &link);
    // Asks the directory, at most once until the server answers again, whether the network moved;
    // joins the confirmed new link and gives its server address, or none.
    QCoro::Task<std::optional<QString>> followMove();
    // The network's server answered.
    void answered();
    // Asks the network's server for the current code and stores it when it changed; true then.
    QCoro::Task<bool> refreshCode();
    // Forgets the link in memory; the caller removes the stored key.
    void left();
    // Forgets the link and removes the stored key: an address was entered by hand.
    void manual();

Q_SIGNALS:
    void changed();

private:
    NetworkDirectory &m_directory;
    WriteSetting m_writeSetting;
    std::optional<NetworkLink> m_link;
    bool m_moveAsked = false;
    // Counts the changes of the link, so that an answer about an older link is not applied.
    quint64 m_linkVersion = 0;
};
