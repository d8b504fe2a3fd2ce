// Screenshots of the station screen with a realistic queue, light and dark, at 1280 × 720 and
// 1000 × 720, and of the station, the sign-in with an error and the place screen in each look
// (light, dark, a purple and an orange network brand) and both languages, written into the build
// folder for review (not compared pixel by pixel).
#include "station_seed.h"
#include "ui_fixture.h"

#include "kit/controls/kelmar_style.h"
#include "kit/theme/network_theme.h"
#include "kit/theme/theme_choice.h"

#include <QDir>

namespace {

// A look of the screens: the light/dark choice and the network's brand colour (none: the
// program's own).
struct Look
{
    const char *name;
    bool dark;
    const char *brand;
};

const Look looks[] = {
    {"light", false, nullptr},
    {"dark", true, nullptr},
    {"purple-light", false, "#7C3AED"},
    {"purple-dark", true, "#7C3AED"},
    {"orange-light", false, "#F97316"},
    {"orange-dark", true, "#F97316"},
};

} // namespace

class TestScreenshots : public QObject
{
    Q_OBJECT

private:
    static QString folder()
    {
        const QString base = qEnvironmentVariable("KDS_BINARY_DIR", QDir::currentPath());
        const QString path = base + QStringLiteral("/screenshots");
        QDir().mkpath(path);
        return path;
    }

    static void save(UiFixture &f, const QString &name)
    {
        f.settle();
        const QImage image = f.window()->grabWindow();
        QVERIFY(!image.isNull());
        const QString file = folder() + u'/' + name + QStringLiteral(".png");
        QVERIFY2(image.save(file), qPrintable(file));
        qInfo().noquote() << "screenshot" << file;
    }

    static void useLook(UiFixture &f, const Look &look)
    {
        f.theme->choose(look.dark ? KelmarThemeMode::dark : KelmarThemeMode::light);
        if (!look.brand) {
            f.networkTheme->reset();
        } else {
            NetworkTheme theme;
            theme.companyId = f.server->demo().companyId;
            theme.brandColor = QString::fromLatin1(look.brand);
            theme.palette = BrandPalette::compute(QColor(QString::fromLatin1(look.brand)));
            theme.version = QStringLiteral("shots|") + QString::fromLatin1(look.brand);
            waitForTask(f.networkTheme->apply(theme));
        }
        QCOMPARE(f.look->dark(), look.dark);
        QCOMPARE(f.ui->style().theme().palette.color,
                 look.brand ? QColor(QString::fromLatin1(look.brand)) : BrandPalette::kelmar().color);
    }

    // Every look in both languages, of what the window shows now.
    static void saveLooks(UiFixture &f, const QString &what)
    {
        for (const char *language : {"ru", "kk"}) {
            f.language->choose(QString::fromLatin1(language));
            for (const Look &look : looks) {
                useLook(f, look);
                QTest::qWait(250); // the cross-fade of a change of mode
                save(f, QStringLiteral("%1-%2-%3").arg(what, QLatin1String(look.name), QLatin1String(language)));
            }
        }
        f.language->choose(QStringLiteral("ru"));
    }

    static void type(UiFixture &f, const QString &name, const QString &text)
    {
        QQuickItem *field = f.item(name);
        QVERIFY2(field, qPrintable(name));
        field->forceActiveFocus();
        for (const QChar c : text)
            QTest::keyClick(f.window(), c.toLatin1());
    }

private slots:
    // The station with its cards in every look and language.
    void stationLooks()
    {
        UiFixture f;
        seedStation(*f.server);
        f.pair(f.server->bindStation(f.server->demo().hotStationId));
        f.server->patchDevice(f.device.id, QJsonObject{{QStringLiteral("readyUndoSeconds"), 30}});
        KdsController &c = f.open({1280, 720});
        QVERIFY(f.waitFor(QStringLiteral("stationScreen")));
        QTRY_VERIFY(c.queue().active.size() >= 8);
        saveLooks(f, QStringLiteral("look-station"));

        // The error snack bar in the error colours of each mode.
        f.ui->screen().showText(f.ui->screen().strings().nobodyOnStation());
        for (const Look &look : {looks[0], looks[1]}) {
            useLook(f, look);
            QTest::qWait(250);
            QVERIFY(f.isShown(QStringLiteral("snackBar")));
            save(f, QStringLiteral("look-station-snack-%1-ru").arg(QLatin1String(look.name)));
        }
    }

