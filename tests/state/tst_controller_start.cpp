// Start-up: what the controller restores from the two stores before it talks to any server.
#include "controller_fixture.h"

#include "app/i18n/strings.h"
#include "kit/net/edge_pin.h"
#include "app/state/pending.h"

#include <QtTest>

// Each test seeds the fixture's plain store (prefs) or protected store (secure) where it needs to,
// builds the controller, calls f.start and then checks both the controller and what is left in the
// stores. Seeding and the failReads and failWrites switches come before start, because that is
// when the stored values are restored. Settings are read from prefs, while the device token and
// the queue of waiting taps belong in secure. Expected log lines are also announced before start,
// since Qt Test fails a test whose announced message never arrives.
class TestControllerStart : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test and each data row. The fingerprint is global and filled
    // by start, so a value from one test would otherwise leak into the next.
    void init() { currentEdgeFingerprint.reset(); }
    void firstRun();
    void manualServerOnlyWithoutLink_data();
    void manualServerOnlyWithoutLink();
    void edgeAwayOnlyForOne_data();
    void edgeAwayOnlyForOne();
    void screenThemeSetsFallback_data();
    void screenThemeSetsFallback();
    void cancelSeen_data();
    void cancelSeen();
    void oldTokenMovesToProtectedStore();
    void oldTokenDroppedWhenStoreUnwritable();
    void unreadableTokenAsksForPairing();
    void pendingQueueLoaded();
    void unreadableQueueStartsEmpty();
    void languageSwitchRetranslatesOwnTextsOnly();
};

void TestControllerStart::firstRun()
{
    ControllerFixture f;
    KdsController &c = f.build();
    // The controller counts as starting from construction until start has finished.
    QVERIFY(c.starting());
    f.start();
    QVERIFY(!c.starting());
    QCOMPARE(c.serverUrl(), QStringLiteral("http://localhost:3000/api/v1"));
    // The default address, used when nothing is stored, does not count as entered by hand.
    QVERIFY(!c.manualServer());
    QCOMPARE(c.screenTheme(), QStringLiteral("DARK"));
    QVERIFY(!c.api());
    // Having no token is normal on a first run, so no message is shown.
    QVERIFY(!c.message());
    QVERIFY(c.pending().isEmpty());
    QVERIFY(!currentEdgeFingerprint);
}

void TestControllerStart::manualServerOnlyWithoutLink_data()
{
    QTest::addColumn<bool>("withLink");
    QTest::newRow("typed by hand") << false;
    QTest::newRow("joined network") << true;
}

void TestControllerStart::manualServerOnlyWithoutLink()
{
    QFETCH(bool, withLink);
    ControllerFixture f;
    f.prefs->write(QStringLiteral("coreUrl"), QStringLiteral("https://kitchen.example.kz/api/v1"));
    f.prefs->write(QStringLiteral("edgeFingerprint"), QString(64, QLatin1Char('a')));
    // The link carries the same address as coreUrl, so the two rows differ only in whether a link
    // exists.
    if (withLink)
        f.prefs->write(QStringLiteral("kelmar.networkLink"),
                       QStringLiteral("{\"code\":\"ABC234\",\"networkId\":\"n1\",\"name\":\"Demo\",\"serverUrl\":\"https://kitchen.example.kz/api/v1\",\"logoUrl\":null,\"logo\":null}"));
    KdsController &c = f.build();
    // The link is already known after build, before start runs.
    QCOMPARE(f.join->hasLink(), withLink);
    f.start();
    QCOMPARE(c.serverUrl(), QStringLiteral("https://kitchen.example.kz/api/v1"));
    // A stored address counts as manual only when no link explains it: without a link true, with
    // one false.
    QCOMPARE(c.manualServer(), !withLink);
    QCOMPARE(currentEdgeFingerprint, QString(64, QLatin1Char('a')));
}

void TestControllerStart::edgeAwayOnlyForOne_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("away");
    QTest::newRow("1") << "1" << true;
    // The stored text is compared with "1" exactly, so other spellings of yes leave the flag off.
    QTest::newRow("true") << "true" << false;
    QTest::newRow("0") << "0" << false;
}

void TestControllerStart::edgeAwayOnlyForOne()
{
    QFETCH(QString, stored);
    QFETCH(bool, away);
    ControllerFixture f;
    f.prefs->write(QStringLiteral("edgeAway"), stored);
    KdsController &c = f.build();
    f.start();
    QCOMPARE(c.edgeAway(), away);
}

void TestControllerStart::screenThemeSetsFallback_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("light");
    QTest::newRow("LIGHT") << "LIGHT" << true;
    // The match is case-sensitive: "light" selects the dark fallback, though screenTheme() still
    // returns the stored text unchanged.
    QTest::newRow("light in lower case") << "light" << false;
    QTest::newRow("DARK") << "DARK" << false;
}

void TestControllerStart::screenThemeSetsFallback()
{
    QFETCH(QString, stored);
    QFETCH(bool, light);
    ControllerFixture f;
    f.prefs->write(QStringLiteral("screenTheme"), stored);
    KdsController &c = f.build();
    f.start();
    QCOMPARE(c.screenTheme(), stored);
    QCOMPARE(f.theme->fallback(), light ? KelmarThemeMode::light : KelmarThemeMode::dark);
}

void TestControllerStart::cancelSeen_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("seen");
    QTest::newRow("array of ids") << "[\"t1\",\"t2\"]" << QStringList{"t1", "t2"};
    QTest::newRow("an object") << "{}" << QStringList{};
    QTest::newRow("not JSON") << "[t1" << QStringList{};
    // Reading ends at the first element that is not text and keeps what came before: t1 stays, 5
    // stops the loop, t3 is lost.
    QTest::newRow("stops at a non-text element") << "[\"t1\",5,\"t3\"]" << QStringList{"t1"};
}

