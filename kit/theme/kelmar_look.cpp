/*
 * Turns the theme choice, the desktop's scheme, the network's palette and the reduced-motion
 * inputs into one current look. Every trigger (a signal from the choice or the network controller,
 * an application event, a new setting) leads to update(), which recomputes everything from the
 * sources and emits only on a difference. Failing or silent host callbacks count as no answer, so
 * the next source decides. Apart from the class, kelmarApplyPalette copies a finished palette into
 * a Qt Quick object.
 */
#include "kit/theme/kelmar_look.h"

#include "kit/theme/network_theme_controller.h"

#include <QEvent>
#include <QGuiApplication>

const QString KelmarLook::reducedMotionKey = QStringLiteral("kelmar.reducedMotion");

KelmarLook::KelmarLook(KelmarThemeChoice &choice, const NetworkThemeController *network, ReadFn read,
                       WriteFn write, Platform platform, QObject *parent)
    : QObject(parent)
    , m_choice(choice)
    , m_network(network)
    , m_write(std::move(write))
    , m_platform(std::move(platform))
{
    // An absent reader, a missing value, an unknown text or an exception all leave the setting
    // empty, which reducedMotionSetting() reports as none and update() treats as not reduced.
    if (read) {
        try {
            if (const std::optional<QString> stored = read(reducedMotionKey)) {
                if (*stored == u"1")
                    m_setting = true;
                else if (*stored == u"0")
                    m_setting = false;
            }
        } catch (...) {
            m_setting.reset();
        }
    }
    connect(&choice, &KelmarThemeChoice::changed, this, &KelmarLook::update);
    if (network)
        connect(network, &NetworkThemeController::changed, this, &KelmarLook::update);
    // A filter on the application sees the events of its objects, so windows created later need no
    // registration.
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);
    // The first state is taken without a notification: nobody reads yet.
    const QSignalBlocker quiet(this);
    // A light theme to compare with; update() replaces it if the mode resolves to dark. The
    // blocker lasts until the constructor returns, so neither step emits.
    m_theme = KelmarTheme::build(network ? network->palette() : BrandPalette::kelmar(), false);
    update();
}

KelmarLook::~KelmarLook()
{
    // The application may already be gone when this object is destroyed.
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool KelmarLook::isDarkPalette(const QPalette &palette)
{
    // QColor's lightness runs from 0 to 255, so 127 is dark and 128 is not.
    return palette.color(QPalette::Active, QPalette::Window).lightness() < 128;
}

namespace {

// Makes an empty function and a throwing one look like a host that does not say, so callers need
// only a fallback.
std::optional<bool> ask(const std::function<std::optional<bool>()> &question)
{
    if (!question)
        return std::nullopt;
    try {
        return question();
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

bool KelmarLook::systemDark() const
{
    if (const std::optional<bool> said = ask(m_platform.dark))
        return *said;
    // The application palette exists only with a GUI application; under a plain QCoreApplication
    // the answer is light.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    return isDarkPalette(QGuiApplication::palette());
}

void KelmarLook::setReducedMotionSetting(bool reduced)
{
    // Set before writing, so a failed write loses only the stored copy.
    m_setting = reduced;
    if (m_write) {
        try {
            m_write(reducedMotionKey, reduced ? QStringLiteral("1") : QStringLiteral("0"));
        } catch (...) {
            // In effect for this run.
        }
    }
    // Emits nothing while the platform answers for itself, since its answer outranks the setting.
    update();
}

void KelmarLook::update()
{
    bool isDark = true;
    switch (m_choice.mode()) {
    case KelmarThemeMode::light:
        isDark = false;
        break;
    case KelmarThemeMode::dark:
        isDark = true;
        break;
    case KelmarThemeMode::system:
        isDark = systemDark();
        break;
    }
    // The platform's answer wins even when it is false: with a stored "1" and a platform that says
    // false, motion is not reduced.
    const bool reduced = ask(m_platform.reducedMotion).value_or(m_setting.value_or(false));
    KelmarTheme theme = KelmarTheme::build(m_network ? m_network->palette() : BrandPalette::kelmar(), isDark);
    // One theme switch can send an event to each of several windows; after the first has been
    // handled, the others find nothing new and stop here.
    if (theme == m_theme && reduced == m_reducedMotion)
        return;
    // Both values are stored before the signal, so slots that read theme() or reducedMotion() get
    // the new state.
    m_theme = std::move(theme);
    m_reducedMotion = reduced;
    emit changed();
}

bool KelmarLook::eventFilter(QObject *watched, QEvent *event)
{
    // The palette change comes to the application; a change of the platform's theme to each window.
    if ((event->type() == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance())
        || (event->type() == QEvent::ThemeChange && watched->isWindowType()))
        update();
    // The event is only observed, never consumed, so the watched object still receives it.
    return QObject::eventFilter(watched, event);
}

namespace {

struct RoleName
{
    QPalette::ColorRole role;
    const char *name;
};

// The names must match the property names of Qt Quick's colour groups exactly: setProperty with an
// unknown name only adds a dynamic property and returns false.
constexpr RoleName roleNames[] = {
    {QPalette::AlternateBase, "alternateBase"}, {QPalette::Base, "base"},
    {QPalette::BrightText, "brightText"},       {QPalette::Button, "button"},
    {QPalette::ButtonText, "buttonText"},       {QPalette::Dark, "dark"},
    {QPalette::Highlight, "highlight"},         {QPalette::HighlightedText, "highlightedText"},
    {QPalette::Light, "light"},                 {QPalette::Link, "link"},
    {QPalette::LinkVisited, "linkVisited"},     {QPalette::Mid, "mid"},
    {QPalette::Midlight, "midlight"},           {QPalette::Shadow, "shadow"},
    {QPalette::Text, "text"},                   {QPalette::ToolTipBase, "toolTipBase"},
    {QPalette::ToolTipText, "toolTipText"},     {QPalette::Window, "window"},
    {QPalette::WindowText, "windowText"},       {QPalette::PlaceholderText, "placeholderText"},
};

} // namespace

bool kelmarApplyPalette(QObject *windowOrItem, const QPalette &palette)
{
    if (!windowOrItem)
        return false;
    // The Quick palette is an object with one colour group per state ("active", "inactive",
    // "disabled"), each with a property per role.
    auto *target = windowOrItem->property("palette").value<QObject *>();
    // Also reached when the object has no such property, as an invalid variant converts to null.
    if (!target)
        return false;
    const std::pair<const char *, QPalette::ColorGroup> groups[] = {
        {"active", QPalette::Active}, {"inactive", QPalette::Inactive}, {"disabled", QPalette::Disabled}};
    bool wrote = false;
    for (const auto &[groupName, group] : groups) {
        auto *colors = target->property(groupName).value<QObject *>();
        if (!colors)
            continue;
        // The setProperty call stands left of the "or": the other way round, the first success
        // would short-circuit and skip the remaining roles.
        for (const RoleName &entry : roleNames)
            wrote = colors->setProperty(entry.name, palette.color(group, entry.role)) || wrote;
    }
    return wrote;
}
