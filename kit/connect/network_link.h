#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The joined network as the device remembers it: its code or identifier, name, server and logo.
class NetworkLink
{
public:
    NetworkLink(std::optional<QString> code, std::optional<QString> networkId, QString name,
                QString serverUrl, std::optional<QString> logoUrl = std::nullopt,
                std::optional<QByteArray> logo = std::nullopt);

    // The code in normalised form; none for a network joined by phone sign-in.
    const std::optional<QString> &code() const { return m_code; }
    // The network's identifier on its server; none for a link found by code.
    const std::optional<QString> &networkId() const { return m_networkId; }
    const QString &name() const { return m_name; }
    // Base address of the network's server, without trailing slashes.
    const QString &serverUrl() const { return m_serverUrl; }
    const std::optional<QString> &logoUrl() const { return m_logoUrl; }
    const std::optional<QByteArray> &logo() const { return m_logo; }
    void setLogo(std::optional<QByteArray> logo) { m_logo = std::move(logo); }

    // A copy in which the given code and/or logo replace the old ones.
    NetworkLink copyWith(std::optional<QString> code = std::nullopt,
                         std::optional<QByteArray> logo = std::nullopt) const;

    // True when the link may be held: a code or an identifier, a code in normalised form and an
    // acceptable server address.
    bool isSound() const;

    // The stored form: one JSON object with the keys code, networkId, name, serverUrl, logoUrl and
    // logo in this order; absent values are null; the logo is standard Base64.
    QString toJsonText() const;
    // The link kept in the stored form, or none when the text is none or does not hold a sound link.
    static std::optional<NetworkLink> fromJsonText(const std::optional<QString> &text);

    bool operator==(const NetworkLink &) const = default;

private:
    std::optional<QString> m_code;
    std::optional<QString> m_networkId;
    QString m_name;
    QString m_serverUrl;
    std::optional<QString> m_logoUrl;
    std::optional<QByteArray> m_logo;
};
