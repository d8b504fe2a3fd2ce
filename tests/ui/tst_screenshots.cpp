// Screenshots of the station screen with a realistic queue, light and dark, at 1280 × 720 and
// 1000 × 720, and of the station, the sign-in with an error and the place screen in each look
// (light, dark, a purple and an orange network brand) and both languages, written into the build
// folder for review (not compared pixel by pixel).
#include "assembly_seed.h"
#include "board_seed.h"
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
    // Goes into the picture's file name, so it must differ from look to look: a repeated name
    // would overwrite the earlier picture.
    const char *name;
    bool dark;
    // Null makes useLook reset the network theme; otherwise it is a "#RRGGBB" text that QColor
    // parses and BrandPalette computes the palette from.
    const char *brand;
};

// The order matters at the start: stationLooks takes looks[0] and looks[1] as the light and dark
// pair without a brand. New looks belong after them.
const Look looks[] = {
    {"light", false, nullptr},
    {"dark", true, nullptr},
    {"purple-light", false, "#7C3AED"},
    {"purple-dark", true, "#7C3AED"},
    {"orange-light", false, "#F97316"},
    {"orange-dark", true, "#F97316"},
};

} // namespace

// Light and dark, on a 1280 × 720 and a 1920 × 1080 screen.
void addRoleRows()
{
    // Shared by assembly and stopList. The column names and types must match their QFETCH lines,
    // or the tests stop at the fetch.
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QSize>("size");
    QTest::newRow("light 1280") << false << QSize(1280, 720);
    QTest::newRow("dark 1280") << true << QSize(1280, 720);
    QTest::newRow("light 1920") << false << QSize(1920, 1080);
    QTest::newRow("dark 1920") << true << QSize(1920, 1080);
}

// Nothing here compares pictures. A test fails when a screen, a state or a saved file does not
// come about, so the waits before each save decide what the picture is worth.
class TestScreenshots : public QObject
{
    Q_OBJECT

private:
    // Called for each picture. mkpath also creates missing parents and succeeds on a folder that
    // is already there, so no separate set-up step is needed. Without KDS_BINARY_DIR the pictures
    // land under the current directory.
    static QString folder()
    {
        const QString base = qEnvironmentVariable("KDS_BINARY_DIR", QDir::currentPath());
        const QString path = base + QStringLiteral("/screenshots");
        QDir().mkpath(path);
        return path;
    }

    // Saves what the window shows now as <name>.png; a file of the same name from an earlier run
    // is replaced. QVERIFY inside a helper marks the test failed but returns only from the helper,
    // so the calling test runs on to its next step.
    static void save(UiFixture &f, const QString &name)
    {
        // Settling comes before the grab, so that changes still under way are not caught half
        // drawn.
        f.settle();
        const QImage image = f.window()->grabWindow();
        QVERIFY(!image.isNull());
        const QString file = folder() + u'/' + name + QStringLiteral(".png");
        QVERIFY2(image.save(file), qPrintable(file));
        qInfo().noquote() << "screenshot" << file;
    }

    // Brings the window into one look and checks that it took effect: first the mode, then the
    // brand, then both are compared with what the look asks for. It does not wait for the fade of
    // the mode, so callers that switch looks on a visible screen pause before saving.
    static void useLook(UiFixture &f, const Look &look)
    {
        f.theme->choose(look.dark ? KelmarThemeMode::dark : KelmarThemeMode::light);
        if (!look.brand) {
            // Needed because the looks follow one another in one window: after "orange-dark" in
            // Russian comes "light" in Kazakh, which would otherwise keep the orange brand.
            f.networkTheme->reset();
        } else {
            NetworkTheme theme;
            theme.companyId = f.server->demo().companyId;
            theme.brandColor = QString::fromLatin1(look.brand);
            theme.palette = BrandPalette::compute(QColor(QString::fromLatin1(look.brand)));
            // The version carries the colour, for example "shots|#7C3AED", so the two brands never
            // share one, while the light and dark looks of a brand do.
            theme.version = QStringLiteral("shots|") + QString::fromLatin1(look.brand);
            // Waits until the theme is applied, since the palette is compared right below.
            waitForTask(f.networkTheme->apply(theme));
        }
        QCOMPARE(f.look->dark(), look.dark);
        // A look without a brand must fall back to the program's own palette, which also proves
        // that the reset worked.
        QCOMPARE(f.ui->style().theme().palette.color,
                 look.brand ? QColor(QString::fromLatin1(look.brand)) : BrandPalette::kelmar().color);
    }

