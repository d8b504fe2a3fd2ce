/*
 * Keeps one theme with its logo current across runs: the stored record is restored first, a
 * fetched theme then replaces it, and the result is written back through the callbacks. Control
 * runs from checkBinding() through refresh() and apply() to store(), while reset() leads back to
 * the program's own look. Both refresh() and apply() hold a number taken from m_generation and a
 * QPointer over their waits, so a result overtaken by a newer call, or left without its
 * controller, is thrown away. Failures end in these methods and are not reported.
 */
#include "kit/theme/network_theme_controller.h"

#include "kit/net/kelmar_http.h"

#include <QBuffer>
#include <QImageReader>
#include <QJsonDocument>
#include <QPointer>

const QString NetworkThemeController::themeKey = QStringLiteral("kelmar.networkTheme.v2");
const QString NetworkThemeController::logoKey = QStringLiteral("kelmar.networkTheme.logo.v2");

NetworkThemeController::NetworkThemeController(ReadFn read, WriteFn write, NetworkThemeLimits limits,
                                               QObject *parent)
    : QObject(parent)
    , m_read(std::move(read))
    , m_write(std::move(write))
    , m_limits(limits)
{
    restore();
}

NetworkThemeController::~NetworkThemeController() = default;

namespace {

struct Stored
{
    NetworkTheme theme;
    std::optional<QByteArray> logo;
};

// The stored theme of a company with its logo (when the theme names one and one is stored); none
// when any of it does not read.
std::optional<Stored> readStored(const NetworkThemeController::ReadFn &read, const NetworkThemeLimits &limits)
{
    const std::optional<QString> text = read(NetworkThemeController::themeKey);
    if (!text)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    const std::optional<NetworkTheme> theme = NetworkTheme::fromJson(document.object());
    if (!theme || !theme->companyId)
        return std::nullopt;
    if (!theme->logoUrl)
        return Stored{*theme, std::nullopt};
    // The text's length is checked before decoding, with the division rounding up: a limit of
    // 1048576 bytes allows (1048576 + 2) / 3 * 4 = 1398104 characters.
    const std::optional<QString> logoText = read(NetworkThemeController::logoKey);
    // A missing logo does not spoil the theme: apply() sees that none is held and downloads it
    // again.
    if (!logoText)
        return Stored{*theme, std::nullopt};
    // Base64 takes 4 characters for every 3 bytes.
    if (logoText->size() > (limits.maxLogoBytes + 2) / 3 * 4)
        return std::nullopt;
    // Without the abort option Qt skips characters outside the alphabet, and a damaged text would
    // pass as other bytes.
    const QByteArray::FromBase64Result logo =
        QByteArray::fromBase64Encoding(logoText->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!logo || logo.decoded.isEmpty())
        return std::nullopt;
    return Stored{*theme, logo.decoded};
}

} // namespace

void NetworkThemeController::restore()
{
    m_theme = NetworkTheme::kelmar();
    m_logo.reset();
    m_logoImage = QImage();
    std::optional<Stored> stored;
    try {
        if (m_read)
            stored = readStored(m_read, m_limits);
    } catch (...) {
        stored.reset();
    }
    const QImage image = stored && stored->logo ? decodeLogo(*stored->logo, m_limits) : QImage();
    // A stored logo that is no image spoils the record as a whole.
    if (stored && (!stored->logo || !image.isNull())) {
        m_theme = std::move(stored->theme);
        m_logo = std::move(stored->logo);
        m_logoImage = image;
    }
    emit changed();
}

QCoro::Task<> NetworkThemeController::refresh(FetchFn fetch, std::optional<QString> companyId)
{
    // Another company's colours and logo are never shown, not even while its own theme loads.
    if (companyId && m_theme.companyId && *m_theme.companyId != *companyId)
        reset();
    // Taken after reset(), which raises the number too; the other way round this refresh would
    // count as overtaken by its own reset.
    const quint64 generation = ++m_generation;
    const QPointer<NetworkThemeController> self(this);

    std::optional<NetworkTheme> fetched;
    if (fetch) {
        try {
            const QJsonValue reply = co_await fetch();
            fetched = NetworkTheme::fromJson(reply);
        } catch (...) {
            fetched.reset();
        }
    }
    if (!self || generation != m_generation || !fetched)
        co_return;
    if (companyId && fetched->companyId != companyId)
        co_return;
    co_await apply(std::move(*fetched));
}

