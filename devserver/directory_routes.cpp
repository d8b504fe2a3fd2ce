/*
 * Answers the two directory lookups, network by code and servers by phone number, from the
 * Directory it is given. handle() tries the sign-in path first and the network path second; a
 * wrong method, an unreadable body or an unknown code is thrown as ApiError and turned into a
 * reply in one place. A path that is neither gives no reply, so the caller can try its other
 * routes.
 */
#include "devserver/directory_routes.h"

#include "devserver/directory.h"
#include "devserver/texts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace devserver {

DirectoryRoutes::DirectoryRoutes(Directory &directory) : directory_(directory) {}

std::optional<ApiReply> DirectoryRoutes::handle(const ApiRequest &request)
{
    // The code must be one non-empty path segment: "/directory/networks/ab" captures "ab", while
    // "/directory/networks/ab/x" does not match and ends as nullopt.
    static const QRegularExpression networkPath(QStringLiteral("^/directory/networks/([^/]+)$"));
    const Lang lang = request.lang();
    try {
        if (request.path == QLatin1String("/directory/sign-in")) {
            if (request.method != "POST")
                throw ApiError(405, QStringLiteral("METHOD_NOT_ALLOWED"), texts::methodNotAllowed);
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
            if (error.error != QJsonParseError::NoError || !document.isObject())
                throw ApiError::badBody();
            // A missing key yields an undefined value, which fails isString() below just as a
            // number or null does.
            const QJsonValue phone = document.object().value(QStringLiteral("phone"));
            if (!phone.isString() || phone.toString().trimmed().isEmpty())
                throw ApiError::validation({{QStringLiteral("phone"), QStringLiteral("REQUIRED"), texts::fieldRequired}});
            QJsonArray servers;
            // The number goes on untrimmed, as trimming serves just the emptiness check. When no
            // server is found the reply still carries an empty array.
            for (const QString &url : directory_.serversOf(phone.toString()))
                servers.append(QJsonObject{{QStringLiteral("serverUrl"), url}});
            return ApiReply::json(QJsonObject{{QStringLiteral("servers"), servers}});
        }
        const QRegularExpressionMatch match = networkPath.match(request.path);
        if (match.hasMatch()) {
            if (request.method != "GET")
                throw ApiError(405, QStringLiteral("METHOD_NOT_ALLOWED"), texts::methodNotAllowed);
            const auto network = directory_.network(match.captured(1));
            if (!network)
                throw ApiError::notFound();
            return ApiReply::json(QJsonObject{
                {QStringLiteral("code"), network->code},
                {QStringLiteral("name"), network->name},
                {QStringLiteral("serverUrl"), network->serverUrl},
                {QStringLiteral("logoUrl"), network->logoUrl.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(network->logoUrl)}});
        }
    } catch (const ApiError &error) {
        return ApiReply::error(error, lang);
    }
    return std::nullopt;
}

} // namespace devserver
