// The look's arithmetic and rules: the brand palette from a brand colour, its JSON forms, the base
// theme of both modes, the contrast of every text and background pair the screens draw, the mode in
// effect against the desktop's scheme, reduced motion, and the theme's palette reaching the
// toolkit's own text field.

#include "app/ui/core/kds_colors.h"
#include "kit/theme/brand_palette.h"
#include "kit/theme/kelmar_look.h"
#include "kit/theme/kelmar_theme.h"
#include "kit/theme/network_theme.h"
#include "kit/theme/network_theme_controller.h"
#include "kit/theme/theme_choice.h"

#include <QGuiApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

namespace {

// Compares palettes and themes built from brand colours with written-out hex values, and measures
// whether text stays readable on its background. The free functions turn a built theme or kitchen
// colour set into a list of Pair values, and failures() reduces that list to a text that is empty
// when all is well. The tests of the look keep their settings in a local hash reached through read
// and write lambdas, so a second object built over the same hash acts as the next start. Data
// slots feed the test slot of the same name, and main has to choose the toolkit style before the
// QML test loads its window.
QColor hex(const char *text)
{
    // The optional is dereferenced unchecked, so callers must pass a text that parseHexColor
    // accepts, which means six hex digits as the rows of colourTexts_data show.
    return *parseHexColor(QString::fromLatin1(text));
}

// Brand colours of every kind: the program's own, purple, orange, a very light and a very dark
// one, the extremes, a grey, and a mid-light violet on which neither white nor dark text reads well.
const char *const brands[] = {"#15803D", "#7C3AED", "#F97316", "#FEF9C3", "#0B0B0F", "#FFFFFF",
                              "#000000", "#808080", "#8B5CF6", "#FACC15", "#0EA5E9", "#E11D48"};

// One text (or mark) on one background, and the ratio it needs: 4.5 for text, 3 for large text
// and for the marks that identify a control.
struct Pair
{
    // Goes into the failure text only, so it should tell the reader which control to look at.
    QString name;
    QColor foreground;
    QColor background;
    // A lower bound that counts as met when the ratio equals it, because failures() reports only
    // ratios strictly below it.
    double needed;
};

// Every pair the kit's controls and the entry screens draw with the base theme.
QList<Pair> basePairs(const KelmarTheme &t)
{
    // A short name for the theme's own neutrals. The pairs below copy their colours, so the
    // returned list may outlive the theme, which everyPairReadsInBothModes passes as a temporary.
    const KelmarNeutrals &n = t.neutrals;
    // Most colours follow the theme, but the danger button's white on red is written out and is
    // therefore the same in both modes. The snack bar pair swaps its sides: dark mode puts ink on
    // surface, light mode puts surface on ink. A new control's colours are checked only once they
    // are added here.
    QList<Pair> pairs{
        {"ink on page", n.ink, n.page, 4.5},
        {"ink on surface", n.ink, n.surface, 4.5},
        {"ink on subtle fill", n.ink, n.subtle, 4.5},
        {"muted ink on page", n.inkMuted, n.page, 4.5},
        {"muted ink on surface", n.inkMuted, n.surface, 4.5},
        {"secondary ink on page (notes, field labels)", n.inkSecondary, n.page, 4.5},
        {"secondary ink on surface", n.inkSecondary, n.surface, 4.5},
        {"typed text in a field", t.fieldInk(), n.surface, 4.5},
        {"hint in an empty field", t.placeholderInk(), n.surface, 4.5},
        {"selected text in a field", t.onSelection(), t.selection(), 4.5},
        {"error line under a field", t.error(), n.surface, 4.5},
        {"error line on the page", t.error(), n.page, 4.5},
        {"error snack bar", t.onError(), t.error(), 4.5},
        {"button label on the action colour", t.onAction(), t.action(), 4.5},
        {"action colour against the surface", t.action(), n.surface, 3},
        {"selected segment or chip", t.palette.onSoft, t.palette.soft, 4.5},
        {"brand ink on the surface", t.brand.ink, n.surface, 4.5},
        {"text link on the page", t.brand.ink, n.page, 4.5},
        {"danger button label", QColor(255, 255, 255), QColor(0xB4, 0x23, 0x18), 4.5},
        {"field border", n.controlBorder, n.surface, 3},
        {"snack bar / tool tip", t.dark ? n.ink : n.surface, t.dark ? n.surface : n.ink, 4.5},
        {"dark tool tip", n.ink, n.line, 4.5},
    };
    // Each name becomes the start of three pair names, so a failure says which status it belongs
    // to, such as "warning ink on its tint".
    const std::pair<const char *, StatusColors> statuses[] = {
        {"warning", t.warning}, {"info", t.info}, {"danger", t.danger}, {"neutral", t.neutral}, {"brand", t.brand}};
    // Five statuses with three pairs each add 15 entries to the 22 above, which makes 37 pairs for
    // one theme.
    for (const auto &[name, pair] : statuses) {
        const QString kind = QString::fromLatin1(name);
        pairs.append({kind + " ink on its tint", pair.ink, pair.tint, 4.5});
        pairs.append({kind + " ink on the surface", pair.ink, n.surface, 4.5});
        // A callout's body stands in the neutral ink on the pair's tint.
        pairs.append({kind + " callout body", t.neutral.ink, pair.tint, 4.5});
    }
    return pairs;
}

// The kitchen's own pairs of one brightness.
QList<Pair> kitchenPairs(const KdsColors &c)
{
    using K = KdsColor;
    // Looks both colours up in c by role. The needed ratio defaults to that of text; the two
    // borders at the end of the list pass 3 instead.
    const auto pair = [&c](const char *name, K fg, K bg, double needed = 4.5) {
        return Pair{QString::fromLatin1(name), c[fg], c[bg], needed};
    };
    // An ink drawn on several backgrounds has one entry for each, since passing on one says
    // nothing about another: dangerInk is measured both on its own tint and on the plain card.
    return {
        pair("ink on page", K::ink, K::page),
        pair("ink on card", K::ink, K::card),
        pair("muted ink on page", K::inkMuted, K::page),
        pair("muted ink on card", K::inkMuted, K::card),
        pair("muted ink on the mode switch", K::inkMuted, K::well),
        pair("card text on an ink pill", K::card, K::ink),
        pair("attention ink on page", K::attentionInk, K::page),
        pair("head of a card", K::headInk, K::headTint),
        pair("warning head and blocks", K::warnInk, K::warnTint),
        pair("danger head and blocks", K::dangerInk, K::dangerTint),
        pair("late timer on a card", K::dangerInk, K::card),
        pair("waiting chip", K::waitingInk, K::waitingTint),
        pair("cooking chip", K::cookingInk, K::cookingTint),
        pair("ready chip", K::readyInk, K::readyTint),
        pair("ink on a ready line", K::ink, K::readyRow),
        pair("finished line on a card", K::doneInk, K::card),
        pair("finished line on a ready line", K::doneInk, K::readyRow),
        pair("removed ingredient", K::excludeInk, K::card),
        pair("comment block and count plaque", K::ink, K::commentTint),
        pair("late border", K::dangerBorder, K::card, 3),
        pair("new-task border", K::freshAccent, K::card, 3),
    };
}

// Gathers one line of text for each pair below its needed ratio instead of stopping at the first,
// so a single run shows everything a palette change has broken. An empty result means that all
// pairs pass; `where` names the brand and mode in each line.
QString failures(const QString &where, const QList<Pair> &pairs)
{
    QString out;
    for (const Pair &p : pairs) {
        const double ratio = contrastRatio(p.foreground, p.background);
        // The comparison uses the unrounded ratio while the text shows two decimals, so 4.496
        // fails and is printed as "4.50:1, needs 4.5:1". The arg() calls depend on their order:
        // the first fills %1 to %4 at once, the next two take the lowest marker left, %5 and then
        // %6.
        if (ratio < p.needed)
            out += QStringLiteral("%1: %2 %3 on %4 is %5:1, needs %6:1\n")
                       .arg(where, p.name, hexOf(p.foreground), hexOf(p.background))
                       .arg(ratio, 0, 'f', 2)
                       .arg(p.needed);
    }
    return out;
}

} // namespace

