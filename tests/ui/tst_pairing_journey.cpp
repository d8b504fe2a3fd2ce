// A fresh program paired the way a person pairs it: the program's own window, offscreen, over the
// local server, with the protected store on the real Secret Service. The administrator types the
// phone and password the local server prints, the one branch is chosen by itself, the station is
// picked, and the station screen shows the server's order; the device token is in the keyring and
// nowhere in the settings file.
#include "ui_fixture.h"

#include "kit/controls/kelmar_window.h"

#include "app/state/secure_store.h"

#include <QFile>

using namespace std::chrono_literals;

namespace {

// Focuses the field and types the text key by key, as a keyboard would.
bool typeInto(UiFixture &f, const QString &name, const QString &text)
{
    QQuickItem *field = f.item(name);
    if (!field || !UiFixture::shown(field))
        return false;
    field->forceActiveFocus();
    for (const QChar c : text)
        QTest::keyClick(f.window(), c.toLatin1());
    return true;
}

// Reads a key of the real keyring through a store of its own.
std::optional<QString> keyringValue(const QString &service, const QString &key)
{
    KeychainSecureStore store(service);
    return waitForTask(store.read(key));
}

} // namespace

class TestPairingJourney : public QObject
{
    Q_OBJECT

private slots:
    void freshProgramToLiveStation()
    {
        const QString service = QStringLiteral("vemba-kds-journey");
        UiFixture f;
        const QString hot = f.server->demo().hotStationId;
        const auto order = f.server->addOrder(hot, {QStringLiteral("Плов")});
        KdsControllerOptions options = UiFixture::quick();
        options.secure = std::make_unique<KeychainSecureStore>(service);
        f.open({1280, 900}, std::move(options), false, f.server->base());
        f.directory->setProbeUrl(f.server->origin().toString() + QStringLiteral("/generate_204"));
        f.start();

        // The bind screen of a program that was never paired.
        QVERIFY(f.waitFor(QStringLiteral("phoneField"), true, 15000));
        QVERIFY(typeInto(f, QStringLiteral("phoneField"), f.server->adminPhone()));
        QVERIFY(typeInto(f, QStringLiteral("passwordField"), f.server->demo().adminPassword));
        QVERIFY(f.tap(QStringLiteral("signInButton")));

        // The place page: the branch is the only one and is chosen; the person picks the station.
        const QString tile = QStringLiteral("bindOption-KDS_STATION:") + hot;
        QVERIFY(f.waitFor(tile, true, 15000));
        for (int attempt = 0; attempt < 10 && !f.item(tile)->property("chosen").toBool(); ++attempt) {
            QVERIFY(f.tap(tile));
            for (int waited = 0; waited < 500 && !f.item(tile)->property("chosen").toBool(); waited += 20)
                QTest::qWait(20);
        }
        QVERIFY(f.item(tile)->property("chosen").toBool());
        QVERIFY(f.tap(QStringLiteral("bindButton")));

        // The live station with the server's order on a card.
        QVERIFY(f.waitFor(QStringLiteral("stationScreen"), true, 15000));
        QVERIFY(f.waitFor(QStringLiteral("task-") + order.taskOfStation.value(hot), true, 15000));
        QTRY_VERIFY_WITH_TIMEOUT(f.controller->live(), 15000);

        // The token is in the keyring, and not in the settings file.
        const std::optional<QString> token = keyringValue(service, QStringLiteral("deviceToken"));
        QVERIFY(token && !token->isEmpty());
        QCOMPARE(f.controller->api()->deviceToken(), token);
        QFile settings(f.prefs->fileName());
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QVERIFY(!settings.readAll().contains(token->toUtf8()));
    }

