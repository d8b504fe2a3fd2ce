#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include "app/ui/core/kds_screen.h"

// The base of a screen's view-model made in QML: it follows its `screen` once the component is
// complete, re-reading on every change the controller notifies (and, where asked, on a change of
// language), and lets go of the screen it followed when given another one.
class ScreenFollower : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(KdsScreen *screen READ screen WRITE setScreen NOTIFY screenChanged)

public:
    // What is followed besides the controller's changes.
    enum class Language { Ignored, Followed };

    explicit ScreenFollower(Language language, QObject *parent = nullptr);
    ~ScreenFollower() override;

    void classBegin() override {}
    void componentComplete() override;

    KdsScreen *screen() const { return m_screen; }
    void setScreen(KdsScreen *screen);
    // The screen is set and the component complete: the model shows its screen's state.
    bool following() const { return m_screen && m_complete; }

signals:
    void screenChanged();

protected:
    // Re-reads the screen's state; called on every change followed.
    virtual void follow() = 0;
    // Called once the model starts following a screen; by default it reads it.
    virtual void started() { follow(); }

private:
    void start();

    const bool m_followsLanguage;
    QPointer<KdsScreen> m_screen;
    bool m_complete = false;
    QMetaObject::Connection m_changes;
    QMetaObject::Connection m_language;
};
