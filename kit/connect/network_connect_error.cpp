/*
 * Holds a problem with its optional details and words it through networkConnectText() whenever a
 * text is asked for.
 */
#include "kit/connect/network_connect_error.h"

#include "kit/connect/connect_texts.h"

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
    return messageIn(QStringLiteral("ru"));
}

QString NetworkConnectError::messageIn(const QString &language) const
{
    return networkConnectText(m_problem, language, m_networkName, m_message);
}