    // On a 1280 × 720 screen the place page is taller than the window: the page shows that more
    // lies below, and its button brings "Подключить" into view.
    void placePageShowsThereIsMore_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("mustScroll");
        QTest::newRow("1280 x 720") << 720 << false;
        QTest::newRow("the lowest window, 1280 x 600") << 600 << true;
    }

    void placePageShowsThereIsMore()
    {
        QFETCH(int, height);
        QFETCH(bool, mustScroll);
        UiFixture f;
        f.open({1280, height}, UiFixture::quick(), false, f.server->base());
        f.directory->setProbeUrl(f.server->origin().toString() + QStringLiteral("/generate_204"));
        f.start();
        QVERIFY(f.waitFor(QStringLiteral("phoneField"), true, 15000));
        QVERIFY(typeInto(f, QStringLiteral("phoneField"), f.server->adminPhone()));
        QVERIFY(typeInto(f, QStringLiteral("passwordField"), f.server->demo().adminPassword));
        QVERIFY(f.tap(QStringLiteral("signInButton")));
        QVERIFY(f.waitFor(QStringLiteral("bindButton"), true, 15000));
        QTRY_VERIFY_WITH_TIMEOUT(!f.isShown(QStringLiteral("bindLoading")), 10000);
        f.settle();

        const auto inView = [&f] {
            const QQuickItem *button = f.item(QStringLiteral("bindButton"));
            const QRectF area = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
            return area.bottom() <= f.window()->height();
        };
        if (inView()) {
            QVERIFY(!mustScroll);
            QVERIFY(!f.isShown(QStringLiteral("moreBelow")));
            return;
        }
        QVERIFY(f.waitFor(QStringLiteral("moreBelow")));
        // A control brought to the bottom edge is not covered where a finger presses it: the round
        // button keeps clear of the middle of the page's column.
        {
            QQuickItem *button = f.item(QStringLiteral("bindButton"));
            KelmarWindow::ensureVisible(button);
            f.settle();
            const QQuickItem *more = f.item(QStringLiteral("moreBelowButton"));
            const QRectF moreArea = more->mapRectToScene(QRectF(0, 0, more->width(), more->height()));
            const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
            QVERIFY(!moreArea.contains(centre));
        }
        QVERIFY(f.tap(QStringLiteral("moreBelowButton")));
        QTRY_VERIFY(inView());
        QVERIFY(f.waitFor(QStringLiteral("moreBelow"), false));
    }

    // After a swipe up to the end of the place page, the first tap on "Подключить" binds. The
    // swipe begins where the button comes to rest, so a finger's tap on it follows a press at that
    // spot within the double-click time: Qt made a double click of it and dropped its release, and
    // the tap was lost (the next one bound). By touch and by mouse.
    void tapAfterSwipeBinds_data()
    {
        QTest::addColumn<bool>("byTouch");
        QTest::newRow("touch") << true;
        QTest::newRow("mouse") << false;
    }

    void tapAfterSwipeBinds()
    {
        QFETCH(bool, byTouch);
        UiFixture f;
        f.open({1280, 720}, UiFixture::quick(), false, f.server->base());
        f.directory->setProbeUrl(f.server->origin().toString() + QStringLiteral("/generate_204"));
        f.start();
        QVERIFY(f.waitFor(QStringLiteral("phoneField"), true, 15000));
        QVERIFY(typeInto(f, QStringLiteral("phoneField"), f.server->adminPhone()));
        QVERIFY(typeInto(f, QStringLiteral("passwordField"), f.server->demo().adminPassword));
        QVERIFY(f.tap(QStringLiteral("signInButton")));
        const QString tile = QStringLiteral("bindOption-KDS_STATION:") + f.server->demo().hotStationId;
        QVERIFY(f.waitFor(tile, true, 15000));
        QTRY_VERIFY_WITH_TIMEOUT(!f.isShown(QStringLiteral("bindLoading")), 10000);
        f.settle();
        QVERIFY(f.tap(tile));
        QTRY_VERIFY(f.item(tile)->property("chosen").toBool());
        f.settle();

        QQuickItem *button = f.item(QStringLiteral("bindButton"));
        const auto inView = [&f, button] {
            const QRectF area = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
            return area.bottom() <= f.window()->height();
        };
        QVERIFY2(!inView(), "the page must scroll for this test");
        // A quick swipe up by a finger (or a mouse drag) from just above where the button will
        // stand, let go at speed.
        static QPointingDevice *touchScreen = QTest::createTouchDevice();
        const QPoint from = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint()
                            - QPoint(0, 250);
        if (byTouch)
            QTest::touchEvent(f.window(), touchScreen).press(0, from, f.window());
        else
            QTest::mousePress(f.window(), Qt::LeftButton, Qt::NoModifier, from);
        QPoint at = from;
        for (int step = 0; step < 8; ++step) {
            QTest::qWait(8);
            at -= QPoint(0, 60);
            if (byTouch)
                QTest::touchEvent(f.window(), touchScreen).move(0, at, f.window());
            else
                QTest::mouseMove(f.window(), at);
        }
        if (byTouch)
            QTest::touchEvent(f.window(), touchScreen).release(0, at, f.window());
        else
            QTest::mouseRelease(f.window(), Qt::LeftButton, Qt::NoModifier, at);
        // The cook sees the button at the end of the page and taps it once.
        QTRY_VERIFY(inView());
        QTest::qWait(150);
        const QPoint centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
        if (byTouch) {
            QTest::touchEvent(f.window(), touchScreen).press(0, centre, f.window());
            QTest::qWait(80);
            QTest::touchEvent(f.window(), touchScreen).release(0, centre, f.window());
        } else {
            QTest::mouseClick(f.window(), Qt::LeftButton, Qt::NoModifier, centre);
        }
        QTRY_VERIFY_WITH_TIMEOUT(f.controller->device().has_value(), 5000);
    }
};

QTEST_MAIN(TestPairingJourney)
#include "tst_pairing_journey.moc"
