/*
 * Keeps the message as text and as UTF-8 bytes for what().
 */
#include "kit/net/format_error.h"

FormatError::FormatError(QString message)
    : m_message(std::move(message)), m_what(m_message.toUtf8())
{
}

QString FormatError::toString() const
{
    return QStringLiteral("FormatError: ") + m_message;
}
