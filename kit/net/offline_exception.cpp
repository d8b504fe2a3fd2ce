/*
 * Formats what() once; m_cause is declared first because toString() reads it.
 */
#include "kit/net/offline_exception.h"

OfflineException::OfflineException(QString cause)
    : m_cause(std::move(cause)), m_what(toString().toUtf8())
{
}

QString OfflineException::toString() const
{
    return QStringLiteral("OfflineException(") + m_cause + u')';
}
