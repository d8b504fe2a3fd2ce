#pragma once

// For tests only: the few internal steps of the screen controller that tests drive or inspect
// directly. The program never uses it.

#include "app/state/pending.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

class KdsController;
class KelmarPhoneSignIn;
class QTimer;

class KdsControllerTestSeam
{
public:
    // Stops the poll, the reconnect and the live channel, as forgetting the device does.
    static void stopLoops(KdsController &controller);
    // The phone sign-in engine (tests shorten its time limit).
    static KelmarPhoneSignIn &phone(KdsController &controller);
    // Forgets the binding without a message: as an administrator's unbinding does when revoked.
    static QCoro::Task<void> forget(KdsController &controller, bool revoked);
    // Loads the device record again, then refreshes and restarts the loops.
    static QCoro::Task<void> loadDevice(KdsController &controller);

    // The timers and the live channel.
    static const QTimer &pollTimer(const KdsController &controller);
    static const QTimer &reconnectTimer(const KdsController &controller);
    static bool socketOpen(const KdsController &controller);
    // The last 20 dish taps, newest last (the undo list).
    static const QList<DishTap> &taps(const KdsController &controller);
    // The cancelled tasks dismissed so far.
    static const QSet<QString> &cancelSeen(const KdsController &controller);
};
