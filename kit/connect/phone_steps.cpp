/*
 * Turns the outcome of a phone sign-in into what its callers read: a failure's text, a success's
 * token, and the server or network of a reached step. The free functions visit the variant with
 * one generic lambda, so both alternatives must keep fields named `serverUrl` and `network`.
 */
#include "kit/connect/phone_steps.h"

#include "kit/i18n/kelmar_strings.h"
#include "kit/net/api_exception.h"

#include <QDateTime>

std::optional<QString> KelmarPhoneSigned::accessToken() const
{
    // A missing key gives an undefined value, so an absent token and one that is not text both end
    // as none.
    const QJsonValue token = body.value(QStringLiteral("accessToken"));
    return token.isString() ? std::optional<QString>(token.toString()) : std::nullopt;
}

QString KelmarPhoneFailed::messageIn(const KelmarStrings &strings) const
{
    switch (problem) {
    case KelmarPhoneProblem::wrong:
        return strings.wrongPhoneOrPassword();
    case KelmarPhoneProblem::notPhone:
        return strings.phoneNeeded();
    case KelmarPhoneProblem::limited:
        // The lock-out text of the server link names the minutes in the screen's language.
        if (lock)
            return lockedMessage(*lock, QDateTime::currentDateTime(), strings);
        // Without lock details the server's own words win over the table's text.
        return message.value_or(strings.tooManyTries());
    case KelmarPhoneProblem::offline:
        return strings.directoryUnavailable();
    case KelmarPhoneProblem::unreachable:
        return strings.directoryDown();
    case KelmarPhoneProblem::other:
        break;
    }
    return message.value_or(strings.serverError());
}

KelmarPhoneStep kelmarStepOf(const KelmarPhoneReached &reached)
{
    return std::visit([](const auto &step) -> KelmarPhoneStep { return step; }, reached);
}

const std::optional<KelmarLoginNetwork> &kelmarNetworkOf(const KelmarPhoneReached &reached)
{
    // The spelled-out return type keeps this a reference into `reached`, valid only while
    // `reached` lives; a deduced type would copy the optional.
    return std::visit(
        [](const auto &step) -> const std::optional<KelmarLoginNetwork> & { return step.network; },
        reached);
}

const QString &kelmarServerOf(const KelmarPhoneReached &reached)
{
    return std::visit([](const auto &step) -> const QString & { return step.serverUrl; }, reached);
}
