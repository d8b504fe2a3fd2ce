/*
 * Turns the configured version macros into Qt strings and an int; clientName() joins literals at
 * compile time, so KDS_VERSION_NUMBER must be a string literal.
 */
#include "kit/version/version.h"

#include "kds_build_version.h"

namespace kdsVersion {

QString number()
{
    return QStringLiteral(KDS_VERSION_NUMBER);
}

int build()
{
    return KDS_VERSION_BUILD;
}

QString text()
{
    return QStringLiteral(KDS_VERSION_TEXT);
}

QByteArray clientName()
{
    return QByteArrayLiteral("kelmar-kds/" KDS_VERSION_NUMBER);
}

} // namespace kdsVersion