// Qt Test runs the private slots in the order they stand here and calls a slot ending in _data for
// the rows of its namesake. The application palette is the one piece of application-wide state the
// slots change; modeInEffect sets it back before it ends.
class TestThemeColors : public QObject
{
    Q_OBJECT

private slots:
    // Rows cover the ends of the range as well as ordinary colours. The two lightest brands stay
    // unchanged as dark accent, while black is lifted to #A6A6A6. White, black and grey share one
    // soft tint, #ECECEC, and one dark tint, #292929.
    void paletteOfABrandColour_data()
    {
        // Each row streams its values in the order of these columns, and QFETCH asks for them by
        // the same name and type. A new column therefore needs a value in every row.
        QTest::addColumn<QString>("brand");
        QTest::addColumn<QString>("soft");
        QTest::addColumn<QString>("onSoft");
        QTest::addColumn<QString>("darkAccent");
        QTest::addColumn<QString>("darkSoft");
        QTest::newRow("own green") << "#15803D" << "#E5F3EA" << "#0E582A" << "#66E696" << "#1A3725";
        QTest::newRow("purple") << "#7C3AED" << "#EAE4F4" << "#28095D" << "#9F6EF2" << "#24183A";
        QTest::newRow("orange") << "#F97316" << "#F5EAE3" << "#632A03" << "#FB9651" << "#3C2515";
        QTest::newRow("very light") << "#FEF9C3" << "#F5F4E3" << "#5A5302" << "#FEF9C3" << "#3D3915";
        QTest::newRow("very dark") << "#0B0B0F" << "#EAEAED" << "#0B0B0F" << "#9898B3" << "#26262C";
        QTest::newRow("white") << "#FFFFFF" << "#ECECEC" << "#333333" << "#FFFFFF" << "#292929";
        QTest::newRow("black") << "#000000" << "#ECECEC" << "#000000" << "#A6A6A6" << "#292929";
        QTest::newRow("grey") << "#808080" << "#ECECEC" << "#333333" << "#A6A6A6" << "#292929";
        QTest::newRow("violet") << "#8B5CF6" << "#E9E3F4" << "#210561" << "#996FF7" << "#22173B";
    }

