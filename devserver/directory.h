#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace devserver {

// A network as the directory service names it.
struct DirectoryNetwork {
    QString code;
    QString name;
    QString serverUrl;
    QString logoUrl;
};

// The maker's directory service: which server serves a network code, and which servers know a phone number.
class Directory {
public:
    void setNetwork(const DirectoryNetwork &network);
    void removeNetwork(const QString &code);
    std::optional<DirectoryNetwork> network(const QString &code) const;
    QList<DirectoryNetwork> networks() const;

    // The servers that know a phone number, in order (normalised phone).
    void setPhoneServers(const QString &phone, const QStringList &serverUrls);
    void addPhoneServer(const QString &phone, const QString &serverUrl);
    QStringList serversOf(const QString &phone) const;

private:
    QList<DirectoryNetwork> networks_;
    QHash<QString, QStringList> phones_;
};

} // namespace devserver
