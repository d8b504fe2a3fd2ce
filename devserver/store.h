#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QLockFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <map>
#include <memory>

namespace devserver {

class Network;

// The database that keeps a network across runs: companies, branches, stations, the menu and its stop list,
// orders and their station tasks, cooks on the line, devices with their token digests, applied kitchen events,
// accounts, sessions and stored replies, in an SQLite file through Qt SQL (or in memory). Every statement binds its
// values. A save writes only the rows that differ from what was saved last, in one transaction.
class Store {
public:
    Store();
    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    // The database file in a data folder.
    static QString fileIn(const QString &folder) { return folder + QStringLiteral("/network.sqlite"); }
    // The folder used when none is given: "vemba_devserver" in the user's data location.
    static QString defaultFolder();

    // Opens "network.sqlite" in the folder (made, readable only by the user, when missing) and locks the folder
    // against a second server; with an empty folder, a database in memory. reset throws the saved network away
    // first. False with the reason when the folder is in use, or the file cannot be opened, is damaged, is not this
    // server's database or was made by a newer one.
    bool open(const QString &folder, bool inMemory, bool reset, QString *error);
    QString fileName() const { return file_; }
    // A network was saved before.
    bool hasNetwork() const { return hasNetwork_; }

    // Puts the saved network into network; nothing changes when it fails (damaged rows, records that do not fit
    // together).
    bool load(Network &network, QString *error);
    // Writes what changed since the last save or load. False (nothing written) with the reason when it fails.
    bool save(const Network &network, QString *error);

    static constexpr int schemaVersion = 1;

private:
    struct Saved {
        QVariantList values;
        QList<QVariantList> children;
    };
    bool exec(const QString &statement, const QVariantList &values, QString *error);
    bool check(QString *error);
    bool createSchema(QString *error);
    QString failure(const QString &what) const;

    std::map<QString, std::unique_ptr<QSqlQuery>> prepared_;  // by statement
    QString connection_;
    QSqlDatabase db_;
    QString file_;
    std::unique_ptr<QLockFile> lock_;
    bool hasNetwork_ = false;
    QHash<QString, QHash<QByteArray, Saved>> saved_;  // per table, per key
    QHash<QString, qint64> nextPosition_;
    qint64 savedEvents_ = 0;       // applied events written
    QString lastSavedEvent_;       // the client event id of the last one
};

} // namespace devserver
