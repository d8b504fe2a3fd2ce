#pragma once

#include <QString>

#include <stdexcept>

// A caller handed an operation a value it cannot take; names the parameter and says why.
class KelmarArgumentError : public std::invalid_argument
{
public:
    KelmarArgumentError(const QString &parameter, const QString &message);

    QString parameter() const { return m_parameter; }
    QString message() const { return m_message; }

private:
    QString m_parameter;
    QString m_message;
};
