/*
 * Reads the server's JSON reply into a complete authenticator set-up or throws, and strips the key
 * for copying.
 */
#include "kit/connect/totp_setup.h"

#include "kit/net/format_error.h"

#include <QJsonValue>

namespace {

QString requiredText(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    // An absent name gives an undefined value, which is not a string either, so both cases throw;
    // an empty text passes.
    if (!value.isString())
        throw FormatError(QStringLiteral("the authenticator set-up has no text \"%1\"").arg(key));
    return value.toString();
}

} // namespace

QString KelmarTotpSetup::keyToCopy() const
{
    QString copy;
    for (const QChar c : key) {
        // "ABCD EFGH" becomes "ABCDEFGH".
        if (!c.isSpace())
            copy.append(c);
    }
    return copy;
}

KelmarTotpSetup KelmarTotpSetup::fromJson(const QJsonObject &object)
{
    return KelmarTotpSetup{requiredText(object, QStringLiteral("otpauthUri")),
                           requiredText(object, QStringLiteral("key")),
                           requiredText(object, QStringLiteral("account"))};
}