    // Checks the computed palette first and then what a theme of each mode makes of it, so a
    // failure in the first five comparisons points to the arithmetic and a later one to the theme.
    void paletteOfABrandColour()
    {
        QFETCH(QString, brand);
        QFETCH(QString, soft);
        QFETCH(QString, onSoft);
        QFETCH(QString, darkAccent);
        QFETCH(QString, darkSoft);
        const BrandPalette p = BrandPalette::compute(*parseHexColor(brand));
        // Compared as text, not as QColor: QColor equality also looks at the colour model and at
        // 16-bit channels, so a computed colour could differ from a parsed one with the same hex
        // digits.
        QCOMPARE(hexOf(p.color), brand);
        QCOMPARE(hexOf(p.soft), soft);
        QCOMPARE(hexOf(p.onSoft), onSoft);
        QCOMPARE(hexOf(p.darkAccent), darkAccent);
        QCOMPARE(hexOf(p.darkSoft), darkSoft);

        // Light mode sees the palette as it is; dark mode reads the dark tint and accent as its soft pair.
        const KelmarTheme light = KelmarTheme::build(p, false);
        const KelmarTheme dark = KelmarTheme::build(p, true);
        QCOMPARE(light.palette, p);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // argument.
        QCOMPARE(light.brand, (StatusColors{p.onSoft, p.soft}));
        // In dark mode the palette's soft pair is replaced while the brand colour stays. For the
        // purple row, soft becomes #24183A and onSoft becomes #9F6EF2, but color is still #7C3AED.
        QCOMPARE(dark.palette.soft, p.darkSoft);
        QCOMPARE(dark.palette.onSoft, p.darkAccent);
        QCOMPARE(dark.palette.color, p.color);
        QCOMPARE(dark.palette.darkAccent, p.darkAccent);
        QCOMPARE(dark.brand, (StatusColors{p.darkAccent, p.darkSoft}));

        // Through JSON and back.
        QCOMPARE(BrandPalette::fromJson(p.toJson()), p);
    }

