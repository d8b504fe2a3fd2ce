#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

#include "kit/i18n/kelmar_language.h"

// The device's language as the entry screens see it: made by the program, never in QML.
struct KelmarLanguageForeign
{
    Q_GADGET
    QML_FOREIGN(KelmarLanguage)
    QML_NAMED_ELEMENT(KelmarLanguage)
    QML_UNCREATABLE("the device's language is made by the program")
};

// The language switch of the entry frame without its drawing: its two segments, which one is
// selected (the language's current code), and the choice, which goes to the language.
class KelmarLanguageChoice : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(KelmarLanguage *language READ language WRITE setLanguage NOTIFY changed)
    Q_PROPERTY(QVariantList segments READ segments CONSTANT)
    Q_PROPERTY(QString selected READ selected NOTIFY changed)
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY changed)

public:
    explicit KelmarLanguageChoice(QObject *parent = nullptr);

    KelmarLanguage *language() const { return m_language; }
    void setLanguage(KelmarLanguage *language);
    // {value, label, key} of each of the device's languages (KelmarLanguage::names), in its order.
    static QVariantList segments();
    // The code of the segment shown selected: the language's code; "ru" without a language.
    QString selected() const;
    // The shared text "language" in the current language.
    QString accessibleName() const;

    // Chooses a segment's language; other codes and a missing language do nothing.
    Q_INVOKABLE void choose(const QString &code);

signals:
    void changed();

private:
    QPointer<KelmarLanguage> m_language;
};
