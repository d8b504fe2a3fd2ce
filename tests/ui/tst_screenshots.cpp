// Screenshots of the station screen with a realistic queue, light and dark, at 1280 × 720 and
// 1000 × 720, written into the build folder for review (not compared pixel by pixel).
#include "station_seed.h"
#include "ui_fixture.h"

#include "kit/theme/theme_choice.h"

#include <QDir>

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

private slots:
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
