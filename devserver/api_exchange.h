#pragma once

#include "devserver/api_error.h"

#include <QByteArray>
#include <QHostAddress>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

#include <memory>

namespace devserver {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One request as the routes see it: the path is below the base path ("/devices/me").
struct ApiRequest {
    QByteArray method;
    QString path;
    QUrlQuery query;
    HeaderList headers;
    QByteArray body;
    QHostAddress peer;
    QString origin;  // the server as the client reached it ("http://127.0.0.1:3000")
    QString base;    // the base address as the client reached it ("http://127.0.0.1:3000/api/v1")

    QByteArray header(const QByteArray &name) const;
    Lang lang() const { return langOf(header("accept-language")); }
};

// A reply body made while it is sent, for bodies too large to hold (an installer): the bytes from an offset, at
// most so many at a time. It may ask to be sent slowly, or to have the connection dropped part of the way.
class BodySource {
public:
    virtual ~BodySource() = default;
    virtual qint64 size() const = 0;
    // Bytes from offset; fewer than asked only at the end; empty when they cannot be made (the connection is dropped).
    virtual QByteArray read(qint64 offset, qint64 maxBytes) = 0;

    qint64 bytesPerSecond = 0;  // 0: as fast as the client takes them
    qint64 cutAfter = -1;       // close the connection after this many bytes of the body; -1: never
};

// One reply: status, body and any extra headers ("date" and the length are added when it is written).
struct ApiReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json; charset=utf-8";
    HeaderList headers;
    std::shared_ptr<BodySource> stream;  // when set, the body is made by it while it is sent (body is not used)

    static ApiReply json(const QJsonValue &value, int status = 200);
    static ApiReply error(const ApiError &error, Lang lang);
    static ApiReply empty(int status);
};

} // namespace devserver