void TestControllerStart::cancelSeen()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, seen);
    ControllerFixture f;
    f.prefs->write(QStringLiteral("cancelSeen"), stored);
    KdsController &c = f.build();
    f.start();
    // Compared as sets, so the order of the stored ids does not matter.
    QCOMPARE(KdsControllerTestSeam::cancelSeen(c), QSet<QString>(seen.begin(), seen.end()));
    // An unreadable value must not keep the controller stuck in its starting state.
    QVERIFY(!c.starting());
}

void TestControllerStart::oldTokenMovesToProtectedStore()
{
    ControllerFixture f;
    f.prefs->write(QStringLiteral("deviceToken"), QStringLiteral("old-token"));
    // Points at a closed port: the resume fails fast and the device shows the offline screen.
    f.prefs->write(QStringLiteral("coreUrl"), QStringLiteral("http://127.0.0.1:9/api/v1"));
    KdsController &c = f.build();
    f.start();
    // The move is complete only when the token is in the protected store and gone from the plain
    // one.
    QCOMPARE(f.secure->values.value(QStringLiteral("deviceToken")), QStringLiteral("old-token"));
    QVERIFY(!f.prefs->read(QStringLiteral("deviceToken")));
    QVERIFY(c.api());
    // The moved token is used in the same start, with no new pairing.
    QCOMPARE(c.api()->deviceToken(), QStringLiteral("old-token"));
    QVERIFY(!c.online());
    QCOMPARE(c.message(), stringsFor(QStringLiteral("ru")).noServerRetrying());
}

void TestControllerStart::oldTokenDroppedWhenStoreUnwritable()
{
    ControllerFixture f;
    f.prefs->write(QStringLiteral("deviceToken"), QStringLiteral("old-token"));
    f.secure->failWrites = true;
    KdsController &c = f.build();
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^KDS: secure store unwritable, the old token is dropped: "));
    f.start();
    // The old token goes even though saving it failed, so it never stays in the plain store; the
    // cost is that the device must pair again.
    QVERIFY(!f.prefs->read(QStringLiteral("deviceToken")));
    QVERIFY(!c.api());
    QCOMPARE(c.message(), c.secureStoreMessage());
}

void TestControllerStart::unreadableTokenAsksForPairing()
{
    ControllerFixture f;
    f.secure->values.insert(QStringLiteral("deviceToken"), QStringLiteral("tok"));
    // This makes reads fail for the whole protected store, so both the token and the queue report
    // a problem below.
    f.secure->failReads = true;
    KdsController &c = f.build();
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^KDS: device token unreadable, pairing again: "));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^KDS: the queue of waiting taps is unreadable: "));
    f.start();
    QVERIFY(!c.api());
    QCOMPARE(c.message(), c.secureStoreMessage());
    // Looks into the map directly, since reads are failing. The unreadable entry has to be
    // removed, not just ignored.
    QVERIFY(!f.secure->values.contains(QStringLiteral("deviceToken")));
}

void TestControllerStart::pendingQueueLoaded()
{
    ControllerFixture f;
    // Two actions on one task, with different bodies, show that order and contents both survive
    // loading.
    const QList<QueuedAction> queue{
        QueuedAction{QStringLiteral("t1"), QStringLiteral("items/oi-1/start"),
                     {{QStringLiteral("partNo"), 0}, {QStringLiteral("clientEventId"), QStringLiteral("e1")}}},
        QueuedAction{QStringLiteral("t1"), QStringLiteral("pause"), {{QStringLiteral("clientEventId"), QStringLiteral("e2")}}}};
    // Stored through encodePending, so the check covers the round trip between that encoding and
    // the controller's decoding. No token is stored: the queue loads without a paired device.
    f.secure->values.insert(QStringLiteral("pendingTaps"), encodePending(queue));
    KdsController &c = f.build();
    f.start();
    QCOMPARE(c.pending(), queue);
}

void TestControllerStart::unreadableQueueStartsEmpty()
{
    ControllerFixture f;
    // The JSON breaks off after a key, so parsing fails as a whole and no part of the queue is
    // kept.
    f.secure->values.insert(QStringLiteral("pendingTaps"), QStringLiteral("[{\"taskId\":"));
    KdsController &c = f.build();
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^KDS: the queue of waiting taps is unreadable: "));
    f.start();
    QVERIFY(c.pending().isEmpty());
}

void TestControllerStart::languageSwitchRetranslatesOwnTextsOnly()
{
    ControllerFixture f;
    f.prefs->write(QStringLiteral("deviceToken"), QStringLiteral("tok"));
    // The failed token move is a simple way to get a message that comes from the app's own
    // strings.
    f.secure->failWrites = true;
    KdsController &c = f.build();
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^KDS: secure store unwritable"));
    f.start();
    QCOMPARE(c.message(), stringsFor(QStringLiteral("ru")).secureStore());
    // Set up after start, so the signals counted belong to the language switch.
    QSignalSpy changed(&c, &KdsController::changed);
    f.language->choose(QStringLiteral("kk"));
    // The text already on screen changes language without another start or a new error.
    QCOMPARE(c.message(), stringsFor(QStringLiteral("kk")).secureStore());
    QVERIFY(changed.count() >= 1);
}

// The tests need an event loop but no window, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestControllerStart)
#include "tst_controller_start.moc"
