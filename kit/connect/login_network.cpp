/*
 * Reads a network offered at sign-in from JSON and turns it into a link to store. The checks sit
 * in fromJson(); the constructor takes its arguments as they are, so code that calls it directly
 * must pass a trimmed, non-empty name.
 */
#include "kit/connect/login_network.h"

#include <QJsonObject>

KelmarLoginNetwork::KelmarLoginNetwork(QString id, QString name, std::optional<QString> logoUrl,
                                       std::optional<QByteArray> logo)
    : m_id(std::move(id)), m_name(std::move(name)), m_logoUrl(std::move(logoUrl)),
      m_logo(std::move(logo))
{
}

KelmarLoginNetwork KelmarLoginNetwork::withLogo(std::optional<QByteArray> logo) const
{
    KelmarLoginNetwork copy = *this;
    copy.m_logo = std::move(logo);
    return copy;
}

NetworkLink KelmarLoginNetwork::linkAt(const QString &serverUrl) const
{
    // The first argument is the link's code. Without one, NetworkDirectory::confirm() refuses the
    // link, and recheck() and currentCode() return none.
    return NetworkLink(std::nullopt, m_id, m_name, serverUrl, m_logoUrl, m_logo);
}

std::optional<KelmarLoginNetwork> KelmarLoginNetwork::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue name = object.value(QStringLiteral("name"));
    // An empty id is accepted but a blank name is not: id "" with name " Alma " gives a network
    // named Alma.
    if (!id.isString() || !name.isString() || name.toString().trimmed().isEmpty())
        return std::nullopt;
    const QJsonValue logoUrl = object.value(QStringLiteral("logoUrl"));
    return KelmarLoginNetwork(id.toString(), name.toString().trimmed(),
                              logoUrl.isString() ? std::optional<QString>(logoUrl.toString())
                                                 : std::nullopt);
}
