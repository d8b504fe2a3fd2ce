#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include "app/ui/core/kds_screen.h"
#include "app/ui/core/screen_follower.h"

// The top bar of a working screen: the connection badge (the screen's title, whether the data is
// fresh, what waits to be sent), the clock and the undo button's state.
class TopBarModel : public ScreenFollower
{
    Q_OBJECT
    QML_ELEMENT

    // The badge.
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString connectionText READ connectionText NOTIFY changed)
    Q_PROPERTY(bool dotOnline READ dotOnline NOTIFY changed)
    Q_PROPERTY(bool online READ online NOTIFY changed)
    Q_PROPERTY(QString clockText READ clockText NOTIFY clockChanged)
    Q_PROPERTY(bool undoEnabled READ undoEnabled NOTIFY undoChanged)

public:
    explicit TopBarModel(QObject *parent = nullptr);
    ~TopBarModel() override;

    QString title() const;
    QString connectionText() const;
    bool dotOnline() const { return connectionText().isEmpty(); }
    bool online() const;
    QString clockText() const { return m_clockText; }
    bool undoEnabled() const;
    // Live channel down, a good refresh known, and more than 30 seconds since it.
    bool stale() const;

    // Undoes the last tap; `undone` follows a success, a failure is shown.
    Q_INVOKABLE void undo();

signals:
    void changed();
    void clockChanged();
    void undoChanged();
    void undone();

protected:
    void follow() override;
    void started() override;

private:
    void updateClock();

    QString m_clockText;
    QTimer m_clock;
    QTimer m_undoTimer;
    QTimer m_staleTimer;
};