    // The sign-in with a wrong password, then the place screen, in every look and language.
    void entryLooks()
    {
        UiFixture f;
        f.open({1280, 720}, UiFixture::quick(), false, f.server->base());
        f.directory->setProbeUrl(f.server->origin().toString() + QStringLiteral("/generate_204"));
        f.start();
        QVERIFY(f.waitFor(QStringLiteral("phoneField"), true, 15000));
        type(f, QStringLiteral("phoneField"), f.server->adminPhone());
        type(f, QStringLiteral("passwordField"), QStringLiteral("not-the-password"));
        QVERIFY(f.tap(QStringLiteral("signInButton")));
        QVERIFY(f.waitFor(QStringLiteral("passwordFieldError"), true, 15000));
        saveLooks(f, QStringLiteral("look-sign-in-error"));

        f.item(QStringLiteral("passwordField"))->forceActiveFocus();
        QTest::keyClick(f.window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(f.window(), Qt::Key_Backspace);
        type(f, QStringLiteral("passwordField"), f.server->adminPassword());
        QVERIFY(f.tap(QStringLiteral("signInButton")));
        QVERIFY(f.waitFor(QStringLiteral("bindSignedInAs"), true, 15000));
        QTest::qWait(500); // the options of the one branch arrive
        saveLooks(f, QStringLiteral("look-place"));
    }

    // The launch view with the brand mark: the drawn lockup in Russian, the wordmark and its
    // caption in Kazakh.
    void launch_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        QTest::newRow("ru light") << "ru" << false;
        QTest::newRow("kk dark") << "kk" << true;
    }

    void launch()
    {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        UiFixture f;
        f.open({1280, 720}, UiFixture::quick(), false);
        f.language->choose(language);
        f.theme->choose(dark ? KelmarThemeMode::dark : KelmarThemeMode::light);
        QVERIFY(f.waitFor(QStringLiteral("launchView")));
        save(f, QStringLiteral("launch-%1-%2").arg(language, dark ? u"dark" : u"light"));
    }

    void station_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QSize>("size");
        QTest::newRow("light 1280") << false << QSize(1280, 720);
        QTest::newRow("dark 1280") << true << QSize(1280, 720);
        QTest::newRow("light 1000") << false << QSize(1000, 720);
        QTest::newRow("dark 1000") << true << QSize(1000, 720);
        // A large screen draws its text 1.2 times larger.
        QTest::newRow("light 1920") << false << QSize(1920, 1080);
        // The smallest window the program allows.
        QTest::newRow("dark 480") << true << QSize(480, 600);
    }

    void station()
    {
        QFETCH(bool, dark);
        QFETCH(QSize, size);
        UiFixture f;
        seedStation(*f.server);
        f.pair(f.server->bindStation(f.server->demo().hotStationId));
        f.server->patchDevice(f.device.id, QJsonObject{{QStringLiteral("readyUndoSeconds"), 30}});
        KdsController &c = f.open(size, UiFixture::quick(), false);
        f.theme->choose(dark ? KelmarThemeMode::dark : KelmarThemeMode::light);
        f.start();
        QVERIFY(f.waitFor(QStringLiteral("stationScreen")));
        QTRY_VERIFY(c.queue().active.size() >= 8);
        const QString suffix = QStringLiteral("%1-%2x%3").arg(dark ? u"dark" : u"light").arg(size.width()).arg(size.height());
        save(f, QStringLiteral("station-") + suffix);

        // The dishes view of the same queue.
        QVERIFY(f.tap(QStringLiteral("mode-dishes")));
        QVERIFY(f.waitFor(QStringLiteral("dishesView")));
        save(f, QStringLiteral("dishes-") + suffix);
        QVERIFY(f.tap(QStringLiteral("mode-orders")));

        // The card menu and the screen menu over it.
        const QString first = c.queue().active.at(1).id;
        QVERIFY(f.tap(QStringLiteral("menu-") + first));
        QVERIFY(f.waitFor(QStringLiteral("closeCardMenu")));
        QTest::qWait(300);
        save(f, QStringLiteral("card-menu-") + suffix);
        QTest::keyClick(f.window(), Qt::Key_Escape);
        QVERIFY(f.waitFor(QStringLiteral("closeCardMenu"), false));
        QVERIFY(f.tap(QStringLiteral("deviceMenu")));
        QVERIFY(f.waitFor(QStringLiteral("closeMenu")));
        QTest::qWait(300);
        save(f, QStringLiteral("screen-menu-") + suffix);
        QTest::keyClick(f.window(), Qt::Key_Escape);
        QVERIFY(f.waitFor(QStringLiteral("closeMenu"), false));

        // Offline: a tap waits to be sent.
        f.server->stopListening();
        const KitchenTask *cooking = nullptr;
        for (const KitchenTask &t : c.queue().active)
            if (t.status == u"COOKING")
                cooking = &t;
        QVERIFY(cooking);
        const QString cookingId = cooking->id;
        waitForTask(c.markDish(*cooking, cooking->items.last()));
        QTRY_VERIFY(!c.online());
        // The row shows the card with the waiting tap.
        QQuickItem *row = f.item(QStringLiteral("cardRow"));
        const int index = f.station()->cards()->indexOfKey(QStringLiteral("task-") + cookingId);
        QVERIFY(row && index >= 0);
        QMetaObject::invokeMethod(row, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 0));
        save(f, QStringLiteral("offline-tap-") + suffix);
    }
};

QTEST_MAIN(TestScreenshots)
#include "tst_screenshots.moc"
