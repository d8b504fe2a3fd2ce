#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// What the entry pages read of the program that shows them: the page texts, the joined network and
// the program's status line. The program's bind screen provides it.
class KelmarEntryModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the program's bind screen")
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
    Q_PROPERTY(bool hasNetwork READ hasNetwork NOTIFY changed)
    Q_PROPERTY(QString networkLine READ networkLine NOTIFY changed)
    Q_PROPERTY(QString networkInitial READ networkInitial NOTIFY changed)
    Q_PROPERTY(QString networkName READ networkName NOTIFY changed)
    Q_PROPERTY(QByteArray networkLogo READ networkLogo NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)

public:
    using QObject::QObject;

    virtual QVariantMap texts() const = 0;
    virtual bool hasNetwork() const = 0;
    // "Сеть «…»" of the joined network; empty without one.
    virtual QString networkLine() const = 0;
    virtual QString networkInitial() const = 0;
    // The joined network's name and logo bytes; empty without a network or a logo.
    virtual QString networkName() const = 0;
    virtual QByteArray networkLogo() const = 0;
    // The program's status line on the first step; empty when none.
    virtual QString notice() const = 0;

signals:
    void changed();
};
