#include "kit/update/kelmar_update.h"

#include "kit/update/app_version.h"

#include "kit/net/offline_exception.h"
#include "kit/net/transport_error.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <limits>


namespace {

// The minimum version in a "/version" reply: minAppVersions.kds when it is a version text.
std::optional<QString> minVersionOf(const QJsonValue &reply)
{
    if (!reply.isObject())
        return std::nullopt;
    const QJsonValue versions = reply.toObject().value(QLatin1String("minAppVersions"));
    if (!versions.isObject())
        return std::nullopt;
    const QJsonValue kds = versions.toObject().value(QLatin1String("kds"));
    if (!kds.isString() || !isAppVersionText(kds.toString()))
        return std::nullopt;
    return kds.toString();
}

// Where a server tells its environment: the same scheme, host and port as its base address, with
// the well-known path and no query. None unless the address is http(s) with a host.
std::optional<QUrl> environmentUrl(const QString &address)
{
    const QUrl base(address, QUrl::StrictMode);
    if (!base.isValid() || base.host().isEmpty())
        return std::nullopt;
    if (base.scheme() != QLatin1String("http") && base.scheme() != QLatin1String("https"))
        return std::nullopt;
    // Built from empty rather than edited, so a path, query or user name in the base address is
    // not carried over. A port of -1, meaning none was given, passes through setPort() unchanged.
    QUrl url;
    url.setScheme(base.scheme());
    url.setHost(base.host());
    url.setPort(base.port());
    url.setPath(QStringLiteral("/.well-known/kelmar-environment"));
    return url;
}

// The environment word of a reply: the trimmed body of a 200 answer when it is a lower-case word.
std::optional<QString> environmentWord(const PinnedResponse &response)
{
    // One to 32 characters, starting with a letter; an error page or other longer text does not
    // pass for a word.
    static const QRegularExpression word(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-z][a-z0-9_-]{0,31}")));
    if (response.status != 200)
        return std::nullopt;
    const QString text = QString::fromUtf8(response.body).trimmed();
    if (!word.match(text).hasMatch())
        return std::nullopt;
    return text;
}

// The manifest is a few releases; a longer answer is not one.
constexpr qint64 kManifestLimit = 1024 * 1024;

// The longest installer body accepted for a release of this size: twice the size and a megabyte,
// so a manifest slightly off still works and an endless or swapped body is cut off early.
qint64 bodyLimitFor(qint64 size)
{
    constexpr qint64 slack = 1024 * 1024;
    // Tested before multiplying, as 2 * size + slack could overflow. A size of 50000000 gives
    // 100000000 + 1048576 = 101048576.
    if (size > (std::numeric_limits<qint64>::max() - slack) / 2)
        return std::numeric_limits<qint64>::max();
    return 2 * size + slack;
}

bool isHttpAddress(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

QString describe(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

} // namespace

const QString KelmarUpdate::appKey = QStringLiteral("kds");
const QString KelmarUpdate::manifestUrlKey = QStringLiteral("kelmar.updateManifestUrl");

QString KelmarUpdate::defaultManifestUrl()
{
    return QStringLiteral("https://updates.vemba.kz/manifest.json");
}

std::unique_ptr<KelmarUpdate> KelmarUpdate::released(KelmarUpdateServices services, KelmarAppInfo info)
{
    return std::make_unique<KelmarUpdate>(std::move(info), std::move(services));
}

KelmarUpdate::KelmarUpdate(KelmarAppInfo info, KelmarUpdateServices services, KelmarUpdateTimings timings,
                           QObject *parent)
    : QObject(parent), m_info(std::move(info)), m_services(std::move(services)), m_timings(timings)
{
    if (!m_services.installer)
        m_services.installer = std::make_shared<const WindowsUpdateInstaller>();
    if (!m_services.download)
        m_services.download = [](StreamRequest request) { return streamDownload(std::move(request)); };
    m_checkTimer.setSingleShot(true);
    connect(&m_checkTimer, &QTimer::timeout, this, [this] { check(); });
    m_launchTimer.setSingleShot(true);
    connect(&m_launchTimer, &QTimer::timeout, this, &KelmarUpdate::launchDidNotHappen);
}

KelmarUpdate::~KelmarUpdate() = default;

bool KelmarUpdate::enabled() const
{
    // Off stops prepare() and download() only; check() goes on asking for the minimum version and
    // the environment.
    return m_info.source != KelmarInstallSource::server && m_info.build >= 1;
}

bool KelmarUpdate::testServer() const
{
    return m_environment && *m_environment != QLatin1String("production");
}

bool KelmarUpdate::blocked() const
{
    // A minimum of 0.2 blocks version 0.1.0 but not 0.2.0, which compares as equal. With no
    // minimum or no version text nothing is blocked.
    return m_minVersion && !m_info.version.isEmpty() && compareAppVersions(m_info.version, *m_minVersion) < 0;
}

std::optional<std::chrono::milliseconds> KelmarUpdate::nextCheckPeriod() const
{
    if (!m_checkTimer.isActive())
        return std::nullopt;
    return m_checkTimer.intervalAsDuration();
}

QString KelmarUpdate::releaseVersion() const
{
    if (m_kept)
        return m_kept->version.version();
    if (m_available)
        return m_available->version();
    return {};
}

double KelmarUpdate::progress() const
{
    if (m_state != Downloading || m_downloadTotal <= 0)
        return 0.0;
    // The clamp matters because bodyLimitFor() lets a body grow past the stated size.
    return std::clamp(double(m_downloaded) / double(m_downloadTotal), 0.0, 1.0);
}

QString KelmarUpdate::manifestUrl() const
{
    std::optional<QString> stored;
    try {
        // Read afresh at each call, so a changed setting counts from the next manifest request. A
        // failing store or a text that is no http(s) address falls back to the default.
        if (m_services.read)
            stored = m_services.read(manifestUrlKey);
    } catch (...) {
        stored.reset();
    }
    if (stored && isHttpAddress(stored->trimmed()))
        return stored->trimmed();
    return defaultManifestUrl();
}

void KelmarUpdate::setManifestUrl(const std::optional<QString> &url)
{
    if (m_services.write)
        m_services.write(manifestUrlKey, url);
}

void KelmarUpdate::setState(State state)
{
    m_state = state;
    Q_EMIT changed();
}

void KelmarUpdate::setProgress(qint64 received, qint64 total)
{
    // A notice for every thousandth of the whole, not for every piece of the body.
    const auto step = [](qint64 part, qint64 whole) { return whole > 0 ? part * 1000 / whole : -1; };
    // Compared with the old values, so it must come before the assignments. With a total of
    // 50000000 a step is 50000 bytes: going from 49999 to 50000 notifies, from 50000 to 99999 does
    // not. Start and end are told regardless.
    const bool visible = total != m_downloadTotal || step(received, total) != step(m_downloaded, total)
        || received == 0 || received == total;
    m_downloaded = received;
    m_downloadTotal = total;
    if (visible)
        Q_EMIT progressChanged();
}

void KelmarUpdate::prepare()
{
    if (!enabled() || !installer().runsHere())
        return;
    const WindowsUpdateInstaller &files = installer();
    try {
        const std::optional<KeptUpdate> kept = files.kept(appKey);
        if (!kept)
            return;
        const bool newer = kept->version.isNewerThan(m_info.version, m_info.build);
        const std::optional<QString> digest = newer ? WindowsUpdateInstaller::digestOf(kept->path) : std::nullopt;
        if (!newer || digest != kept->version.sha256()) {
            qDebug().noquote() << "KDS: the kept update" << kept->version.version() << "is"
                               << (newer ? "damaged" : "not newer") << "and goes";
            files.forget(appKey);
            return;
        }
        m_kept = kept;
        if (kept->tried) {
            m_state = Ready;
        } else {
            m_launching = true;
            m_state = Installing;
        }
        Q_EMIT changed();
    } catch (const std::exception &error) {
        qDebug().noquote() << "KDS: the kept update could not be read:" << describe(error);
    }
}

void KelmarUpdate::start()
{
    if (m_started)
        return;
    m_started = true;
    if (m_launching && m_kept) {
        try {
            // Marked before the launch, since run() leads to this program closing and a later mark
            // might not be written.
            installer().tried(appKey);
            m_kept->tried = true;
            installer().run(m_kept->path, m_kept->version.fileName(), m_kept->version.sha256());
            // The installer closes the program; if it has not within the wait, carry on.
            m_launchTimer.start(m_timings.launchWait);
            // While the launch is pending start() begins neither checks nor listening;
            // launchDidNotHappen() makes up for both.
            return;
        } catch (const std::exception &error) {
            qDebug().noquote() << "KDS: the kept update could not be started:" << describe(error);
            launchDidNotHappen();
            return;
        }
    }
    listenForForeground();
    check();
}

void KelmarUpdate::listenForForeground()
{
    if (m_listening)
        return;
    // Set even without a GUI application. It prevents a second connection, which would double the
    // checks, and tells launchDidNotHappen() whether start() got this far.
    m_listening = true;
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::applicationStateChanged, this,
                &KelmarUpdate::onApplicationState);
}

void KelmarUpdate::launchDidNotHappen()
{
    m_launchTimer.stop();
    m_launching = false;
    setState(Ready);
    // Not listening means start() returned early to wait for the installer, so the rest of its
    // work is done here.
    if (!m_listening) {
        listenForForeground();
        check();
    }
}

void KelmarUpdate::onApplicationState(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive)
        check();
}

