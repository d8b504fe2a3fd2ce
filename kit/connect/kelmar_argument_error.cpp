/*
 * Joins both parts into what(), as in "url: reason", and keeps each separately.
 */
#include "kit/connect/kelmar_argument_error.h"

KelmarArgumentError::KelmarArgumentError(const QString &parameter, const QString &message)
    : std::invalid_argument((parameter + QStringLiteral(": ") + message).toStdString()),
      m_parameter(parameter), m_message(message)
{
}
