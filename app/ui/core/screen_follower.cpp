/*
 * Connects a model to its screen once the screen is set and the component complete. Either may
 * come first, since both paths end in start().
 */
#include "app/ui/core/screen_follower.h"

ScreenFollower::ScreenFollower(Language language, QObject *parent)
    : QObject(parent)
    , m_followsLanguage(language == Language::Followed)
{
}

ScreenFollower::~ScreenFollower() = default;

void ScreenFollower::componentComplete()
{
    m_complete = true;
    start();
}

void ScreenFollower::setScreen(KdsScreen *screen)
{
    if (screen == m_screen)
        return;
    // The old screen is let go first, or its changes would still call follow().
    disconnect(m_changes);
    disconnect(m_language);
    m_screen = screen;
    emit screenChanged();
    start();
}

void ScreenFollower::start()
{
    if (!following())
        return;
    m_changes = connect(m_screen, &KdsScreen::changed, this, &ScreenFollower::follow);
    if (m_followsLanguage)
        m_language = connect(m_screen, &KdsScreen::languageChanged, this, &ScreenFollower::follow);
    started();
}