void KelmarUpdate::serverChanged()
{
    if (!m_started || m_running > 0)
        return;
    std::optional<QString> address;
    try {
        if (m_services.serverAddress)
            address = m_services.serverAddress();
    } catch (...) {
        address.reset();
    }
    // m_askedAddress is the address askEnvironment() last recorded, so a notice without a real
    // change of server asks nothing.
    if (address && address != m_askedAddress)
        check();
}

QCoro::Task<> KelmarUpdate::check()
{
    // This object may go while a check waits; every step after a wait looks first.
    const QPointer<KelmarUpdate> self(this);
    m_checkTimer.stop();
    // A count, not a flag, because the timer, the foreground and checkAgain() can start checks
    // that overlap.
    ++m_running;
    const bool answered = co_await askServer();
    if (!self)
        co_return;
    co_await askEnvironment();
    if (!self)
        co_return;
    co_await download(false);
    if (!self)
        co_return;
    --m_running;
    // The period depends on the server's answer alone, not on how the download went. With
    // overlapping checks each one restarts the timer, so the last to finish sets the time.
    if (m_started)
        m_checkTimer.start(answered ? m_timings.answeredPeriod : m_timings.silentPeriod);
}

void KelmarUpdate::checkAgain()
{
    checkAgainTask();
}

