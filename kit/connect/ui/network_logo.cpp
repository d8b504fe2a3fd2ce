/*
 * Turns logo bytes into a data address that an image element can load, and keeps the result until
 * the bytes change, so reading the source does not decode again.
 */
#include "kit/connect/ui/network_logo.h"

#include "kit/connect/network_initial.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

std::optional<QUrl> networkLogoSource(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Asked before read() moves the buffer on, because detection looks at the data from the
    // current position.
    const QByteArray format = reader.format();
    const QImage image = reader.read();
    if (image.isNull() || format.isEmpty())
        return std::nullopt;
    // "png" gives "image/png", but SVG's registered type is "image/svg+xml", so the plain prefix
    // would not do.
    const QByteArray mime = format == "svg" ? QByteArrayLiteral("image/svg+xml") : "image/" + format;
    return QUrl(QString::fromLatin1("data:" + mime + ";base64," + bytes.toBase64()));
}

KelmarNetworkLogo::KelmarNetworkLogo(QObject *parent)
    : QObject(parent)
{
}

void KelmarNetworkLogo::setBytes(const QByteArray &bytes)
{
    if (bytes == m_bytes)
        return;
    m_bytes = bytes;
    m_source = networkLogoSource(bytes);
    emit changed();
}

void KelmarNetworkLogo::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit changed();
}

QString KelmarNetworkLogo::initial() const
{
    return kelmarNetworkInitial(m_name);
}
