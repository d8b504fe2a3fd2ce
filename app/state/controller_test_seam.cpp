/*
 * Lets tests reach inside the screen controller by forwarding each call to its refresh loop, tap
 * queue or binding through m_parts. It keeps no state of its own and hands out references instead
 * of copies, so the controller must outlive whatever a test holds on to.
 */
#include "app/state/controller_test_seam.h"

#include "app/state/controller_parts.h"
#include "app/state/kds_controller.h"

void KdsControllerTestSeam::stopLoops(KdsController &controller)
{
    controller.m_parts->loop.stop();
}

KelmarPhoneSignIn &KdsControllerTestSeam::phone(KdsController &controller)
{
    return controller.m_parts->binding._phone();
}

QCoro::Task<void> KdsControllerTestSeam::forget(KdsController &controller, bool revoked)
{
    // The binding's own task is returned without being awaited here, so the caller awaits it and
    // receives its failure directly; loadDevice works the same way.
    return controller.m_parts->binding.forget(std::nullopt, revoked);
}

QCoro::Task<void> KdsControllerTestSeam::loadDevice(KdsController &controller)
{
    return controller.m_parts->loop.loadDevice();
}

const QTimer &KdsControllerTestSeam::pollTimer(const KdsController &controller)
{
    return controller.m_parts->loop.pollTimer();
}

const QTimer &KdsControllerTestSeam::reconnectTimer(const KdsController &controller)
{
    return controller.m_parts->loop.reconnectTimer();
}

bool KdsControllerTestSeam::socketOpen(const KdsController &controller)
{
    return controller.m_parts->loop.socketOpen();
}

const QList<DishTap> &KdsControllerTestSeam::taps(const KdsController &controller)
{
    return controller.m_parts->taps.taps();
}

const QSet<QString> &KdsControllerTestSeam::cancelSeen(const KdsController &controller)
{
    return controller.m_parts->taps.cancelSeen();
}
