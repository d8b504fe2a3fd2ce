/*
 * Looks up request headers and builds replies: JSON, an error envelope, or a status without a
 * body.
 */
#include "devserver/api_exchange.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace devserver {

QByteArray ApiRequest::header(const QByteArray &name) const
{
    // The first match wins; an absent header and an empty one both give an empty value.
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

ApiReply ApiReply::json(const QJsonValue &value, int status)
{
    ApiReply reply;
    reply.status = status;
    // A value that is neither array nor object is sent as {}.
    reply.body = value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                 : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    return reply;
}

ApiReply ApiReply::error(const ApiError &error, Lang lang)
{
    ApiReply reply = json(error.envelope(lang), error.status);
    // A numeric retryAfterSeconds is repeated as a header, cut to whole seconds: 12.7 gives 12.
    const QJsonValue retry = error.details.value(QStringLiteral("retryAfterSeconds"));
    if (retry.isDouble())
        reply.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray::number(qint64(retry.toDouble()))));
    return reply;
}

ApiReply ApiReply::empty(int status)
{
    ApiReply reply;
    reply.status = status;
    reply.contentType.clear();
    return reply;
}

} // namespace devserver
