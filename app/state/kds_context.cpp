/*
 * Carries what the controller's parts share and builds the HTTP client on first need. Requests for
 * a person borrow that client, so it may be dropped only once they have ended. Theme changes go
 * from the state to the theme choice.
 */
#include "app/state/kds_context.h"

#include "app/i18n/strings.h"
#include "app/state/kds_state.h"
#include "kit/i18n/kelmar_language.h"
#include "kit/net/api_exception.h"
#include "kit/net/pinned_client.h"
#include "kit/theme/theme_choice.h"

KdsContext::KdsContext(KelmarLanguage &language, NetworkJoin &join, PrefsStore &prefs,
                       KelmarThemeChoice &themeChoice, SecureStore &secure, KdsVoice &voice, KdsState &state, KdsStatus &status,
                       std::chrono::milliseconds requestTimeout, std::function<void(bool)> notify)
    : language(language)
    , join(join)
    , prefs(prefs)
    , secure(secure)
    , voice(voice)
    , state(state)
    , status(status)
    , requestTimeout(requestTimeout)
    , m_themeChoice(themeChoice)
    , m_notify(std::move(notify))
{
    // Needed once here: setScreenTheme() returns early for an unchanged theme, so the starting one
    // would not reach the theme choice.
    _screenThemeChanged();
}

KdsContext::~KdsContext() = default;

const Strings &KdsContext::strings() const
{
    return stringsFor(language.code());
}

PinnedClient &KdsContext::client() const
{
    if (!m_client)
        m_client = std::make_unique<PinnedClient>();
    return *m_client;
}

bool KdsContext::requesting() const
{
    // Asking does not build a client.
    return m_client && m_client->requestsUnderWay() > 0;
}

void KdsContext::dropClient()
{
    m_client.reset();
}

KdsApi KdsContext::personClient(const QString &server) const
{
    return KdsApi(server, &client()).withTimeout(requestTimeout).withLanguage(&language);
}

void KdsContext::setScreenTheme(const QString &theme)
{
    if (theme == state.screenTheme)
        return;
    state.screenTheme = theme;
    _screenThemeChanged();
}

void KdsContext::_screenThemeChanged()
{
    // Only the exact text "LIGHT" gives light; anything else, even an empty theme, gives dark.
    m_themeChoice.setFallback(state.screenTheme == u"LIGHT" ? KelmarThemeMode::light : KelmarThemeMode::dark);
}

void KdsContext::requireLine() const
{
    if (state.staff.isEmpty())
        throw ApiException(422, QStringLiteral("BUSINESS_RULE_VIOLATED"), strings().nobodyOnStation());
}
