#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "app/ui/core/kds_screen.h"
#include "app/ui/core/screen_follower.h"

class KdsController;

// The screen menu: the cooks on the line (the staff bar), the finished tasks to remake, the
// pre-orders to start, the stop-list entry, the device's entries with their actions, the about
// sheet's rows, and what each of its confirmations says. Lives while the menu is open.
class ScreenMenuModel : public ScreenFollower
{
    Q_OBJECT
    QML_ELEMENT

    // The staff bar.
    Q_PROPERTY(bool staffStale READ staffStale NOTIFY changed)
    Q_PROPERTY(QString staffStaleText READ staffStaleText NOTIFY changed)
    Q_PROPERTY(QString nobodyText READ nobodyText NOTIFY changed)
    Q_PROPERTY(QString staffLabel READ staffLabel NOTIFY changed)
    Q_PROPERTY(QVariantList staff READ staff NOTIFY changed)
    Q_PROPERTY(QString leaveText READ leaveText NOTIFY changed)
    // The menu.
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
    explicit ScreenMenuModel(QObject *parent = nullptr);
    ~ScreenMenuModel() override;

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
    // The device is a station or the assembly point, the screens with a stop list.
    static bool stopListShown(const KdsController &controller);
    QString stopListText() const;

    // What a confirmation says: {key, title, text, action, danger}. Kinds: "unpair",
    // "leaveNetwork", "startNow" (id: task id), "leave" (id: the cook's user id).
    Q_INVOKABLE QVariantMap confirmation(const QString &kind, const QString &id = {}) const;

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void unpair();
    // Leaves the network; `leftNetwork` follows a success, a failure is shown.
    Q_INVOKABLE void leaveNetwork();
    Q_INVOKABLE void startNow(const QString &taskId);
    Q_INVOKABLE void signOut(const QString &userId);

signals:
    void changed();
    void leftNetwork();

protected:
    void follow() override { emit changed(); }
};
