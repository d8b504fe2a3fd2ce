#pragma once

#include <QJsonObject>
#include <QString>

// What the server gives for setting up an authenticator app: the address the QR code carries, the
// same secret as a key to type in, and the name of the entry the app will show.
struct KelmarTotpSetup
{
    QString otpauthUri;
    QString key;
    QString account;

    // The key as the clipboard takes it: all blanks removed.
    QString keyToCopy() const;

    // Reads the reply of "/auth/login/second-factor/setup"; throws FormatError when "otpauthUri",
    // "key" or "account" is missing or not text.
    static KelmarTotpSetup fromJson(const QJsonObject &object);
};
