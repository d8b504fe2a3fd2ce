#pragma once

#include "kit/theme/network_theme.h"

#include <QByteArray>
#include <QImage>
#include <QJsonValue>
#include <QObject>
#include <QSize>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// What the theme controller takes from outside content before it keeps or shows it.
struct NetworkThemeLimits
{
    // A longer logo download is refused.
    qint64 maxLogoBytes = 1024 * 1024;
    // A logo wider or higher than this is refused before it is decoded.
    QSize maxLogoSize{4096, 4096};
    // The logo download's longest wait, for the reply to start and then again for the rest of it.
    std::chrono::milliseconds logoTimeout{10000};
};

// The network's theme and logo. Starts with what the settings store kept from the last run (so the
// first frame already has the network's colours and logo), fetches the server's theme when asked,
// downloads the logo when its address changes, and keeps both in the store:
//   "kelmar.networkTheme.v2"       the theme's JSON text;
//   "kelmar.networkTheme.logo.v2"  the logo's bytes in Base64 (removed while there is no logo).
// Nothing here reports a failure: an unreachable server, a bad reply, a logo that cannot be
// downloaded or decoded and a failing store all leave a consistent state (the previous theme, or
// the program's own). Notifies `changed` after every change readers can see.
class NetworkThemeController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString version READ version NOTIFY changed)
    Q_PROPERTY(QString companyId READ companyIdText NOTIFY changed)
    // Empty while there is no logo.
    Q_PROPERTY(QByteArray logo READ logoBytes NOTIFY changed)
    Q_PROPERTY(bool hasLogo READ hasLogo NOTIFY changed)

public:
    using ReadFn = std::function<std::optional<QString>(const QString &key)>;
    using WriteFn = std::function<void(const QString &key, const std::optional<QString> &value)>;
    // Gets the theme's JSON from the network's server; throws when the server cannot be asked.
    using FetchFn = std::function<QCoro::Task<QJsonValue>()>;

    static const QString themeKey;
    static const QString logoKey;

    // Restores the stored theme and logo at once (see restore()).
    NetworkThemeController(ReadFn read, WriteFn write, NetworkThemeLimits limits = {},
                           QObject *parent = nullptr);
    ~NetworkThemeController() override;

    const NetworkTheme &theme() const { return m_theme; }
    const BrandPalette &palette() const { return m_theme.palette; }
    // The logo's bytes as downloaded (they decode as an image within the limits), or none.
    const std::optional<QByteArray> &logo() const { return m_logo; }
    // The logo decoded, or a null image.
    QImage logoImage() const { return m_logoImage; }
    QString version() const { return m_theme.version; }
    QString companyIdText() const { return m_theme.companyId.value_or(QString()); }
    QByteArray logoBytes() const { return m_logo.value_or(QByteArray()); }
    bool hasLogo() const { return m_logo.has_value(); }
    const NetworkThemeLimits &limits() const { return m_limits; }

    // Reads the stored theme; one that belongs to a company becomes the theme, with the stored logo
    // when the theme names one. Anything unreadable leaves the program's own theme and no logo.
    // Notifies.
    void restore();
    // Fetches the server's theme and applies it when it belongs to companyId (when given). A theme
    // of another company than the current one's is dropped first. A fetch that fails or gives no
    // theme keeps the current one.
    QCoro::Task<> refresh(FetchFn fetch, std::optional<QString> companyId);
    // Makes the theme current, downloading its logo when the address changed or no logo is held,
    // and stores both. Notifies unless version, palette and logo all stay the same.
    QCoro::Task<> apply(NetworkTheme theme);
    // The program's own theme, no logo, both stored keys removed. Notifies.
    void reset();

    // The decoded image when the bytes are an image within the limits; else a null image.
    static QImage decodeLogo(const QByteArray &bytes, const NetworkThemeLimits &limits);

    // What the network theme follows: whether a network theme applies now (the device is bound
    // and its record loaded), how to fetch it, and the company it must belong to.
    struct Binding
    {
        std::function<bool()> enabled;
        FetchFn fetch;
        std::function<std::optional<QString>()> companyId;
    };
    // Keeps the binding and checks it once; call checkBinding() at every change of what it reads.
    void follow(Binding binding);
    // When the theme has just begun to apply, fetches it (without waiting); when it has just stopped
    // applying, resets.
    void checkBinding();

signals:
    void changed();

private:
    // The logo at the address (http or https only): status 200 with a body that decodes as an
    // image within the limits; anything else gives none. A plain GET on a client of its own,
    // without the API's headers.
    static QCoro::Task<std::optional<QByteArray>> _download(QUrl url, NetworkThemeLimits limits);
    void store();
    void setLogo(std::optional<QByteArray> bytes);

    ReadFn m_read;
    WriteFn m_write;
    NetworkThemeLimits m_limits;
    NetworkTheme m_theme = NetworkTheme::kelmar();
    std::optional<QByteArray> m_logo;
    QImage m_logoImage;
    // Grows at every reset, refresh and apply, so that a fetch or download overtaken by a newer
    // one (or by a reset) is dropped instead of applied over it.
    quint64 m_generation = 0;
    Binding m_binding;
    bool m_applied = false;
};
