#pragma once

#include "kit/theme/kelmar_theme.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The base theme as the kit's controls read it: the neutral roles, the status pairs, the brand and
// action colours, the text scale and reduced motion. One per engine; the program sets it from the
// theme choice, a screen without a program gets the light default.
class KelmarStyle : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(QColor page READ page NOTIFY changed)
    Q_PROPERTY(QColor surface READ surface NOTIFY changed)
    Q_PROPERTY(QColor ink READ ink NOTIFY changed)
    Q_PROPERTY(QColor inkMuted READ inkMuted NOTIFY changed)
    Q_PROPERTY(QColor inkSecondary READ inkSecondary NOTIFY changed)
    Q_PROPERTY(QColor line READ line NOTIFY changed)
    Q_PROPERTY(QColor subtle READ subtle NOTIFY changed)
    Q_PROPERTY(QColor outline READ outline NOTIFY changed)
    Q_PROPERTY(QColor controlBorder READ controlBorder NOTIFY changed)
    Q_PROPERTY(QColor warningInk READ warningInk NOTIFY changed)
    Q_PROPERTY(QColor warningTint READ warningTint NOTIFY changed)
    Q_PROPERTY(QColor infoInk READ infoInk NOTIFY changed)
    Q_PROPERTY(QColor infoTint READ infoTint NOTIFY changed)
    Q_PROPERTY(QColor dangerInk READ dangerInk NOTIFY changed)
    Q_PROPERTY(QColor dangerTint READ dangerTint NOTIFY changed)
    Q_PROPERTY(QColor neutralInk READ neutralInk NOTIFY changed)
    Q_PROPERTY(QColor neutralTint READ neutralTint NOTIFY changed)
    Q_PROPERTY(QColor brandInk READ brandInk NOTIFY changed)
    Q_PROPERTY(QColor brandTint READ brandTint NOTIFY changed)
    Q_PROPERTY(QColor brandBorder READ brandBorder NOTIFY changed)
    Q_PROPERTY(QColor action READ action NOTIFY changed)
    Q_PROPERTY(QColor onAction READ onAction NOTIFY changed)
    Q_PROPERTY(QColor error READ error NOTIFY changed)
    Q_PROPERTY(QColor onError READ onError NOTIFY changed)
    Q_PROPERTY(QColor dangerButton READ dangerButton CONSTANT)
    // Text typed into fields, the hint of an empty field, selected text in fields and its colour.
    Q_PROPERTY(QColor fieldInk READ fieldInk NOTIFY changed)
    Q_PROPERTY(QColor placeholderInk READ placeholderInk NOTIFY changed)
    Q_PROPERTY(QColor selection READ selection NOTIFY changed)
    Q_PROPERTY(QColor onSelection READ onSelection NOTIFY changed)
    // Between muted ink and ink: the text of disabled filled buttons.
    Q_PROPERTY(QColor disabledInk READ disabledInk NOTIFY changed)
    Q_PROPERTY(QColor disabledFill READ disabledFill NOTIFY changed)
    Q_PROPERTY(double textScale READ textScale WRITE setTextScale NOTIFY changed)
    Q_PROPERTY(bool reducedMotion READ reducedMotion WRITE setReducedMotion NOTIFY changed)
    Q_PROPERTY(QString fontFamily READ fontFamily NOTIFY changed)

public:
    // Not default-constructible, so QML asks create() for the engine's instance.
    explicit KelmarStyle(QObject *parent);

    // The engine's style: the one the program installed with install(), else a new default.
    static KelmarStyle *create(QQmlEngine *engine, QJSEngine *);
    // Makes `style` the one the engine's screens read.
    static void install(QQmlEngine &engine, KelmarStyle *style);

    void apply(const KelmarTheme &theme);
    const KelmarTheme &theme() const { return m_theme; }

    bool dark() const { return m_theme.dark; }
    QColor page() const { return m_theme.neutrals.page; }
    QColor surface() const { return m_theme.neutrals.surface; }
    QColor ink() const { return m_theme.neutrals.ink; }
    QColor inkMuted() const { return m_theme.neutrals.inkMuted; }
    QColor inkSecondary() const { return m_theme.neutrals.inkSecondary; }
    QColor line() const { return m_theme.neutrals.line; }
    QColor subtle() const { return m_theme.neutrals.subtle; }
    QColor outline() const { return m_theme.neutrals.outline; }
    QColor controlBorder() const { return m_theme.neutrals.controlBorder; }
    QColor warningInk() const { return m_theme.warning.ink; }
    QColor warningTint() const { return m_theme.warning.tint; }
    QColor infoInk() const { return m_theme.info.ink; }
    QColor infoTint() const { return m_theme.info.tint; }
    QColor dangerInk() const { return m_theme.danger.ink; }
    QColor dangerTint() const { return m_theme.danger.tint; }
    QColor neutralInk() const { return m_theme.neutral.ink; }
    QColor neutralTint() const { return m_theme.neutral.tint; }
    QColor brandInk() const { return m_theme.brand.ink; }
    QColor brandTint() const { return m_theme.brand.tint; }
    // The palette's colour in light mode, its dark accent in dark mode.
    QColor brandBorder() const { return m_theme.dark ? m_theme.palette.darkAccent : m_theme.palette.color; }
    QColor action() const { return m_theme.action(); }
    QColor onAction() const { return m_theme.onAction(); }
    QColor error() const { return m_theme.error(); }
    QColor onError() const { return m_theme.onError(); }
    QColor dangerButton() const { return QColor(0xB4, 0x23, 0x18); }
    QColor fieldInk() const { return m_theme.fieldInk(); }
    QColor placeholderInk() const { return m_theme.placeholderInk(); }
    QColor selection() const { return m_theme.selection(); }
    QColor onSelection() const { return m_theme.onSelection(); }
    QColor disabledInk() const { return m_theme.disabledInk(); }
    QColor disabledFill() const { return m_theme.disabledFill(); }

    double textScale() const { return m_textScale; }
    void setTextScale(double scale);
    bool reducedMotion() const { return m_reducedMotion; }
    void setReducedMotion(bool reduced);
    QString fontFamily() const { return m_fontFamily; }
    void setFontFamily(const QString &family);

    // Letter spacing for a font size (interTracking).
    Q_INVOKABLE double tracking(double size) const { return interTracking(size); }
    // The duration, or 0 while motion is reduced.
    Q_INVOKABLE int motion(int milliseconds) const { return m_reducedMotion ? 0 : milliseconds; }
    // Whether segments with these labels stand in one row within `width`.
    Q_INVOKABLE bool segmentsFit(const QStringList &labels, double width, bool compact, bool expand) const;

signals:
    void changed();

private:
    KelmarTheme m_theme;
    double m_textScale = 1.0;
    bool m_reducedMotion = false;
    QString m_fontFamily = QStringLiteral("Inter");
};