QCoro::Task<> NetworkThemeController::apply(NetworkTheme theme)
{
    const quint64 generation = ++m_generation;
    const QPointer<NetworkThemeController> self(this);

    const bool sameAddress = theme.logoUrl == m_theme.logoUrl;
    // A held logo at an unchanged address is reused. A new address, or the same one with no logo
    // held, leads to a download, so a failed attempt is repeated at the next apply().
    const bool download = theme.logoUrl && (!sameAddress || !m_logo);
    std::optional<QByteArray> logo;
    if (!theme.logoUrl) {
        logo.reset();
    } else if (download) {
        const QUrl address(*theme.logoUrl);
        const NetworkThemeLimits limits = m_limits;
        const std::optional<QByteArray> downloaded = co_await _download(address, limits);
        if (!self || generation != m_generation)
            co_return;
        // After a failed download from a new address the logo stays none, since the old picture
        // belongs to another address.
        if (downloaded)
            logo = downloaded;
        else if (sameAddress)
            logo = m_logo;
    } else {
        logo = m_logo;
    }

    // Worked out before m_theme is overwritten, and without companyId, brandColor or logoUrl: a
    // change in those alone is stored but sends no signal.
    const bool changedLook = !(theme.version == m_theme.version && theme.palette == m_theme.palette && logo == m_logo);
    m_theme = std::move(theme);
    if (logo != m_logo)
        setLogo(std::move(logo));
    store();
    if (changedLook)
        emit changed();
}

void NetworkThemeController::reset()
{
    ++m_generation;
    m_theme = NetworkTheme::kelmar();
    setLogo(std::nullopt);
    // Each key has its own try, so a failure on the first does not keep the second from being
    // removed.
    if (m_write) {
        try {
            m_write(themeKey, std::nullopt);
        } catch (...) {
        }
        try {
            m_write(logoKey, std::nullopt);
        } catch (...) {
        }
    }
    emit changed();
}

void NetworkThemeController::setLogo(std::optional<QByteArray> bytes)
{
    m_logoImage = bytes ? decodeLogo(*bytes, m_limits) : QImage();
    m_logo = std::move(bytes);
}

void NetworkThemeController::store()
{
    if (!m_write)
        return;
    try {
        m_write(themeKey, QString::fromUtf8(QJsonDocument(m_theme.toJson()).toJson(QJsonDocument::Compact)));
        m_write(logoKey, m_logo ? std::optional<QString>(QString::fromLatin1(m_logo->toBase64())) : std::nullopt);
    } catch (...) {
        // The theme stays in effect for this run.
    }
}

QCoro::Task<std::optional<QByteArray>> NetworkThemeController::_download(QUrl url, NetworkThemeLimits limits)
{
    // Only web addresses: a theme from the server never makes the program read a local file.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        co_return std::nullopt;
    PinnedRequest request;
    request.url = url;
    request.timeout = limits.logoTimeout;
    request.maxBodyBytes = limits.maxLogoBytes;
    const std::optional<PinnedResponse> reply = co_await kelmarSendHttp(std::move(request));
    if (!reply || reply->status != 200 || reply->body.isEmpty())
        co_return std::nullopt;
    // The picture is decoded only as a test here; the bytes go back, and setLogo() decodes them
    // for display.
    if (decodeLogo(reply->body, limits).isNull())
        co_return std::nullopt;
    co_return reply->body;
}

QImage NetworkThemeController::decodeLogo(const QByteArray &bytes, const NetworkThemeLimits &limits)
{
    if (bytes.isEmpty() || bytes.size() > limits.maxLogoBytes)
        return {};
    QByteArray data = bytes;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // The size from the header, before anything is decoded: a small file may claim a huge picture.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || size.width() > limits.maxLogoSize.width()
        || size.height() > limits.maxLogoSize.height())
        return {};
    // The decoded picture is measured again, because its size need not match what the header gave.
    QImage image = reader.read();
    if (image.isNull() || image.width() > limits.maxLogoSize.width()
        || image.height() > limits.maxLogoSize.height())
        return {};
    return image;
}

void NetworkThemeController::follow(Binding binding)
{
    m_binding = std::move(binding);
    checkBinding();
}

void NetworkThemeController::checkBinding()
{
    // Acts on changes only: off to on fetches, on to off resets, and a repeated answer does
    // nothing. A missing or throwing enabled() counts as off.
    bool enabled = false;
    try {
        enabled = m_binding.enabled && m_binding.enabled();
    } catch (...) {
        enabled = false;
    }
    const bool was = m_applied;
    // Set before acting, since reset() emits changed and a listener may call checkBinding() again.
    m_applied = enabled;
    if (enabled && !was) {
        std::optional<QString> company;
        try {
            if (m_binding.companyId)
                company = m_binding.companyId();
        } catch (...) {
            company.reset();
        }
        // The returned task is dropped; QCoro starts it at once and lets it run on. The coroutine
        // has its own copy of the fetch function, so a later follow() does not disturb it.
        refresh(m_binding.fetch, company);
    } else if (!enabled && was) {
        reset();
    }
}