    // Ties the built-in palette to compute(), so a change in the arithmetic has to reach the
    // program's own green as well and cannot leave it with stale values.
    void ownPaletteIsTheDefault()
    {
        QCOMPARE(BrandPalette::kelmar(), BrandPalette::compute(hex("#15803D")));
        const NetworkTheme own = NetworkTheme::kelmar();
        QCOMPARE(own.version, QStringLiteral("kelmar|no-logo"));
        // The program's own theme belongs to no company, so these are none, which themeJson tells
        // apart from an empty text.
        QVERIFY(!own.companyId && !own.brandColor && !own.logoUrl);
    }

    // The accepted form is exactly six hex digits, with or without "#", in either case, with
    // blanks allowed around it but not inside.
    void colourTexts_data()
    {
        // The column holds a JSON value, not a string, so that rows can pass a number, null or an
        // array as a server's reply might.
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("expected"); // empty: none
        QTest::newRow("upper case with #") << QJsonValue("#15803D") << "#15803D";
        QTest::newRow("lower case without #") << QJsonValue("15803d") << "#15803D";
        QTest::newRow("surrounding spaces") << QJsonValue("  #15803D \n") << "#15803D";
        QTest::newRow("five digits") << QJsonValue("#15803") << "";
        QTest::newRow("seven digits") << QJsonValue("#15803D0") << "";
        // QColor's own parser would take this form, and colour names such as the "green" of the
        // next row, so these two rows keep parseHexColor stricter than QColor.
        QTest::newRow("eight digits with alpha") << QJsonValue("#FF15803D") << "";
        QTest::newRow("name") << QJsonValue("green") << "";
        QTest::newRow("inner space") << QJsonValue("#158 03D") << "";
        // The number 1409085 has the hex digits of the green, yet it gives no colour because it is
        // not a text.
        QTest::newRow("number") << QJsonValue(0x15803D) << "";
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "";
        QTest::newRow("array") << QJsonValue(QJsonArray{"#15803D"}) << "";
    }