void KelmarUpdate::install()
{
    installTask();
}

void KelmarUpdate::later()
{
    m_dismissed = true;
    Q_EMIT changed();
}

void KelmarUpdate::again()
{
    // Leaves Failed for the best state still true: an installer on disk gives Ready, a known
    // release Available, otherwise None.
    setState(m_kept ? Ready : m_available ? Available : None);
}

QCoro::Task<> KelmarUpdate::installTask()
{
    if (m_state == Downloading || m_state == Installing)
        co_return;
    const QPointer<KelmarUpdate> self(this);
    if (!m_kept) {
        co_await download(true);
        if (!self || !m_kept)
            co_return;
        // The first test is not enough: the state turns to Downloading only after the manifest has
        // arrived, so two calls can both pass it and wait in download().
        if (m_state == Downloading || m_state == Installing)
            co_return;
    }
    setState(Installing);
    try {
        installer().run(m_kept->path, m_kept->version.fileName(), m_kept->version.sha256());
        // The installer closes the program and starts the new one; the state stays installing.
    } catch (const DamagedUpdateError &error) {
        // This handler stands before the general one, which would also match. The damaged file is
        // dropped so that the next install() downloads afresh; after other errors the file stays
        // for another try.
        qDebug().noquote() << "KDS: the kept update is damaged and goes:" << describe(error);
        m_kept.reset();
        installer().forget(appKey);
        setState(Failed);
    } catch (const std::exception &error) {
        qDebug().noquote() << "KDS: the update could not be started:" << describe(error);
        setState(Failed);
    }
}

QCoro::Task<> KelmarUpdate::download(bool asked)
{
    // An installer this system cannot run is never fetched nor offered.
    if (!enabled() || !installer().runsHere())
        co_return;
    if (m_state == Downloading || m_state == Installing)
        co_return;
    const QPointer<KelmarUpdate> self(this);
    const State before = m_state;
    // Copies in this frame: the functions must outlive the waits even when this object goes.
    const auto send = m_services.send;
    const auto fetch = m_services.download;
    const std::shared_ptr<const WindowsUpdateInstaller> files = m_services.installer;
    std::unique_ptr<KeptUpdateWriter> writer;
    try {
        std::optional<AppVersion> release;
        if (send) {
            PinnedRequest request;
            request.method = "GET";
            request.url = QUrl(manifestUrl());
            request.timeout = m_timings.requestLimit;
            request.maxBodyBytes = kManifestLimit;
            const PinnedResponse manifest = co_await send(std::move(request));
            if (!self)
                co_return;
            if (manifest.status == 200)
                release = AppVersion::latestOf(manifest.body, appKey);
        }

        if (release && release->isNewerThan(m_info.version, m_info.build)) {
            if (m_available != release) {
                m_available = release;
                Q_EMIT changed();
            }
            // Already here.
            if (m_kept && m_kept->version.sha256() == release->sha256())
                co_return;
            // A download started meanwhile (another check) goes on by itself.
            if (m_state == Downloading || m_state == Installing)
                co_return;

            writer = files->begin(appKey, *release);
            setProgress(0, release->size());
            setState(Downloading);
            KeptUpdateWriter *sink = writer.get();
            StreamRequest request;
            request.url = release->url();
            request.timeout = m_timings.downloadLimit;
            request.maxBodyBytes = bodyLimitFor(release->size());
            request.sink = [sink](QByteArrayView piece) { return sink->write(piece); };
            const qint64 size = release->size();
            request.progress = [self, size](qint64 received, qint64 total) {
                if (self)
                    self->setProgress(received, total > 0 ? total : size);
            };
            const StreamResponse response = co_await fetch(std::move(request));
            if (!self)
                co_return;
            if (response.status == 200 && writer->digest() == release->sha256()) {
                const KeptUpdate kept = writer->commit();
                writer.reset();
                m_kept = kept;
                setProgress(0, 0);
                setState(Ready);
                co_return;
            }
            qDebug().noquote() << "KDS: the update download was not kept: status" << response.status
                               << (response.status == 200 ? "with another SHA-256" : "");
            writer.reset();
            setProgress(0, 0);
            setState(asked ? Failed : before);
            co_return;
        }

        if (asked)
            setState(Failed);
    } catch (const std::exception &error) {
        qDebug().noquote() << "KDS: the update check failed:" << describe(error);
        writer.reset();
        if (!self)
            co_return;
        // A disk that failed while the new installer was put in place may have taken the old one.
        if (m_kept && !QFileInfo::exists(m_kept->path)) {
            m_kept.reset();
            files->forget(appKey);
            Q_EMIT changed();
        }
        if (m_state == Downloading || asked) {
            setProgress(0, 0);
            setState(asked ? Failed : before == Ready && !m_kept ? None : before);
        }
    }
}

