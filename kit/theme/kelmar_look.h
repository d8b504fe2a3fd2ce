#pragma once

#include "kit/theme/kelmar_theme.h"
#include "kit/theme/theme_choice.h"

#include <QObject>
#include <QPalette>
#include <QString>

#include <functional>
#include <optional>

class NetworkThemeController;

// The look in effect: the theme choice's mode resolved against the desktop's colour scheme, the
// network's palette, and whether motion is reduced. Notifies `changed` only when the theme readers
// get (brightness or palette) or reduced motion changes.
//
// "system": what the host says of the desktop's scheme when it says anything (Platform::dark, for
// example from the Windows setting of the apps' theme); else, as Qt 6.4 does not name the scheme,
// the lightness of the application palette's window colour. Every change of the application palette
// and of the platform's theme is checked again. The theme's own colours must therefore never be set
// as the application palette: kelmarApplyPalette() gives them to the window.
//
// Reduced motion: what the host says when it says anything (Platform::reducedMotion); else the
// setting "kelmar.reducedMotion" ("1" reduced, "0" or absent not).
class KelmarLook : public QObject
{
    Q_OBJECT

public:
    using ReadFn = KelmarThemeChoice::ReadFn;
    using WriteFn = KelmarThemeChoice::WriteFn;
    // What the host knows of the desktop; each gives none when it does not say.
    struct Platform
    {
        std::function<std::optional<bool>()> dark;
        std::function<std::optional<bool>()> reducedMotion;
    };

    static const QString reducedMotionKey;

    // network may be null (the program's own palette then); both must outlive this object.
    KelmarLook(KelmarThemeChoice &choice, const NetworkThemeController *network, ReadFn read = {},
               WriteFn write = {}, Platform platform = {}, QObject *parent = nullptr);
    ~KelmarLook() override;

    // The light/dark choice the mode comes from.
    KelmarThemeChoice &choice() const { return m_choice; }
    // Whether dark colours are in effect now.
    bool dark() const { return m_theme.dark; }
    // The base theme of the network's palette (or the program's own) in the mode in effect.
    const KelmarTheme &theme() const { return m_theme; }
    bool reducedMotion() const { return m_reducedMotion; }
    // The stored reduced-motion setting (used while the platform does not say); stores it.
    void setReducedMotionSetting(bool reduced);
    std::optional<bool> reducedMotionSetting() const { return m_setting; }

    // Whether a palette is a dark one: its window colour's lightness below half.
    static bool isDarkPalette(const QPalette &palette);
    // Whether the desktop's scheme is dark: as the host says, else as the application palette tells.
    bool systemDark() const;

    // Reads the inputs again and notifies when the result changed.
    void update();

signals:
    void changed();

private:
    bool eventFilter(QObject *watched, QEvent *event) override;

    KelmarThemeChoice &m_choice;
    const NetworkThemeController *m_network;
    WriteFn m_write;
    Platform m_platform;
    std::optional<bool> m_setting;
    KelmarTheme m_theme;
    bool m_reducedMotion = false;
};

// Writes the palette into the `palette` of a Qt Quick window or item (every colour group), so the
// toolkit's own controls inside it (text fields, tool tips, busy indicators) draw in the theme's
// colours instead of the style's defaults. False when the object has no such palette.
bool kelmarApplyPalette(QObject *windowOrItem, const QPalette &palette);
