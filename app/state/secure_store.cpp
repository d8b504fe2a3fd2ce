#include "app/state/secure_store.h"

#ifndef Q_OS_WIN
#include <QCoroSignal>
#include <QDBusConnection>
#include <QTimer>
#include <qt6keychain/keychain.h>

KeychainSecureStore::KeychainSecureStore(QString service)
    : m_service(std::move(service))
{
}

namespace {

constexpr std::chrono::seconds jobLimit{15};

// Runs a keychain job to its end. The job starts from the event loop, after the await below has
// connected to its finished signal, so a job that finishes at once is not missed. Without a session
// bus the Secret Service cannot answer at all, and a job that never finishes counts as a failure.
// The caller owns the job and keeps it until this ends.
QCoro::Task<void> run(QKeychain::Job *job)
{
    if (!QDBusConnection::sessionBus().isConnected())
        throw SecureStoreError("no session bus: the Secret Service cannot be reached");
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    QTimer::singleShot(0, job, [job] { job->start(); });
    const auto finished = co_await qCoro(job, &QKeychain::Job::finished, jobLimit);
    if (!finished)
        throw SecureStoreError("the Secret Service did not answer in time");
}

QString describe(const QKeychain::Job &job)
{
    return QStringLiteral("%1 (code %2)").arg(job.errorString()).arg(int(job.error()));
}

} // namespace

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    const auto job = std::make_unique<QKeychain::ReadPasswordJob>(m_service);
    job->setKey(key);
    co_await run(job.get());
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throw SecureStoreError(describe(*job).toStdString());
    co_return job->textData();
}

QCoro::Task<void> KeychainSecureStore::write(QString key, std::optional<QString> value)
{
    std::unique_ptr<QKeychain::Job> job;
    if (value) {
        auto *w = new QKeychain::WritePasswordJob(m_service);
        w->setKey(key);
        w->setTextData(*value);
        job.reset(w);
    } else {
        auto *d = new QKeychain::DeletePasswordJob(m_service);
        d->setKey(key);
        job.reset(d);
    }
    co_await run(job.get());
    if (job->error() == QKeychain::NoError || (!value && job->error() == QKeychain::EntryNotFound))
        co_return;
    throw SecureStoreError(describe(*job).toStdString());
}

std::unique_ptr<SecureStore> SecureStore::platform()
{
    return std::make_unique<KeychainSecureStore>();
}

#else

std::unique_ptr<SecureStore> SecureStore::platform()
{
    // The host hands the Windows store in (KdsPlatform); nothing in the application names it.
    return nullptr;
}

#endif
