#pragma once

#include "kit/connect/network_link.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <optional>

// A network offered at sign-in: the network the account belongs to on one server.
class KelmarLoginNetwork
{
public:
    KelmarLoginNetwork(QString id, QString name, std::optional<QString> logoUrl = std::nullopt,
                       std::optional<QByteArray> logo = std::nullopt);

    // The network's identifier on its server; empty for a server that named no network.
    const QString &id() const { return m_id; }
    // Trimmed, not empty.
    const QString &name() const { return m_name; }
    const std::optional<QString> &logoUrl() const { return m_logoUrl; }
    const std::optional<QByteArray> &logo() const { return m_logo; }

    // A copy with the logo.
    KelmarLoginNetwork withLogo(std::optional<QByteArray> logo) const;
    // The link to store once the device is bound on this server: the network's id, no code.
    NetworkLink linkAt(const QString &serverUrl) const;

    // The network of a JSON object with a text "id" and a text "name" that is not blank ("logoUrl"
    // taken when it is text); none for anything else.
    static std::optional<KelmarLoginNetwork> fromJson(const QJsonValue &value);

    bool operator==(const KelmarLoginNetwork &) const = default;

private:
    QString m_id;
    QString m_name;
    std::optional<QString> m_logoUrl;
    std::optional<QByteArray> m_logo;
};
