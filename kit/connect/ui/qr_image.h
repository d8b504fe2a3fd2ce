#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The QR code of a text as a black-on-white image, `scale` pixels per module, with the quiet zone
// around it; a null image when the text has no code.
QImage kelmarQrImage(const QString &text, int scale);

// Paints the QR code of `text` (the authenticator set-up's otpauth address), square, as large as
// the item allows in whole pixels per module, so that every module stays sharp.
class KelmarQrItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(KelmarQrImage)

    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
    explicit KelmarQrItem(QQuickItem *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    void paint(QPainter *painter) override;

signals:
    void textChanged();

private:
    QString m_text;
};
