#include "kit/update/kelmar_update.h"

#include "kit/update/app_version.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>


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
    static const QRegularExpression word(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-z][a-z0-9_-]{0,31}")));
    if (response.status != 200)
        return std::nullopt;
    const QString text = QString::fromUtf8(response.body).trimmed();
    if (!word.match(text).hasMatch())
        return std::nullopt;
    return text;
}

} // namespace

std::unique_ptr<KelmarUpdate> KelmarUpdate::released(KelmarUpdateServices services, KelmarAppInfo info)
{
    return std::make_unique<KelmarUpdate>(std::move(info), std::move(services));
}

KelmarUpdate::KelmarUpdate(KelmarAppInfo info, KelmarUpdateServices services, KelmarUpdateTimings timings,
                           QObject *parent)
    : QObject(parent), m_info(std::move(info)), m_services(std::move(services)), m_timings(timings)
{
    m_checkTimer.setSingleShot(true);
    connect(&m_checkTimer, &QTimer::timeout, this, [this] { check(); });
}

KelmarUpdate::~KelmarUpdate() = default;

bool KelmarUpdate::enabled() const
{
    return m_info.source != KelmarInstallSource::server && m_info.build >= 1;
}

bool KelmarUpdate::testServer() const
{
    return m_environment && *m_environment != QLatin1String("production");
}

bool KelmarUpdate::blocked() const
{
    return m_minVersion && !m_info.version.isEmpty() && compareAppVersions(m_info.version, *m_minVersion) < 0;
}

std::optional<std::chrono::milliseconds> KelmarUpdate::nextCheckPeriod() const
{
    if (!m_checkTimer.isActive())
        return std::nullopt;
    return m_checkTimer.intervalAsDuration();
}

void KelmarUpdate::start()
{
    if (m_started)
        return;
    m_started = true;
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::applicationStateChanged, this,
                &KelmarUpdate::onApplicationState);
    check();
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
    if (address && address != m_askedAddress)
        check();
}

QCoro::Task<> KelmarUpdate::check()
{
    // This object may go while a check waits; every step after a wait looks first.
    const QPointer<KelmarUpdate> self(this);
    m_checkTimer.stop();
    ++m_running;
    const bool answered = co_await askServer();
    if (!self)
        co_return;
    co_await askEnvironment();
    if (!self)
        co_return;
    --m_running;
    if (m_started)
        m_checkTimer.start(answered ? m_timings.answeredPeriod : m_timings.silentPeriod);
}

QCoro::Task<> KelmarUpdate::checkAgain()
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
    m_serverApplied = ask;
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

    const std::optional<QUrl> url = address ? environmentUrl(*address) : std::nullopt;
    std::optional<QString> word;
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
    m_askedAddress = address;
    if (word != m_environment) {
        m_environment = word;
        Q_EMIT changed();
    }
}
