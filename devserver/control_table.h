#pragma once

#include "devserver/api_exchange.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QRegularExpression>

#include <functional>
#include <optional>

namespace devserver {

class DevServer;
class HttpFront;
class Network;

// One "/_control/..." request as its handler sees it: the server, the listener it addresses ("target"), the path's
// captures and the JSON body.
struct ControlContext {
    DevServer &server;
    Network &network;
    HttpFront *target;
    const ApiRequest &request;
    QJsonObject body;
    QRegularExpressionMatch match;

    QString arg(int n) const { return match.captured(n); }
};

using ControlHandler = std::function<ApiReply(ControlContext &)>;

// The control requests, added by subject; a request that matches none is 404.
class ControlTable {
public:
    struct Entry {
        QByteArray method;
        QRegularExpression pattern;
        ControlHandler handler;
    };
    void add(const char *method, const char *pattern, ControlHandler handler)
    {
        entries_.append({QByteArray(method), QRegularExpression(QLatin1String(pattern)), std::move(handler)});
    }
    const QList<Entry> &entries() const { return entries_; }

private:
    QList<Entry> entries_;
};

// {"ok": true} with the extra fields.
ApiReply controlOk(QJsonObject extra = {});
// An optional time field: none when absent, an invalid time for null, 422 when it does not parse.
std::optional<QDateTime> controlTime(const QJsonObject &body, const QString &key);

// The subjects, one file each: faults and the listener; seeding the kitchen; devices, releases, the directory and
// accounts. The records (state, applied events, requests) are in control_routes.cpp.
void addFaultControls(ControlTable &table);
void addKitchenControls(ControlTable &table);
void addNetworkControls(ControlTable &table);

} // namespace devserver
