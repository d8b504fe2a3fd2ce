#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The address an image element shows the logo's bytes from (a data address with the image's own
// type), or none when the bytes are absent or no image can be read from them.
std::optional<QUrl> networkLogoSource(const QByteArray &bytes);

// A network's logo and mark without their drawing: the logo's image when its bytes decode, else
// the name (the logo) or the initial on the brand square (the mark).
class KelmarNetworkLogo : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QByteArray bytes READ bytes WRITE setBytes NOTIFY changed)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    // True when the bytes decode; the image then stands for the name.
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY changed)
    Q_PROPERTY(QUrl source READ source NOTIFY changed)
    // The mark's letter when there is no image.
    Q_PROPERTY(QString initial READ initial NOTIFY changed)

public:
    explicit KelmarNetworkLogo(QObject *parent = nullptr);

    QByteArray bytes() const { return m_bytes; }
    void setBytes(const QByteArray &bytes);
    QString name() const { return m_name; }
    void setName(const QString &name);
    bool hasImage() const { return m_source.has_value(); }
    QUrl source() const { return m_source.value_or(QUrl()); }
    QString initial() const;

signals:
    void changed();

private:
    QByteArray m_bytes;
    QString m_name;
    std::optional<QUrl> m_source;
};
