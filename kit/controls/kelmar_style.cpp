/*
 * Keeps the theme, text scale, motion setting and font family that QML reads. install() leaves a
 * style on the engine and create() picks it up there, so install() has to run before QML first
 * uses the singleton. Each setter ignores an equal value, else stores it and emits the one shared
 * changed(), which refreshes every binding that notifies through it.
 */
#include "kit/controls/kelmar_style.h"

#include "kit/controls/kelmar_tokens.h"

#include <QFont>
#include <QFontMetricsF>
#include <QQmlEngine>

namespace {

const char *const styleProperty = "_kelmarStyle";

} // namespace

KelmarStyle::KelmarStyle(QObject *parent)
    : QObject(parent)
    , m_theme(KelmarTheme::build(BrandPalette::kelmar(), false))
{
}

KelmarStyle *KelmarStyle::create(QQmlEngine *engine, QJSEngine *)
{
    if (auto *style = engine->property(styleProperty).value<KelmarStyle *>()) {
        QJSEngine::setObjectOwnership(style, QJSEngine::CppOwnership);
        return style;
    }
    auto *style = new KelmarStyle(engine);
    // The engine is already the QObject parent and deletes the style, so the JavaScript collector
    // must not own it too.
    QJSEngine::setObjectOwnership(style, QJSEngine::CppOwnership);
    return style;
}

void KelmarStyle::install(QQmlEngine &engine, KelmarStyle *style)
{
    engine.setProperty(styleProperty, QVariant::fromValue(style));
}

void KelmarStyle::apply(const KelmarTheme &theme)
{
    if (theme == m_theme)
        return;
    m_theme = theme;
    emit changed();
}

void KelmarStyle::setTextScale(double scale)
{
    if (qFuzzyCompare(scale, m_textScale))
        return;
    m_textScale = scale;
    emit changed();
}

void KelmarStyle::setReducedMotion(bool reduced)
{
    if (reduced == m_reducedMotion)
        return;
    m_reducedMotion = reduced;
    emit changed();
}

void KelmarStyle::setFontFamily(const QString &family)
{
    if (family == m_fontFamily)
        return;
    m_fontFamily = family;
    emit changed();
}

bool KelmarStyle::segmentsFit(const QStringList &labels, double width, bool compact, bool expand) const
{
    if (width <= 0 || labels.isEmpty())
        return true;
    QFont font(m_fontFamily);
    // Adding 0.5 before the cut rounds to the nearest pixel: 15 at scale 1.5 gives 22.5, so 23.
    font.setPixelSize(int((compact ? KelmarTokens::textSmall() : KelmarTokens::textLabel()) * m_textScale + 0.5));
    font.setWeight(QFont::Bold);
    const QFontMetricsF metrics(font);
    const double padding = 2 * (compact ? 6 : 8);
    const qsizetype count = labels.size();
    if (expand) {
        // Equal shares, so the widest label decides: three labels in 316 get (316 - 8 - 8) / 3 =
        // 100 each, which leaves 84 for text at padding 16.
        const double share = (width - 8 - 4 * double(count - 1)) / double(count);
        for (const QString &label : labels)
            if (metrics.horizontalAdvance(label) + padding > share)
                return false;
        return true;
    }
    double need = 8 + 4 * double(count - 1);
    for (const QString &label : labels)
        need += metrics.horizontalAdvance(label) + padding;
    return need <= width;
}
