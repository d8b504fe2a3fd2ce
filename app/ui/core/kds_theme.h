#pragma once

#include "app/ui/core/kds_colors.h"

#include <QColor>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The kitchen colours as the views read them, by name or by role number (`colors[role]`, the
// numbers the models give). One per engine; the program switches it with the light/dark mode.
class KdsTheme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(QVariantList colors READ colors NOTIFY changed)
    // The role number that stands for no colour (no border, no background).
    Q_PROPERTY(int none READ none CONSTANT)
    // A picture of the window as it looked before the last change of mode, which the view fades out.
    Q_PROPERTY(QString fadeSource READ fadeSource NOTIFY fadeStarted)
    Q_PROPERTY(QColor page READ page NOTIFY changed)
    Q_PROPERTY(QColor card READ card NOTIFY changed)
    Q_PROPERTY(QColor cardBorder READ cardBorder NOTIFY changed)
    Q_PROPERTY(QColor divider READ divider NOTIFY changed)
    Q_PROPERTY(QColor well READ well NOTIFY changed)
    Q_PROPERTY(QColor ink READ ink NOTIFY changed)
    Q_PROPERTY(QColor inkMuted READ inkMuted NOTIFY changed)
    Q_PROPERTY(QColor attentionInk READ attentionInk NOTIFY changed)
    Q_PROPERTY(QColor warnTint READ warnTint NOTIFY changed)
    Q_PROPERTY(QColor warnInk READ warnInk NOTIFY changed)
    Q_PROPERTY(QColor dangerTint READ dangerTint NOTIFY changed)
    Q_PROPERTY(QColor dangerInk READ dangerInk NOTIFY changed)
    Q_PROPERTY(QColor readyRow READ readyRow NOTIFY changed)
    Q_PROPERTY(QColor doneInk READ doneInk NOTIFY changed)
    Q_PROPERTY(QColor excludeInk READ excludeInk NOTIFY changed)
    Q_PROPERTY(QColor commentTint READ commentTint NOTIFY changed)
    Q_PROPERTY(QColor shadow READ shadow NOTIFY changed)
    Q_PROPERTY(QColor onlineDot READ onlineDot NOTIFY changed)
    Q_PROPERTY(QColor offlineDot READ offlineDot NOTIFY changed)

public:
    // Not default-constructible, so QML asks create() for the engine's instance.
    explicit KdsTheme(QObject *parent);

    static KdsTheme *create(QQmlEngine *engine, QJSEngine *);
    static void install(QQmlEngine &engine, KdsTheme *theme);

    void setDark(bool dark);
    bool dark() const { return m_colors.dark(); }
    const KdsColors &palette() const { return m_colors; }
    QVariantList colors() const { return m_list; }
    int none() const { return int(KdsColor::none); }
    QColor color(KdsColor role) const { return m_colors[role]; }
    QString fadeSource() const { return m_fadeSource; }
    // The window's picture before the change is at `source`; the view fades it out.
    void startFade(const QString &source);

    QColor page() const { return color(KdsColor::page); }
    QColor card() const { return color(KdsColor::card); }
    QColor cardBorder() const { return color(KdsColor::cardBorder); }
    QColor divider() const { return color(KdsColor::divider); }
    QColor well() const { return color(KdsColor::well); }
    QColor ink() const { return color(KdsColor::ink); }
    QColor inkMuted() const { return color(KdsColor::inkMuted); }
    QColor attentionInk() const { return color(KdsColor::attentionInk); }
    QColor warnTint() const { return color(KdsColor::warnTint); }
    QColor warnInk() const { return color(KdsColor::warnInk); }
    QColor dangerTint() const { return color(KdsColor::dangerTint); }
    QColor dangerInk() const { return color(KdsColor::dangerInk); }
    QColor readyRow() const { return color(KdsColor::readyRow); }
    QColor doneInk() const { return color(KdsColor::doneInk); }
    QColor excludeInk() const { return color(KdsColor::excludeInk); }
    QColor commentTint() const { return color(KdsColor::commentTint); }
    QColor shadow() const { return color(KdsColor::shadow); }
    QColor onlineDot() const { return color(KdsColor::onlineDot); }
    QColor offlineDot() const { return color(KdsColor::offlineDot); }

signals:
    void changed();
    void fadeStarted();

private:
    void rebuild(bool dark);

    KdsColors m_colors;
    QVariantList m_list;
    QString m_fadeSource;
};
