/*
 * Answers two lookups from memory: a network code to its entry, and a phone number to its server
 * addresses. Phones pass through the same normalisation on writing and reading, so both sides use
 * one form of key.
 */
#include "devserver/directory.h"

#include "devserver/accounts.h"

namespace devserver {

void Directory::setNetwork(const DirectoryNetwork &network)
{
    // A known code is overwritten in place, which keeps its position and one entry per code.
    for (DirectoryNetwork &known : networks_) {
        if (known.code == network.code) {
            known = network;
            return;
        }
    }
    networks_.append(network);
}

void Directory::removeNetwork(const QString &code)
{
    networks_.removeIf([&](const DirectoryNetwork &network) { return network.code == code; });
}

std::optional<DirectoryNetwork> Directory::network(const QString &code) const
{
    for (const DirectoryNetwork &network : networks_)
        if (network.code == code)
            return network;
    return std::nullopt;
}

QList<DirectoryNetwork> Directory::networks() const
{
    return networks_;
}

void Directory::setPhoneServers(const QString &phone, const QStringList &serverUrls)
{
    phones_.insert(Accounts::normalizeLogin(phone), serverUrls);
}

void Directory::addPhoneServer(const QString &phone, const QString &serverUrl)
{
    // A phone not seen before gets an empty list here; a repeated address leaves the existing
    // order alone.
    QStringList &servers = phones_[Accounts::normalizeLogin(phone)];
    if (!servers.contains(serverUrl))
        servers.append(serverUrl);
}

QStringList Directory::serversOf(const QString &phone) const
{
    return phones_.value(Accounts::normalizeLogin(phone));
}

} // namespace devserver
