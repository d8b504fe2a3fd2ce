#include "kit/connect/network_connect_error.h"

#include "kit/i18n/kelmar_strings.h"

NetworkConnectError::NetworkConnectError(NetworkConnectProblem problem,
                                         std::optional<QString> networkName,
                                         std::optional<QString> message,
                                         std::optional<std::chrono::seconds> retryAfter)
    : m_problem(problem), m_networkName(std::move(networkName)), m_message(std::move(message)),
      m_retryAfter(retryAfter)
{
    // what() hands out a bare pointer and may not throw, so the Russian text is built here and
    // kept as long as the error.
    m_what = messageIn().toStdString();
}

QString NetworkConnectError::messageIn() const
{
    return messageIn(KelmarStrings::instance());
}

QString NetworkConnectError::messageIn(const QString &language) const
{
    return messageIn(kelmarStringsFor(language));
}

QString NetworkConnectError::messageIn(const KelmarStrings &strings) const
{
    switch (m_problem) {
    case NetworkConnectProblem::notFound:
        return strings.networkNotFound();
    case NetworkConnectProblem::tooManyTries:
        return m_message.value_or(strings.tooManyTries());
    case NetworkConnectProblem::directoryUnavailable:
        return strings.directoryUnavailable();
    case NetworkConnectProblem::networkUnavailable:
        return strings.networkUnavailable(m_networkName.value_or(QString()));
    case NetworkConnectProblem::directoryDown:
        return strings.directoryDown();
    case NetworkConnectProblem::badAnswer:
        break;
    }
    return strings.networkCheckFailed();
}
