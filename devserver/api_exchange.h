#pragma once

#include "devserver/api_error.h"

#include <QByteArray>
#include <QHostAddress>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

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

    QByteArray header(const QByteArray &name) const;
    Lang lang() const { return langOf(header("accept-language")); }
};

// One reply: status, body and any extra headers ("date" and the length are added when it is written).
struct ApiReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json; charset=utf-8";
    HeaderList headers;

    static ApiReply json(const QJsonValue &value, int status = 200);
    static ApiReply error(const ApiError &error, Lang lang);
    static ApiReply empty(int status);
};

} // namespace devserver