    // Every look in both languages, of what the window shows now.
    static void saveLooks(UiFixture &f, const QString &what)
    {
        // Two languages times six looks give twelve pictures a call, named like
        // "look-station-purple-dark-kk.png".
        for (const char *language : {"ru", "kk"}) {
            f.language->choose(QString::fromLatin1(language));
            for (const Look &look : looks) {
                useLook(f, look);
                QTest::qWait(250); // the cross-fade of a change of mode
                save(f, QStringLiteral("%1-%2-%3").arg(what, QLatin1String(look.name), QLatin1String(language)));
            }
        }
        // Leaves the window in Russian for the caller's next steps: the snack bar pictures of
        // stationLooks carry "-ru" in their names. The look is not put back and stays the last
        // one, "orange-dark".
        f.language->choose(QStringLiteral("ru"));
    }

    // Types key by key into the focused field, adding to the text already there. toLatin1 gives 0
    // for a character outside Latin-1, so this serves phone numbers and Latin passwords, not
    // Cyrillic text.
    static void type(UiFixture &f, const QString &name, const QString &text)
    {
        QQuickItem *field = f.item(name);
        QVERIFY2(field, qPrintable(name));
        // Key events are sent to the window, which passes them to the item with active focus;
        // without this line they would miss the field.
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
        // The patch is addressed by the id of the paired device, so it has to follow pair(); being
        // made before open(), it is in place when the program first asks the server.
        f.server->patchDevice(f.device.id, QJsonObject{{QStringLiteral("readyUndoSeconds"), 30}});
        KdsController &c = f.open({1280, 720});
        QVERIFY(f.waitFor(QStringLiteral("stationScreen")));
        // The screen can be shown before its orders are there; waiting for eight active tasks
        // keeps half-filled rows out of the pictures.
        QTRY_VERIFY(c.queue().active.size() >= 8);
        saveLooks(f, QStringLiteral("look-station"));

        // The error snack bar in the error colours of each mode.
        f.ui->screen().showText(f.ui->screen().strings().nobodyOnStation());
        // The message is shown once, before this loop, and has to last through both looks. That is
        // why it is checked again just before each save.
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
        // Set between open() and start(), so that the program already has the local server's probe
        // address when it begins to work.
        f.directory->setProbeUrl(f.server->origin().toString() + QStringLiteral("/generate_204"));
        f.start();
        QVERIFY(f.waitFor(QStringLiteral("phoneField"), true, 15000));
        type(f, QStringLiteral("phoneField"), f.server->adminPhone());
        // Must differ from the server's real password: the test waits for the field's error next,
        // and a successful sign-in would leave this page.
        type(f, QStringLiteral("passwordField"), QStringLiteral("not-the-password"));
        QVERIFY(f.tap(QStringLiteral("signInButton")));
        QVERIFY(f.waitFor(QStringLiteral("passwordFieldError"), true, 15000));
        saveLooks(f, QStringLiteral("look-sign-in-error"));

        // The field still holds the wrong password and type() only adds to it, so everything is
        // selected and deleted before the right one is typed.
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
        // The last argument holds back the start, and this test never calls start(), so the launch
        // view stays up for the picture instead of giving way to the next screen.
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

    // One session gives five pictures: orders, dishes, card menu, screen menu and offline. Each
    // step undoes what it opened before the next begins, and the offline step comes last because
    // the server is not started again.
    void station()
    {
        QFETCH(bool, dark);
        QFETCH(QSize, size);
        UiFixture f;
        seedStation(*f.server);
        f.pair(f.server->bindStation(f.server->demo().hotStationId));
        f.server->patchDevice(f.device.id, QJsonObject{{QStringLiteral("readyUndoSeconds"), 30}});
        // Opened without starting, so that the theme is chosen before the station appears and no
        // fade between modes gets into the first picture.
        KdsController &c = f.open(size, UiFixture::quick(), false);
        f.theme->choose(dark ? KelmarThemeMode::dark : KelmarThemeMode::light);
        f.start();
        QVERIFY(f.waitFor(QStringLiteral("stationScreen")));
        QTRY_VERIFY(c.queue().active.size() >= 8);
        // Keeps the rows' files apart, for example "station-dark-480x600.png". The size is part of
        // it because the same mode is drawn at several sizes.
        const QString suffix = QStringLiteral("%1-%2x%3").arg(dark ? u"dark" : u"light").arg(size.width()).arg(size.height());
        save(f, QStringLiteral("station-") + suffix);

        // The dishes view of the same queue.
        QVERIFY(f.tap(QStringLiteral("mode-dishes")));
        QVERIFY(f.waitFor(QStringLiteral("dishesView")));
        save(f, QStringLiteral("dishes-") + suffix);
        // Back to the cards, since the next tap is on a card's menu button.
        QVERIFY(f.tap(QStringLiteral("mode-orders")));

        // The card menu and the screen menu over it.
        const QString first = c.queue().active.at(1).id;
        // Despite its name, this is the second task of the queue, at index 1. The wait for eight
        // active tasks above makes the index valid.
        QVERIFY(f.tap(QStringLiteral("menu-") + first));
        QVERIFY(f.waitFor(QStringLiteral("closeCardMenu")));
        // waitFor returns as soon as the close button is shown; the pause lets the menu finish
        // opening before it is drawn.
        QTest::qWait(300);
        save(f, QStringLiteral("card-menu-") + suffix);
        QTest::keyClick(f.window(), Qt::Key_Escape);
        // Waits until the menu is really gone, as the next tap is aimed at a button of the screen
        // beneath it.
        QVERIFY(f.waitFor(QStringLiteral("closeCardMenu"), false));
        QVERIFY(f.tap(QStringLiteral("deviceMenu")));
        QVERIFY(f.waitFor(QStringLiteral("closeMenu")));
        QTest::qWait(300);
        save(f, QStringLiteral("screen-menu-") + suffix);
        QTest::keyClick(f.window(), Qt::Key_Escape);
        QVERIFY(f.waitFor(QStringLiteral("closeMenu"), false));

        // Offline: a tap waits to be sent.
        f.server->stopListening();
        // The loop has no break, so this ends up at the last cooking task in the queue, or stays
        // null if none is cooking, which the check below reports.
        const KitchenTask *cooking = nullptr;
        for (const KitchenTask &t : c.queue().active)
            if (t.status == u"COOKING")
                cooking = &t;
        QVERIFY(cooking);
        // Copied before the dish is marked: the pointer leads into the controller's queue, which
        // marking may change, while the id is still needed to find the card.
        const QString cookingId = cooking->id;
        waitForTask(c.markDish(*cooking, cooking->items.last()));
        QTRY_VERIFY(!c.online());
        // The row shows the card with the waiting tap.
        QQuickItem *row = f.item(QStringLiteral("cardRow"));
        // The cards are looked up by the same "task-<id>" key as elsewhere; a negative index means
        // the card is not in the row.
        const int index = f.station()->cards()->indexOfKey(QStringLiteral("task-") + cookingId);
        QVERIFY(row && index >= 0);
        // Mode 0 is the view's Beginning: the card is scrolled to the start of the row. At 480
        // pixels wide it could otherwise lie outside the picture.
        QMetaObject::invokeMethod(row, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 0));
        save(f, QStringLiteral("offline-tap-") + suffix);
    }
    // The assembly point with orders in every state, its card menu and the override dialog.
    void assembly_data() { addRoleRows(); }

