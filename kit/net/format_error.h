#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// Text that does not have the form it must have: a reply body that is not JSON, or a typed server
// address that cannot be used (ServerAddressError).
class FormatError : public std::exception
{
public:
    explicit FormatError(QString message);

    QString message() const { return m_message; }
    // "FormatError: " followed by the message.
    virtual QString toString() const;
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};
