#pragma once

#include "app/net/kds_api.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class KdsVoice;
class KelmarLanguage;
class KelmarThemeChoice;
class NetworkJoin;
class PinnedClient;
class PrefsStore;
class SecureStore;
class Strings;
class KdsStatus;
struct KdsState;

// What the parts of the screen controller share: its collaborators, the data the screens read, the
// status (whose one owner is KdsStatus: every change of it goes through there), the one HTTP client
// and the controller's notification. Made by the controller, which outlives every part.
class KdsContext
{
public:
    KdsContext(KelmarLanguage &language, NetworkJoin &join, PrefsStore &prefs, KelmarThemeChoice &themeChoice,
               SecureStore &secure, KdsVoice &voice, KdsState &state, KdsStatus &status,
               std::chrono::milliseconds requestTimeout,
               std::function<void(bool force)> notify);
    ~KdsContext();
    KdsContext(const KdsContext &) = delete;
    KdsContext &operator=(const KdsContext &) = delete;

    KelmarLanguage &language;
    NetworkJoin &join;
    PrefsStore &prefs;
    SecureStore &secure;
    KdsVoice &voice;
    KdsState &state;
    KdsStatus &status;
    // The time limit of every request.
    const std::chrono::milliseconds requestTimeout;

    // The text table of the current language.
    const Strings &strings() const;
    // Ends a change of what the screens show: the controller's `changed`. A step that changed
    // nothing the screens read does not call it.
    void notify() const { m_notify(true); }
    // Ends a step that may have changed the data, the shown queue or the status: `changed` comes
    // only when what the screens show differs from what they were last told.
    void update() const { m_notify(false); }

    // The one pinned HTTP client every request goes through, built on first use.
    PinnedClient &client() const;
    // A request of that client is under way.
    bool requesting() const;
    // Lets the client go; the controller does it last, when nothing runs any more.
    void dropClient();
    // A client for a person's requests on that server (sign-in, binding), without a device token.
    KdsApi personClient(const QString &server) const;

    // Sets the device's screen theme; the theme choice's fallback follows it.
    void setScreenTheme(const QString &theme);
    // Refuses a kitchen action while nobody is on the line (a business-rule error).
    void requireLine() const;

private:
    void _screenThemeChanged();

    KelmarThemeChoice &m_themeChoice;
    std::function<void(bool)> m_notify;
    mutable std::unique_ptr<PinnedClient> m_client;
};
