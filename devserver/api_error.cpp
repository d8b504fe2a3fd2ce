/*
 * Makes the server's refusals and turns them into the JSON the client reads. Each factory fixes
 * the status and code of a kind of refusal and gives back an exception to throw. Both language
 * texts travel with it, and envelope() picks one only when the reply is written, so the throwing
 * code need not know the client's language.
 */
#include "devserver/api_error.h"

#include "devserver/texts.h"

#include <QJsonArray>

namespace devserver {

// "kk-KZ;q=0.9, ru" is cut at the comma and the semicolon to "kk-kz" and gives Kazakh. Weights are
// not compared, and an empty header gives Russian.
Lang langOf(const QByteArray &acceptLanguage)
{
    const QByteArray first = acceptLanguage.split(',').value(0).split(';').value(0).trimmed().toLower();
    return first == "kk" || first.startsWith("kk-") ? Lang::kk : Lang::ru;
}

ApiError::ApiError(int status, QString code, Text message, QJsonObject details)
    : status(status), code(std::move(code)), message(std::move(message)), details(std::move(details))
{
    // The parameters hide the members, and code and message are already moved from, hence this->.
    // The text is built now because what() may not throw and returns a pointer into it.
    what_ = QStringLiteral("%1 %2: %3").arg(status).arg(this->code, this->message.ru).toUtf8();
}

ApiError ApiError::validation(const QList<FieldProblem> &problems)
{
    ApiError error(422, QStringLiteral("VALIDATION_FAILED"), texts::validationFailed);
    error.fields = problems;
    return error;
}

ApiError ApiError::rule(int status, const QString &rule, Text message, QJsonObject extra)
{
    // Inserted last, so it replaces a "rule" already in extra.
    extra.insert(QStringLiteral("rule"), rule);
    const QString code = status == 409 || status == 422 ? QStringLiteral("BUSINESS_RULE_VIOLATED")
                       : status == 401                  ? QStringLiteral("UNAUTHORIZED")
                       : status == 403                  ? QStringLiteral("FORBIDDEN")
                       : status == 429                  ? QStringLiteral("TOO_MANY_REQUESTS")
                                                        : QStringLiteral("BUSINESS_RULE_VIOLATED");
    return ApiError(status, code, std::move(message), std::move(extra));
}

ApiError ApiError::notFound()
{
    return ApiError(404, QStringLiteral("NOT_FOUND"), texts::notFound);
}

ApiError ApiError::unauthorized(Text message)
{
    return ApiError(401, QStringLiteral("UNAUTHORIZED"), std::move(message));
}

ApiError ApiError::forbidden(Text message)
{
    return ApiError(403, QStringLiteral("FORBIDDEN"), std::move(message));
}

ApiError ApiError::badBody()
{
    return ApiError(400, QStringLiteral("BAD_REQUEST"), texts::badBody);
}

QJsonObject ApiError::envelope(Lang lang) const
{
    QJsonObject details = this->details;
    if (!fields.isEmpty()) {
        QJsonArray list;
        // QHash has no fixed order, so the order of first appearance is kept apart. Problems on
        // name, kind and name again give two entries: name with two reasons, then kind.
        QStringList order;
        QHash<QString, QJsonArray> reasons;
        for (const FieldProblem &problem : fields) {
            if (!reasons.contains(problem.field))
                order.append(problem.field);
            reasons[problem.field].append(QJsonObject{{QStringLiteral("code"), problem.code},
                                                      {QStringLiteral("message"), problem.message.in(lang)}});
        }
        for (const QString &field : order)
            list.append(QJsonObject{{QStringLiteral("field"), field}, {QStringLiteral("reasons"), reasons.value(field)}});
        details.insert(QStringLiteral("fields"), list);
    }
    QJsonObject error{{QStringLiteral("code"), code}, {QStringLiteral("message"), message.in(lang)}};
    if (!details.isEmpty())
        error.insert(QStringLiteral("details"), details);
    return QJsonObject{{QStringLiteral("error"), error}};
}

const char *ApiError::what() const noexcept
{
    return what_.constData();
}

} // namespace devserver
