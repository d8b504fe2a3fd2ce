/*
 * Runs a coroutine body once and lets several callers await its outcome. start() launches run(),
 * which stores a failure, sets the done flag and then signals. wait() and settle() check the flag
 * first, so a caller arriving after the end does not wait for a signal that has passed.
 */
#include "app/state/shared_run.h"

#include "kit/net/api_exception.h"
#include "kit/net/offline_exception.h"

#include <QCoroSignal>
#include <QDebug>

std::shared_ptr<SharedRun> SharedRun::start(std::function<QCoro::Task<void>()> body)
{
    auto self = std::make_shared<SharedRun>();
    run(self, std::move(body));
    return self;
}

// Both arguments are taken by value, so the coroutine frame keeps the run and the body's captures
// alive until the end.
QCoro::Task<void> SharedRun::run(std::shared_ptr<SharedRun> self, std::function<QCoro::Task<void>()> body)
{
    try {
        co_await body();
    } catch (...) {
        self->m_error = std::current_exception();
    }
    self->m_done = true;
    emit self->finished();
}

QCoro::Task<void> SharedRun::wait()
{
    const auto keep = shared_from_this();
    if (!m_done)
        co_await qCoro(this, &SharedRun::finished);
    if (m_error)
        std::rethrow_exception(m_error);
}

QCoro::Task<void> SharedRun::settle()
{
    const auto keep = shared_from_this();
    if (!m_done)
        co_await qCoro(this, &SharedRun::finished);
}

namespace {

QCoro::Task<void> logFailure(QCoro::Task<void> task, const char *what)
{
    try {
        co_await std::move(task);
    } catch (const ApiException &e) {
        qDebug().noquote() << "KDS:" << what << "failed:" << e.toString();
    } catch (const OfflineException &e) {
        qDebug().noquote() << "KDS:" << what << "failed:" << e.toString();
    } catch (const std::exception &e) {
        qDebug().noquote() << "KDS:" << what << "failed:" << e.what();
    } catch (...) {
        qDebug().noquote() << "KDS:" << what << "failed";
    }
}

} // namespace

void detach(QCoro::Task<void> task, const char *what)
{
    // The returned task is dropped; a QCoro coroutine runs on without it.
    logFailure(std::move(task), what);
}
