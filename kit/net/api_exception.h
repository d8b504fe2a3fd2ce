#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <exception>
#include <optional>

class KelmarStrings;

// The server answered with an error (status 400 or above), or a local business rule refused an
// action (status 422). The code is the machine code, the message the text for people.
class ApiException : public std::exception
{
public:
    ApiException(int status, QString code, QString message, QJsonObject details = {});

    int status() const { return m_status; }
    // "INTERNAL_ERROR" when the server gave none.
    QString code() const { return m_code; }
    QString message() const { return m_message; }
    // The error's details; empty when none.
    QJsonObject details() const { return m_details; }
    // details["rule"] when it is a text ("ACCOUNT_LOCKED", "PASSWORD_CHANGE_REQUIRED", ...).
    std::optional<QString> rule() const;

    // "ApiException(" status " " code ": " message ")".
    QString toString() const;
    const char *what() const noexcept override { return m_what.constData(); }

    // The text to show: the lock-out text for "ACCOUNT_LOCKED", the first field reason of a
    // "VALIDATION_FAILED" error, otherwise the server's message.
    QString userMessage(const KelmarStrings &strings) const;

private:
    int m_status;
    QString m_code;
    QString m_message;
    QJsonObject m_details;
    QByteArray m_what;
};

// The lock-out text for an "ACCOUNT_LOCKED" error: how long to wait comes from
// "retryAfterSeconds", else from "lockedUntil" measured from now; without either, "try later".
QString lockedMessage(const QJsonObject &details, const QDateTime &now, const KelmarStrings &strings);
