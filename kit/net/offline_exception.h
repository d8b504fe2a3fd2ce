#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// No server could be reached: a time-out, a connection failure, or a gateway that answered for a
// server that is down ("HTTP 502"). Callers queue or retry; the screens say there is no connection.
class OfflineException : public std::exception
{
public:
    explicit OfflineException(QString cause);

    // The underlying failure, or "HTTP " followed by the gateway's status code.
    QString cause() const { return m_cause; }
    // "OfflineException(" cause ")".
    QString toString() const;
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_cause;
    QByteArray m_what;
};
