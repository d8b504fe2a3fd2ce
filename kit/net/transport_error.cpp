/*
 * Formats what() once; m_what is declared last because toString() reads the error and text before
 * it.
 */
#include "kit/net/transport_error.h"

TransportError::TransportError(QNetworkReply::NetworkError error, QString text)
    : m_error(error), m_text(std::move(text)), m_what(toString().toUtf8())
{
}

QString TransportError::toString() const
{
    return QStringLiteral("TransportError(") + QString::number(int(m_error)) + QStringLiteral(": ")
        + m_text + u')';
}
