/*
 * Holds the current palette and the same colours as a list indexed by role number, rebuilt
 * together so they cannot disagree. The engine carries its theme in a dynamic property: install()
 * must come before QML first asks for the singleton, or create() makes a dark one owned by the
 * engine.
 */
#include "app/ui/core/kds_theme.h"

#include <QQmlEngine>

namespace {

const char *const themeProperty = "_kdsTheme";

} // namespace

KdsTheme::KdsTheme(QObject *parent)
    : QObject(parent)
{
    rebuild(true);
}

KdsTheme *KdsTheme::create(QQmlEngine *engine, QJSEngine *)
{
    auto *theme = engine->property(themeProperty).value<KdsTheme *>();
    if (!theme)
        theme = new KdsTheme(engine);
    // Keeps the JavaScript garbage collector from deleting a theme that C++ code holds.
    QJSEngine::setObjectOwnership(theme, QJSEngine::CppOwnership);
    return theme;
}

void KdsTheme::install(QQmlEngine &engine, KdsTheme *theme)
{
    engine.setProperty(themeProperty, QVariant::fromValue(theme));
}

void KdsTheme::setDark(bool dark)
{
    if (dark == m_colors.dark())
        return;
    rebuild(dark);
    emit changed();
}

void KdsTheme::rebuild(bool dark)
{
    m_colors = KdsColors::from(dark);
    m_list.clear();
    // The bound is inclusive, so the number kdsColorCount itself has an entry too.
    for (int i = 0; i <= kdsColorCount; ++i)
        m_list.append(m_colors[KdsColor(i)]);
}

void KdsTheme::startFade(const QString &source)
{
    m_fadeSource = source;
    emit fadeStarted();
}