    void assembly()
    {
        QFETCH(bool, dark);
        QFETCH(QSize, size);
        UiFixture f;
        const auto waiting = seedAssemblyOrder(*f.server, {QStringLiteral("Плов"), QStringLiteral("Цезарь с курицей"),
                                                           QStringLiteral("Лепёшка")},
                                               4, QStringLiteral("Без лука, с собой"));
        // The stations' part of this order is finished here; its items are checked off once the
        // screen is running. The two together make the card whose border is waited for below.
        const auto ready = seedAssemblyOrder(*f.server, {QStringLiteral("Лагман"), QStringLiteral("Капучино")}, 9);
        finishStations(*f.server, ready);
        const auto late = seedAssemblyOrder(*f.server, {QStringLiteral("Манты"), QStringLiteral("Салат оливье"),
                                                        QStringLiteral("Соус сырный")},
                                            26);
        // Only the hot station's task is set ready, and the order is marked late since two minutes
        // ago. Its card menu and override dialog are the ones pictured later.
        f.server->setTaskStatus(late.taskOfStation.value(f.server->demo().hotStationId), QStringLiteral("STATION_READY"));
        devserver::Lateness overdue;
        overdue.late = true;
        overdue.startLateAt = QDateTime::currentDateTime().addSecs(-120);
        f.server->setOrderLateness(late.orderId, overdue);
        const auto half = seedAssemblyOrder(*f.server, {QStringLiteral("Стейк рибай"), QStringLiteral("Вода Bonaqua 0,5")}, 6);
        f.pair(f.server->bindAssembly());
        KdsController &c = f.open(size, UiFixture::quick(), false);
        f.theme->choose(dark ? KelmarThemeMode::dark : KelmarThemeMode::light);
        f.start();
        QVERIFY(f.waitFor(QStringLiteral("assemblyScreen")));
        // All four seeded orders and the staff list must have arrived before any item is checked
        // or the override dialog is opened.
        QTRY_VERIFY(c.assembly().size() == 4 && !c.staff().isEmpty());
        for (const QString &item : ready.assemblyItemIds)
            waitForTask(c.check(ready.orderId, item, true));
        // One item out of two is checked, so this card shows an order partly assembled, beside one
        // fully checked and others untouched.
        waitForTask(c.check(half.orderId, half.assemblyItemIds.last(), true));
        // Checking goes through the controller, so the test waits until the screen itself shows
        // the result before taking the picture.
        QTRY_VERIFY(f.isShown(QStringLiteral("border-") + ready.orderId));
        const QString suffix = QStringLiteral("%1-%2x%3").arg(dark ? u"dark" : u"light").arg(size.width()).arg(size.height());
        save(f, QStringLiteral("assembly-") + suffix);

        QVERIFY(f.tap(QStringLiteral("menu-") + late.orderId));
        QVERIFY(f.waitFor(QStringLiteral("closeCardMenu")));
        QTest::qWait(300);
        save(f, QStringLiteral("assembly-menu-") + suffix);
        QVERIFY(f.tap(QStringLiteral("override-") + late.orderId));
        QVERIFY(f.waitFor(QStringLiteral("overrideLogin")));
        QTest::qWait(300);
        save(f, QStringLiteral("assembly-override-") + suffix);
        QTest::keyClick(f.window(), Qt::Key_Escape);
        // The dialog has to be gone before the offline picture, which shows the whole screen.
        QVERIFY(f.waitFor(QStringLiteral("overrideLogin"), false));

        // Done last: the server is not started again, and the pictures above are meant to be in
        // Russian.
        f.language->choose(QStringLiteral("kk"));
        f.server->stopListening();
        QTRY_VERIFY(!c.online());
        QVERIFY(f.waitFor(QStringLiteral("offlinePanel")));
        save(f, QStringLiteral("assembly-offline-kk-") + suffix);
    }

