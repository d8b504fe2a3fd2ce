#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

#include "kit/i18n/kelmar_strings.h"

// The shared text table, by name for the entry pages (`required property KelmarStrings texts`).
struct KelmarStringsForeign
{
    Q_GADGET
    QML_FOREIGN(KelmarStrings)
    QML_NAMED_ELEMENT(KelmarStrings)
    QML_UNCREATABLE("one table per language")
};

// What the entry pages read of the program that shows them: the shared text table of the current
// language, the joined network and the program's status line. The program's bind screen provides
// it.
class KelmarEntryModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the program's bind screen")
    Q_PROPERTY(KelmarStrings *texts READ textTable NOTIFY changed)
    Q_PROPERTY(bool hasNetwork READ hasNetwork NOTIFY changed)
    Q_PROPERTY(QString networkLine READ networkLine NOTIFY changed)
    Q_PROPERTY(QString networkInitial READ networkInitial NOTIFY changed)
    Q_PROPERTY(QString networkName READ networkName NOTIFY changed)
    Q_PROPERTY(QByteArray networkLogo READ networkLogo NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    Q_PROPERTY(QByteArray themeLogo READ themeLogo NOTIFY changed)

public:
    using QObject::QObject;

    // The shared table of the current language; `changed` follows a switch of the language.
    virtual const KelmarStrings &texts() const = 0;
    virtual bool hasNetwork() const = 0;
    // "Сеть «…»" of the joined network; empty without one.
    virtual QString networkLine() const = 0;
    virtual QString networkInitial() const = 0;
    // The joined network's name and logo bytes; empty without a network or a logo.
    virtual QString networkName() const = 0;
    virtual QByteArray networkLogo() const = 0;
    // The program's status line on the first step; empty when none.
    virtual QString notice() const = 0;
    // The network theme's logo, shown on the sign-in while no network is joined; empty when none.
    virtual QByteArray themeLogo() const { return {}; }

signals:
    void changed();

private:
    KelmarStrings *textTable() const { return qmlTable(texts()); }
};