QCoro::Task<> KelmarUpdate::checkAgainTask()
{
    if (m_checkingAgain)
        co_return;
    const QPointer<KelmarUpdate> self(this);
    m_checkingAgain = true;
    Q_EMIT changed();
    if (!self)
        co_return;
    co_await check();
    if (!self)
        co_return;
    m_checkingAgain = false;
    Q_EMIT changed();
}

QCoro::Task<bool> KelmarUpdate::askServer()
{
    const QPointer<KelmarUpdate> self(this);
    const quint64 ask = ++m_serverAsks;
    // A copy in this frame: a coroutine lambda keeps its captures in the function object, which
    // has to outlive the wait even when this object goes first.
    const auto fetchVersion = m_services.fetchVersion;
    const std::chrono::milliseconds limit = m_timings.requestLimit;
    std::optional<QJsonValue> reply;
    if (fetchVersion) {
        try {
            const std::optional<QJsonValue> fetched = co_await fetchVersion(limit);
            reply = fetched;
        } catch (...) {
            // No answer: the minimum is cleared like on a time-out.
            reply.reset();
        }
    }
    if (!self)
        co_return false;

    const bool answered = reply.has_value();
    // A later ask that has already been applied knows better.
    if (ask <= m_serverApplied)
        co_return answered;
    // Example: ask 1 is slow and ask 2 returns first, setting this to 2; when ask 1 arrives, 1 <=
    // 2 drops it.
    m_serverApplied = ask;
    // A silent server or a reply without a valid minimum clears the old one, so blocked() turns
    // false.
    const std::optional<QString> minVersion = reply ? minVersionOf(*reply) : std::nullopt;
    if (minVersion != m_minVersion) {
        m_minVersion = minVersion;
        Q_EMIT changed();
    }
    co_return answered;
}

QCoro::Task<> KelmarUpdate::askEnvironment()
{
    const QPointer<KelmarUpdate> self(this);
    const quint64 ask = ++m_environmentAsks;
    std::optional<QString> address;
    try {
        if (m_services.serverAddress)
            address = m_services.serverAddress();
    } catch (...) {
        address.reset();
    }

    // An address that is missing or not http(s) gives no url; the word then stays none and
    // replaces the former one.
    const std::optional<QUrl> url = address ? environmentUrl(*address) : std::nullopt;
    std::optional<QString> word;
    // Separates no reply from a reply without a word: a 404 clears the environment, while a lost
    // connection keeps it for the same server.
    bool failed = false;
    if (url) {
        // A copy in this frame, for the same reason as in askServer.
        const auto send = m_services.send;
        PinnedRequest request;
        request.method = "GET";
        request.url = *url;
        request.timeout = m_timings.requestLimit;
        if (send) {
            try {
                const PinnedResponse response = co_await send(std::move(request));
                word = environmentWord(response);
            } catch (...) {
                failed = true;
            }
        } else {
            failed = true;
        }
        if (!self)
            co_return;
    }

    // A later ask that has already been applied knows better.
    if (ask <= m_environmentApplied)
        co_return;
    // The same server could not be asked this time: it keeps its word.
    if (failed && address == m_askedAddress)
        co_return;
    m_environmentApplied = ask;
    // After a failed ask at a new address this is recorded too, with no word, since the old word
    // described another server.
    m_askedAddress = address;
    if (word != m_environment) {
        m_environment = word;
        Q_EMIT changed();
    }
}