    // The board with 5, 20 and 60 numbers a column.
    void board_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("count");
        // Three counts by two modes by two sizes make twelve rows; addRow formats the name, for
        // example "dark 1920, 60".
        for (int count : {5, 20, 60}) {
            QTest::addRow("light 1280, %d", count) << false << QSize(1280, 720) << count;
            QTest::addRow("dark 1280, %d", count) << true << QSize(1280, 720) << count;
            QTest::addRow("light 1920, %d", count) << false << QSize(1920, 1080) << count;
            QTest::addRow("dark 1920, %d", count) << true << QSize(1920, 1080) << count;
        }
    }

    void board()
    {
        QFETCH(bool, dark);
        QFETCH(QSize, size);
        QFETCH(int, count);
        UiFixture f;
        seedBoard(*f.server, count, count);
        f.pair(f.server->bindBoard());
        KdsController &c = f.open(size, UiFixture::quick(), false);
        f.theme->choose(dark ? KelmarThemeMode::dark : KelmarThemeMode::light);
        f.start();
        QVERIFY(f.waitFor(QStringLiteral("boardScreen")));
        // Waits for the exact count, so that a board still filling up is not saved.
        QTRY_VERIFY(c.board().preparing.size() == count);
        save(f, QStringLiteral("board-%1-%2-%3x%4").arg(count).arg(dark ? u"dark" : u"light").arg(size.width()).arg(size.height()));
        // One count is enough for the offline board, which keeps the extra pictures to four, one
        // for each mode and size.
        if (count == 20) {
            f.server->stopListening();
            // Asks the server at once, so that the lost connection is noticed through a failed
            // request and not only at the next regular one.
            c.refresh();
            QTRY_VERIFY_WITH_TIMEOUT(!c.online(), 10000);
            save(f, QStringLiteral("board-offline-%1-%2x%3").arg(dark ? u"dark" : u"light").arg(size.width()).arg(size.height()));
        }
    }

    // The stop-list sheet with dishes off sale, and the reason sheet over it.
    void stopList_data() { addRoleRows(); }

    void stopList()
    {
        QFETCH(bool, dark);
        QFETCH(QSize, size);
        UiFixture f;
        f.server->setStopListManaged(true);
        // Two dishes are taken off sale before the program starts, each with its own reason, so
        // the sheet has both stopped and available dishes to show.
        f.server->setStopped(f.server->demo().productByName.value(QStringLiteral("Манты")), true,
                             QStringLiteral("Закончились продукты"));
        f.server->setStopped(f.server->demo().productByName.value(QStringLiteral("Капучино")), true,
                             QStringLiteral("Сломалось оборудование"));
        f.pair(f.server->bindStation(f.server->demo().hotStationId));
        KdsController &c = f.open(size, UiFixture::quick(), false);
        f.theme->choose(dark ? KelmarThemeMode::dark : KelmarThemeMode::light);
        f.start();
        // The menu is opened only after the device's data has arrived; the stop-list entry is
        // waited for separately, once the menu is open.
        QTRY_VERIFY(c.device().has_value());
        QVERIFY(f.tap(QStringLiteral("deviceMenu")));
        QVERIFY(f.waitFor(QStringLiteral("menuStopList")));
        QVERIFY(f.tap(QStringLiteral("menuStopList")));
        const QString plov = f.server->demo().productByName.value(QStringLiteral("Плов"));
        QVERIFY(f.waitFor(QStringLiteral("stop-") + plov));
        QTest::qWait(300);
        const QString suffix = QStringLiteral("%1-%2x%3").arg(dark ? u"dark" : u"light").arg(size.width()).arg(size.height());
        save(f, QStringLiteral("stop-list-") + suffix);
        // This dish was left on sale above, so its switch takes it off sale and brings up the
        // reasons. The test picks one and ends there, without confirming.
        QVERIFY(f.tap(QStringLiteral("toggle-") + plov));
        QVERIFY(f.waitFor(QStringLiteral("stopReason-OTHER")));
        QVERIFY(f.tap(QStringLiteral("stopReason-OTHER")));
        QTest::qWait(300);
        save(f, QStringLiteral("stop-reason-") + suffix);
    }

    // The station's bar in Kazakh with two-digit counts and offline with taps waiting.
    void stationBarKazakh()
    {
        UiFixture f;
        seedStation(*f.server);
        // The other station tests count on at least eight active tasks from the seed; four more
        // make at least twelve, enough for the two-digit counts waited for below.
        for (int i = 0; i < 4; ++i)
            f.server->addOrder(f.server->demo().hotStationId, {QStringLiteral("Плов"), QStringLiteral("Манты")});
        f.pair(f.server->bindStation(f.server->demo().hotStationId));
        f.server->patchDevice(f.device.id, QJsonObject{{QStringLiteral("readyUndoSeconds"), 30}});
        KdsController &c = f.open({1280, 720}, UiFixture::quick(), false);
        f.language->choose(QStringLiteral("kk"));
        f.start();
        QTRY_VERIFY(c.queue().active.size() >= 10);
        save(f, QStringLiteral("station-bar-kk-1280x720"));
        f.server->stopListening();
        // Taken by value, unlike the pointer in station(), so it stays whole while marking the
        // dish changes the queue.
        const KitchenTask task = c.queue().active.first();
        waitForTask(c.markDish(task, task.items.first()));
        QTRY_VERIFY(!c.online());
        // The offline bar is pictured in Russian, so its file name has no "kk".
        f.language->choose(QStringLiteral("ru"));
        save(f, QStringLiteral("station-bar-offline-1280x720"));
    }
};

QTEST_MAIN(TestScreenshots)
#include "tst_screenshots.moc"
