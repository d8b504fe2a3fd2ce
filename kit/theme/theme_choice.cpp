/*
 * Holds the light/dark choice in memory and mirrors it to a settings store: restore() builds the
 * object from the stored name, choose() updates it, signals and then writes. nameOf() and
 * fromName() are inverses and must change together, or a stored choice stops reading back.
 */
#include "kit/theme/theme_choice.h"

#include <memory>

namespace {
const QString themeKey = QStringLiteral("kelmar.theme");
}

KelmarThemeChoice::KelmarThemeChoice(std::optional<KelmarThemeMode> value, WriteFn write, QObject *parent)
    : QObject(parent)
    , m_value(value)
    , m_write(std::move(write))
{
}

std::unique_ptr<KelmarThemeChoice> KelmarThemeChoice::restore(const ReadFn &read, WriteFn write)
{
    std::optional<KelmarThemeMode> value;
    try {
        // An empty read function throws when called and so ends, like a failing store, in no
        // choice.
        if (const auto stored = read(themeKey))
            value = fromName(*stored);
    } catch (...) {
        value.reset();
    }
    return std::make_unique<KelmarThemeChoice>(value, std::move(write));
}

void KelmarThemeChoice::choose(KelmarThemeMode mode)
{
    m_value = mode;
    emit changed();
    if (!m_write)
        return;
    try {
        m_write(themeKey, nameOf(mode));
    } catch (...) {
        // The choice stays in effect for this run.
    }
}

void KelmarThemeChoice::setFallback(KelmarThemeMode mode)
{
    if (mode == m_fallback)
        return;
    // Listeners hear of it even while a choice hides the fallback, so mode() may be unchanged.
    m_fallback = mode;
    emit changed();
}

QString KelmarThemeChoice::nameOf(KelmarThemeMode mode)
{
    switch (mode) {
    case KelmarThemeMode::light:
        return QStringLiteral("light");
    case KelmarThemeMode::dark:
        return QStringLiteral("dark");
    case KelmarThemeMode::system:
        break;
    }
    return QStringLiteral("system");
}

std::optional<KelmarThemeMode> KelmarThemeChoice::fromName(const QString &name)
{
    if (name == u"light")
        return KelmarThemeMode::light;
    if (name == u"dark")
        return KelmarThemeMode::dark;
    if (name == u"system")
        return KelmarThemeMode::system;
    return std::nullopt;
}
