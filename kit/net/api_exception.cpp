/*
 * Carries a server or business-rule error and turns it into text for the user. userMessage() first
 * checks for a lock-out, then for a field reason, and falls back to the message it was given. The
 * lock-out text is worked out by lockedMessage(), which takes the current time as an argument and
 * leaves the wording to the given string table.
 */
#include "kit/net/api_exception.h"

#include "kit/i18n/kelmar_strings.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <limits>

// m_what is built from the status, code and message, so it must stay declared after them: members
// are initialised in declaration order. Storing the bytes lets what() return a pointer that stays
// valid while the exception lives.
ApiException::ApiException(int status, QString code, QString message, QJsonObject details)
    : m_status(status), m_code(std::move(code)), m_message(std::move(message)),
      m_details(std::move(details)), m_what(toString().toUtf8())
{
}

std::optional<QString> ApiException::rule() const
{
    const QJsonValue rule = m_details.value(QStringLiteral("rule"));
    // A missing key also lands here, since it reads as an undefined value.
    if (!rule.isString())
        return std::nullopt;
    return rule.toString();
}

QString ApiException::toString() const
{
    return QStringLiteral("ApiException(") + QString::number(m_status) + u' ' + m_code
        + QStringLiteral(": ") + m_message + u')';
}

QString ApiException::userMessage(const KelmarStrings &strings) const
{
    // Tested before the code, so the lock-out rule wins whatever code came with it.
    if (rule() == QStringLiteral("ACCOUNT_LOCKED"))
        return lockedMessage(m_details, QDateTime::currentDateTime(), strings);
    if (m_code == u"VALIDATION_FAILED") {
        const QJsonValue fields = m_details.value(QStringLiteral("fields"));
        // Follows details.fields[0].reasons[0].message; a missing, empty or wrongly typed step
        // drops through to the general message.
        if (fields.isArray() && !fields.toArray().isEmpty() && fields.toArray().first().isObject()) {
            const QJsonValue reasons = fields.toArray().first().toObject().value(
                QStringLiteral("reasons"));
            if (reasons.isArray() && !reasons.toArray().isEmpty()
                && reasons.toArray().first().isObject()) {
                const QJsonValue text = reasons.toArray().first().toObject().value(
                    QStringLiteral("message"));
                if (text.isString())
                    return text.toString();
            }
        }
    }
    return m_message;
}

QString lockedMessage(const QJsonObject &details, const QDateTime &now, const KelmarStrings &strings)
{
    std::optional<qint64> seconds;
    const QJsonValue retryAfter = details.value(QStringLiteral("retryAfterSeconds"));
    // A number here takes precedence over "lockedUntil", even when it is zero or negative.
    if (retryAfter.isDouble()) {
        // Truncated toward zero; absurd values are held to a range that still converts exactly.
        const double value = std::trunc(retryAfter.toDouble());
        seconds = qint64(std::clamp(value, -1e15, 1e15));
    } else {
        const QJsonValue until = details.value(QStringLiteral("lockedUntil"));
        if (until.isString()) {
            const QDateTime time = QDateTime::fromString(until.toString(), Qt::ISODateWithMs);
            if (time.isValid())
                seconds = now.secsTo(time);
        }
    }
    if (!seconds)
        return strings.lockedFor(std::nullopt);
    // Rounds up so the user is not sent back too early: 60 seconds give 1 minute, 61 give 2, 125
    // give 3. Zero or a moment already past still gives 1.
    qint64 minutes = 1;
    if (*seconds > 60)
        minutes = (*seconds + 59) / 60;
    // The clamped seconds can still yield more minutes than an int holds, so this must precede the
    // cast.
    minutes = std::min<qint64>(minutes, std::numeric_limits<int>::max());
    return strings.lockedFor(int(minutes));
}
