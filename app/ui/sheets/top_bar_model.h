#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "app/ui/core/kds_screen.h"
class RemakeForm;
#include "app/ui/sheets/stop_list_form.h"
#include "app/ui/sheets/voice_form.h"

// The top bar and the screen menu: the connection badge, the clock, the undo button's state, the
// cooks on the line, and the menu's sections and entries with their actions.
class TopBarModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(KdsScreen *screen READ screen WRITE setScreen NOTIFY screenChanged)
    // The badge.
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString connectionText READ connectionText NOTIFY changed)
    Q_PROPERTY(bool dotOnline READ dotOnline NOTIFY changed)
    Q_PROPERTY(bool online READ online NOTIFY changed)
    Q_PROPERTY(QString clockText READ clockText NOTIFY clockChanged)
    Q_PROPERTY(bool undoEnabled READ undoEnabled NOTIFY undoChanged)
    // The staff bar.
    Q_PROPERTY(bool staffStale READ staffStale NOTIFY changed)
    Q_PROPERTY(QString staffStaleText READ staffStaleText NOTIFY changed)
    Q_PROPERTY(QString nobodyText READ nobodyText NOTIFY changed)
    Q_PROPERTY(QString staffLabel READ staffLabel NOTIFY changed)
    Q_PROPERTY(QVariantList staff READ staff NOTIFY changed)
    Q_PROPERTY(QString leaveText READ leaveText NOTIFY changed)
    // The screen menu.
    Q_PROPERTY(bool hasDevice READ hasDevice NOTIFY changed)
    Q_PROPERTY(QString deviceName READ deviceName NOTIFY changed)
    Q_PROPERTY(QVariantList readyTasks READ readyTasks NOTIFY changed)
    Q_PROPERTY(QVariantList upcomingTasks READ upcomingTasks NOTIFY changed)
    Q_PROPERTY(QVariantList entries READ entries NOTIFY changed)
    // The stop-list entry: station and assembly screens only.
    Q_PROPERTY(bool showStopList READ showStopList NOTIFY changed)
    Q_PROPERTY(QString stopListText READ stopListText NOTIFY changed)
    // The about sheet's facts: [{label, value}], the value absent when the device has none.
    Q_PROPERTY(QVariantList aboutRows READ aboutRows NOTIFY changed)

public:
    explicit TopBarModel(QObject *parent = nullptr);
    ~TopBarModel() override;

    void classBegin() override {}
    void componentComplete() override;

    KdsScreen *screen() const { return m_screen; }
    void setScreen(KdsScreen *screen);

    QString title() const;
    QString connectionText() const;
    bool dotOnline() const { return connectionText().isEmpty(); }
    bool online() const;
    QString clockText() const { return m_clockText; }
    bool undoEnabled() const;
    // Live channel down, a good refresh known, and more than 30 seconds since it.
    bool stale() const;

    bool staffStale() const;
    QString staffStaleText() const;
    QString nobodyText() const;
    QString staffLabel() const;
    QVariantList staff() const;
    QString leaveText() const;

    bool hasDevice() const;
    QString deviceName() const;
    QVariantList readyTasks() const;
    QVariantList upcomingTasks() const;
    // {key, text, icon} of the menu's entries, in order.
    QVariantList entries() const;
    QVariantList aboutRows() const;
    bool showStopList() const;
    QString stopListText() const;

    // What a confirmation says: {key, title, text, action, danger}. Kinds: "unpair",
    // "leaveNetwork", "startNow" (id: task id), "leave" (id: the cook's user id).
    Q_INVOKABLE QVariantMap confirmation(const QString &kind, const QString &id = {}) const;

    Q_INVOKABLE void undo();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void unpair();
    // Leaves the network; `leftNetwork` follows a success, a failure is shown.
    Q_INVOKABLE void leaveNetwork();
    Q_INVOKABLE void startNow(const QString &taskId);
    Q_INVOKABLE void signOut(const QString &userId);
    // The remake sheet of a recently finished task (owned by the caller's engine), or null.
    Q_INVOKABLE RemakeForm *remakeForm(const QString &taskId);
    // The stop-list sheet's form, loading (owned by the caller's engine); null where the screen
    // has no stop list.
    Q_INVOKABLE StopListForm *stopListForm();
    // The voice sheet's form; none without a device.
    Q_INVOKABLE VoiceForm *voiceForm();

signals:
    void screenChanged();
    void changed();
    void clockChanged();
    void undoChanged();
    void leftNetwork();

private:
    void start();
    void follow();
    void updateClock();

    QPointer<KdsScreen> m_screen;
    bool m_complete = false;
    QString m_clockText;
    QTimer m_clock;
    QTimer m_undoTimer;
    QTimer m_staleTimer;
    QMetaObject::Connection m_controllerConnection;
    QMetaObject::Connection m_languageConnection;
};
