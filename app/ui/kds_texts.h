/*
 * Exposes interface texts to QML as read-only string properties, each backed by a const getter of
 * the same name. The object keeps no text in its fields; its one data member is a reference to the
 * language object it was constructed with. A QML binding calls the getter when first evaluated and
 * again after the shared changed signal, so views follow a language switch without being rebuilt.
 * C++ code can call the getters directly or reach the Strings object through strings().
 */
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class KelmarLanguage;
class Strings;

// The fixed labels of the kitchen screens in the current language; every label notifies when the
// language changes. Texts with parameters come from the screens' own models.
class KdsTexts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen")

    Q_PROPERTY(QString appTitle READ appTitle NOTIFY changed)
    Q_PROPERTY(QString noServer READ noServer NOTIFY changed)
    Q_PROPERTY(QString retryingAuto READ retryingAuto NOTIFY changed)
    Q_PROPERTY(QString retry READ retry NOTIFY changed)
    Q_PROPERTY(QString pairAgain READ pairAgain NOTIFY changed)
    Q_PROPERTY(QString queueEmpty READ queueEmpty NOTIFY changed)
    Q_PROPERTY(QString totalNow READ totalNow NOTIFY changed)
    Q_PROPERTY(QString nothingToCook READ nothingToCook NOTIFY changed)
    Q_PROPERTY(QString modeOrders READ modeOrders NOTIFY changed)
    Q_PROPERTY(QString modeDishes READ modeDishes NOTIFY changed)
    Q_PROPERTY(QString undoLast READ undoLast NOTIFY changed)
    Q_PROPERTY(QString cardActions READ cardActions NOTIFY changed)
    Q_PROPERTY(QString orderReady READ orderReady NOTIFY changed)
    Q_PROPERTY(QString waitsForNetwork READ waitsForNetwork NOTIFY changed)
    Q_PROPERTY(QString comesWithOrder READ comesWithOrder NOTIFY changed)
    Q_PROPERTY(QString close READ close NOTIFY changed)
    Q_PROPERTY(QString back READ back NOTIFY changed)
    Q_PROPERTY(QString done READ done NOTIFY changed)
    Q_PROPERTY(QString send READ send NOTIFY changed)
    Q_PROPERTY(QString remake READ remake NOTIFY changed)
    Q_PROPERTY(QString whatHappened READ whatHappened NOTIFY changed)
    Q_PROPERTY(QString adminSeesAtOnce READ adminSeesAtOnce NOTIFY changed)
    Q_PROPERTY(QString screenSettings READ screenSettings NOTIFY changed)
    Q_PROPERTY(QString teamTap READ teamTap NOTIFY changed)
    Q_PROPERTY(QString remakeReady READ remakeReady NOTIFY changed)
    Q_PROPERTY(QString preorders READ preorders NOTIFY changed)
    Q_PROPERTY(QString screenLanguage READ screenLanguage NOTIFY changed)
    Q_PROPERTY(QString screenThemeTitle READ screenThemeTitle NOTIFY changed)
    Q_PROPERTY(QString refresh READ refresh NOTIFY changed)
    Q_PROPERTY(QString unpair READ unpair NOTIFY changed)
    Q_PROPERTY(QString changeNetwork READ changeNetwork NOTIFY changed)
    Q_PROPERTY(QString leaveLine READ leaveLine NOTIFY changed)
    Q_PROPERTY(QString joinLine READ joinLine NOTIFY changed)
    Q_PROPERTY(QString theme READ theme NOTIFY changed)
    Q_PROPERTY(QString themeLight READ themeLight NOTIFY changed)
    Q_PROPERTY(QString themeDark READ themeDark NOTIFY changed)
    Q_PROPERTY(QString themeSystem READ themeSystem NOTIFY changed)
    Q_PROPERTY(QString language READ language NOTIFY changed)
    Q_PROPERTY(QString linkSyncing READ linkSyncing NOTIFY changed)
    Q_PROPERTY(QString linkOnline READ linkOnline NOTIFY changed)
    Q_PROPERTY(QString linkOffline READ linkOffline NOTIFY changed)
    Q_PROPERTY(QString vembaCaption READ vembaCaption NOTIFY changed)
    Q_PROPERTY(QString aboutTitle READ aboutTitle NOTIFY changed)
    Q_PROPERTY(QString deleteAccount READ deleteAccount NOTIFY changed)
    Q_PROPERTY(QString deleteAccountDevice READ deleteAccountDevice NOTIFY changed)

public:
    // The language is taken by reference and has to outlive this object. A parent, when given,
    // deletes this object along with itself.
    explicit KdsTexts(KelmarLanguage &language, QObject *parent = nullptr);

    // For C++ callers: it is neither a property nor invokable, so QML cannot reach it. The caller
    // gets a reference and no ownership.
    const Strings &strings() const;

    // The getters are plain member functions, so QML sees a label only through its Q_PROPERTY
    // line. A new label needs both the getter and the property with NOTIFY changed, or a binding
    // to it would keep the old language's text.
    QString appTitle() const;
    QString noServer() const;
    QString retryingAuto() const;
    QString retry() const;
    QString pairAgain() const;
    QString queueEmpty() const;
    QString totalNow() const;
    QString nothingToCook() const;
    QString modeOrders() const;
    QString modeDishes() const;
    QString undoLast() const;
    QString cardActions() const;
    QString orderReady() const;
    QString waitsForNetwork() const;
    QString comesWithOrder() const;
    QString close() const;
    QString back() const;
    QString done() const;
    QString send() const;
    QString remake() const;
    QString whatHappened() const;
    QString adminSeesAtOnce() const;
    QString screenSettings() const;
    QString teamTap() const;
    QString remakeReady() const;
    QString preorders() const;
    QString screenLanguage() const;
    QString screenThemeTitle() const;
    QString refresh() const;
    QString unpair() const;
    QString changeNetwork() const;
    QString leaveLine() const;
    QString joinLine() const;
    QString theme() const;
    QString themeLight() const;
    QString themeDark() const;
    QString themeSystem() const;
    // Returns a text like its neighbours; the language object itself is m_language, which is not
    // exposed.
    QString language() const;
    QString linkSyncing() const;
    QString linkOnline() const;
    QString linkOffline() const;
    QString vembaCaption() const;
    QString aboutTitle() const;
    QString deleteAccount() const;
    QString deleteAccountDevice() const;

signals:
    // One emission makes the bindings on this object read their getters again. It has to come once
    // the getters return the new texts, because bindings re-read during the emission.
    void changed();

private:
    // Held, not owned. Being a reference, it is bound in the constructor and cannot be pointed at
    // another language object later.
    KelmarLanguage &m_language;
};
