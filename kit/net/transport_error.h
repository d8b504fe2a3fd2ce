#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QString>

#include <exception>

// A failure of the HTTP transport that does not mean "no server": a refused certificate, a redirect
// loop, a malformed address, or a request that was cancelled on purpose (cancelled() is true, for
// example when the client was torn down). Time-outs and connection failures are OfflineException.
class TransportError : public std::exception
{
public:
    TransportError(QNetworkReply::NetworkError error, QString text);

    QNetworkReply::NetworkError error() const { return m_error; }
    QString text() const { return m_text; }
    // True for a request aborted by its owner rather than by a time-out.
    bool cancelled() const { return m_error == QNetworkReply::OperationCanceledError; }
    // "TransportError(" error number ": " text ")".
    QString toString() const;
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QNetworkReply::NetworkError m_error;
    QString m_text;
    QByteArray m_what;
};