    void colourTexts()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, expected);
        const std::optional<QColor> color = parseHexColor(value);
        QCOMPARE(color.has_value(), !expected.isEmpty());
        // Rows that expect no colour end here; the comparison above has already made sure that a
        // value is present exactly when one is expected.
        if (color)
            QCOMPARE(hexOf(*color), expected);
    }

    // Starts from one complete object and spoils a copy of it in a single respect at a time, so
    // each refusal can be put down to that one change.
    void themeJson()
    {
        const QJsonObject palette = BrandPalette::compute(hex("#7C3AED")).toJson();
        const QJsonObject whole{{"companyId", "c1"}, {"brandColor", "#7c3aed"}, {"palette", palette},
                                {"logoUrl", "https://cdn.example/logo.png"}, {"version", "v7"}};
        const std::optional<NetworkTheme> theme = NetworkTheme::fromJson(whole);
        QVERIFY(theme);
        QCOMPARE(theme->companyId, QStringLiteral("c1"));
        // The brand colour is kept as it was sent, in lower case here, and is not rewritten in the
        // form hexOf gives.
        QCOMPARE(theme->brandColor, QStringLiteral("#7c3aed"));
        QCOMPARE(theme->logoUrl, QStringLiteral("https://cdn.example/logo.png"));
        // Both sides are optionals, so a theme that could not be read back would count as a
        // difference.
        QCOMPARE(NetworkTheme::fromJson(theme->toJson()), theme);

        // Empty or non-text company and logo become none; the brand colour is kept whenever it is a text.
        QJsonObject loose = whole;
        loose.insert("companyId", "");
        loose.insert("logoUrl", 5);
        loose.insert("brandColor", "");
        const std::optional<NetworkTheme> looseTheme = NetworkTheme::fromJson(loose);
        QVERIFY(looseTheme);
        QVERIFY(!looseTheme->companyId && !looseTheme->logoUrl);
        // An empty optional never equals a QString, so this passes only if an empty text was kept,
        // not turned into none as it is for the company and the logo.
        QCOMPARE(looseTheme->brandColor, QString());
        const QJsonObject written = looseTheme->toJson();
        // All five keys are written even when a value is none; the missing ones appear as JSON
        // null, which the next line checks.
        QCOMPARE(written.keys().size(), 5);
        QVERIFY(written.value("companyId").isNull() && written.value("logoUrl").isNull());

        // No theme without a readable palette and a text version.
        QJsonObject noVersion = whole;
        noVersion.insert("version", 7);
        QVERIFY(!NetworkTheme::fromJson(noVersion));
        QJsonObject badPalette = whole;
        // A copy, because removing the key from `palette` itself would also change what later
        // checks see. One missing colour is enough to make the whole theme unreadable.
        QJsonObject brokenPalette = palette;
        brokenPalette.remove("darkSoft");
        badPalette.insert("palette", brokenPalette);
        QVERIFY(!NetworkTheme::fromJson(badPalette));
        QVERIFY(!NetworkTheme::fromJson(QJsonValue("theme")));
    }

    // The same brand can act through different colours in the two modes. Orange has a contrast of
    // about 2.8:1 against white, below the 3 a control's mark needs, so light mode uses its dark
    // onSoft, while dark mode can use the orange itself.
    void actionColour_data()
    {
        QTest::addColumn<QString>("brand");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("role"); // which colour acts: color, onSoft or darkAccent
        QTest::newRow("own green, light") << "#15803D" << false << "color";
        QTest::newRow("own green, dark") << "#15803D" << true << "color";
        QTest::newRow("pale yellow, light") << "#FFF176" << false << "onSoft";
        QTest::newRow("orange, light") << "#F97316" << false << "onSoft";
        QTest::newRow("orange, dark") << "#F97316" << true << "color";
        QTest::newRow("near black, dark") << "#0B0B0F" << true << "darkAccent";
        // Stands out from white, but neither white nor dark text reaches 4.5:1 on it.
        QTest::newRow("mid violet, light") << "#8B5CF6" << false << "onSoft";
        QTest::newRow("mid violet, dark") << "#8B5CF6" << true << "darkAccent";
    }

    void actionColour()
    {
        QFETCH(QString, brand);
        QFETCH(bool, dark);
        QFETCH(QString, role);
        const BrandPalette p = BrandPalette::compute(*parseHexColor(brand));
        const KelmarTheme t = KelmarTheme::build(p, dark);
        // Any role other than the first two is taken as darkAccent, so a misspelt role in a row
        // would be compared with that colour.
        const QColor expected = role == u"color" ? p.color : role == u"onSoft" ? p.onSoft : p.darkAccent;
        QCOMPARE(hexOf(t.action()), hexOf(expected));
        // The label colour has to be chosen from the colour that acts, not from the brand: for
        // orange in light mode it must read on #632A03, not on #F97316.
        QCOMPARE(t.onAction(), readableOn(t.action()));
    }

    // The written-out values pin the exact shades. The contrast test alone would accept any other
    // colours that are readable.
    void errorColours()
    {
        const KelmarTheme light = KelmarTheme::build(BrandPalette::kelmar(), false);
        QCOMPARE(light.error(), hex("#B42318"));
        QCOMPARE(light.onError(), hex("#FFFFFF"));
        // Dark mode: the danger ink is the error colour (it reads on the surface), its tint the text on it.
        const KelmarTheme dark = KelmarTheme::build(BrandPalette::kelmar(), true);
        QCOMPARE(dark.error(), hex("#FF8A80"));
        QCOMPARE(dark.onError(), hex("#3D1A18"));
        QCOMPARE(dark.fieldInk(), hex("#F2F3F5"));
    }

    // The text sizes themselves are the design tokens of kit/controls; the theme gives their
    // letter spacing.
    void letterSpacing()
    {
        // Small text is set slightly wider and larger text closer, so the sign changes between 11
        // and 14.
        QCOMPARE(interTracking(11), 0.05);
        QCOMPARE(interTracking(14), -0.09);
        QCOMPARE(interTracking(22), -0.40);
    }

    // Measures 12 brands in two modes with 37 pairs each, then the kitchen's 21 pairs in both
    // brightnesses: 930 ratios in all. The single check stands after the loops so that the message
    // lists all failures together.
    void everyPairReadsInBothModes()
    {
        QString out;
        for (const char *brand : brands) {
            const BrandPalette palette = BrandPalette::compute(hex(brand));
            for (const bool dark : {false, true}) {
                const QString where = QStringLiteral("%1 %2").arg(QLatin1String(brand), dark ? "dark" : "light");
                out += failures(where, basePairs(KelmarTheme::build(palette, dark)));
            }
        }
        // The kitchen's colours are built from the brightness alone, so they are measured outside
        // the brand loop.
        for (const bool dark : {false, true})
            out += failures(QStringLiteral("kitchen %1").arg(dark ? "dark" : "light"), kitchenPairs(KdsColors::from(dark)));
        QVERIFY2(out.isEmpty(), qPrintable(QStringLiteral("\n") + out));
    }

    // One look goes through all its sources in turn: the fallback, an explicit choice, the
    // desktop's palette, the host's answer and the network's theme. Each step starts from the mode
    // the step before has left.
    void modeInEffect()
    {
        // Put back after each part that sets a palette, because the application palette is shared
        // with the slots that run later.
        const QPalette original = QGuiApplication::palette();
        QHash<QString, QString> stored;
        const auto write = [&stored](const QString &key, const std::optional<QString> &value) {
            if (value)
                stored.insert(key, *value);
            else
                stored.remove(key);
        };
        // A missing key has to come back as none and not as an empty text, so that the objects can
        // tell "never stored" from a stored value.
        const auto read = [&stored](const QString &key) -> std::optional<QString> {
            if (!stored.contains(key))
                return std::nullopt;
            return stored.value(key);
        };
        KelmarThemeChoice choice(std::nullopt, write);
        NetworkThemeController network(read, write);
        // Created after the choice and the network controller whose changes it follows, and so
        // destroyed before them.
        KelmarLook look(choice, &network, read, write);
        QSignalSpy changed(&look, &KelmarLook::changed);
        // No choice: the fallback, dark.
        QVERIFY(look.dark());
        QCOMPARE(look.theme(), KelmarTheme::build(BrandPalette::kelmar(), true));

        choice.choose(KelmarThemeMode::light);
        QVERIFY(!look.dark());
        QCOMPARE(changed.size(), 1);

        // "system" follows the desktop's palette, now and when it changes.
        QPalette light = original;
        // The two palettes differ in the window colour alone, so that is what decides between
        // light and dark here.
        light.setColor(QPalette::Window, QColor(0xEF, 0xEF, 0xEF));
        QPalette darkPalette = original;
        darkPalette.setColor(QPalette::Window, QColor(0x20, 0x20, 0x24));
        QGuiApplication::setPalette(light);
        choice.choose(KelmarThemeMode::system);
        QVERIFY(!look.dark());
        // The changes caused by choosing "system" are dropped, so that the count below belongs to
        // the palette switch alone.
        changed.clear();
        QGuiApplication::setPalette(darkPalette);
        // Waits with the event loop running, since the news of a new application palette may
        // arrive as an event and not within setPalette().
        QTRY_VERIFY(look.dark());
        QCOMPARE(changed.size(), 1);
        QGuiApplication::setPalette(light);
        QTRY_VERIFY(!look.dark());
        QGuiApplication::setPalette(original);

        // The host's word on the desktop's scheme goes before the palette's.
        std::optional<bool> hostDark = true;
        // The first callback answers for the desktop's scheme; the second, left empty, is the one
        // reducedMotion uses. Passing no network controller is allowed.
        KelmarLook hosted(choice, nullptr, read, write, {[&hostDark] { return hostDark; }, {}});
        // The palette now says light while the host says dark, so a dark result can come only from
        // the host.
        QGuiApplication::setPalette(light);
        QVERIFY(hosted.dark());
        hostDark.reset();
        // The look cannot notice that a local variable has changed, so update() makes it ask
        // again. With the host silent, the light palette decides.
        hosted.update();
        QVERIFY(!hosted.dark());
        QGuiApplication::setPalette(original);

        // The network's palette is used as soon as its theme changes.
        choice.choose(KelmarThemeMode::dark);
        NetworkTheme purple = NetworkTheme::kelmar();
        purple.palette = BrandPalette::compute(hex("#7C3AED"));
        purple.version = QStringLiteral("p");
        purple.companyId = QStringLiteral("c1");
        // Choosing dark may itself have reported a change, so the spy is emptied before the
        // network's theme is applied.
        changed.clear();
        network.apply(purple);
        QCOMPARE(changed.size(), 1);
        // The mode is dark, so the purple's dark accent, #9F6EF2, appears as the soft pair's ink.
        QCOMPARE(look.theme().palette.onSoft, purple.palette.darkAccent);
    }

    // Three looks share one hash: the first stores the setting, the second finds it, and the third
    // hears an answer from the platform that contradicts it.
    void reducedMotion()
    {
        QHash<QString, QString> stored;
        const auto read = [&stored](const QString &key) -> std::optional<QString> {
            if (!stored.contains(key))
                return std::nullopt;
            return stored.value(key);
        };
        const auto write = [&stored](const QString &key, const std::optional<QString> &value) {
            if (value)
                stored.insert(key, *value);
        };
        KelmarThemeChoice choice;
        {
            // Lives in its own block so that it is gone before the next look is built, as it would
            // be after a real restart.
            KelmarLook look(choice, nullptr, read, write);
            QVERIFY(!look.reducedMotion());
            QSignalSpy changed(&look, &KelmarLook::changed);
            look.setReducedMotionSetting(true);
            QVERIFY(look.reducedMotion());
            QCOMPARE(changed.size(), 1);
            QCOMPARE(stored.value(KelmarLook::reducedMotionKey), QStringLiteral("1"));
        }
        // Kept across starts; what the platform says goes first.
        KelmarLook again(choice, nullptr, read, write);
        QVERIFY(again.reducedMotion());
        // Says no while the stored setting says yes, which shows which of the two wins. Once it is
        // reset, the stored "1" counts again.
        std::optional<bool> platform = false;
        KelmarLook platformSays(choice, nullptr, read, write, {{}, [&platform] { return platform; }});
        QVERIFY(!platformSays.reducedMotion());
        platform.reset();
        platformSays.update();
        QVERIFY(platformSays.reducedMotion());
    }

    // Loads a real text field and checks that the palette set on its window reaches it, first for
    // dark and then for light, so a second call has to replace the colours of the first.
    void toolkitFieldTakesTheThemeColours()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // The alias on the window lets the C++ side reach the inner field through an ordinary
        // property of the root object.
        component.setData("import QtQuick\nimport QtQuick.Controls\nWindow { width: 300; height: 100\n"
                          "  property alias field: field\n  TextField { id: field; text: \"typed\" } }",
                          QUrl());
        // Declared after the engine and the component, so the window is destroyed before them.
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window);
        auto *field = root->property("field").value<QObject *>();
        QVERIFY(field);
        const KelmarTheme dark = KelmarTheme::build(BrandPalette::kelmar(), true);
        // The style's own text colour is unreadable on the dark surface.
        QVERIFY(contrastRatio(field->property("color").value<QColor>(), dark.neutrals.surface) < 4.5);

        QVERIFY(kelmarApplyPalette(window, dark.controlsPalette()));
        QCOMPARE(field->property("color").value<QColor>(), dark.fieldInk());
        QCOMPARE(field->property("placeholderTextColor").value<QColor>(), dark.placeholderInk());
        QCOMPARE(field->property("selectionColor").value<QColor>(), dark.selection());

        const KelmarTheme light = KelmarTheme::build(BrandPalette::kelmar(), false);
        QVERIFY(kelmarApplyPalette(window, light.controlsPalette()));
        QCOMPARE(field->property("color").value<QColor>(), light.fieldInk());
        // A missing window is answered with false, so callers may pass the result of a failed
        // cast.
        QVERIFY(!kelmarApplyPalette(nullptr, light.controlsPalette()));
    }
};

// Written out because the style has to be set before any QML importing the Controls is loaded; it
// cannot be changed afterwards. The result of qExec is the exit code, zero when no test failed.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    TestThemeColors test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_theme_colors.moc"
