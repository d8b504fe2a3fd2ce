// The controller hands the announcer what is new after each refresh: one phrase per fresh order,
// nothing for what was already there at start, nothing when the screen's voice settings forbid it.
#include "server_fixture.h"

#include "../voice/voice_fixture.h"

#include "app/kitchen/clock.h"
#include "app/voice/kds_voice.h"
#include "app/voice/voice_settings.h"

#include <QtTest>

class TestControllerVoice : public QObject
{
    Q_OBJECT

private slots:
    void freshOrderIsSpokenOnce_data();
    void freshOrderIsSpokenOnce();
};

void TestControllerVoice::freshOrderIsSpokenOnce_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("spoken");
    const int hour = kdsNow().toLocalTime().time().hour();
    // Quiet from the hour before to two hours after now: the test never crosses its end.
    const VoiceSettings quiet = VoiceSettings().copyWith({.quietFrom = (hour + 23) % 24, .quietTo = (hour + 2) % 24});
    QTest::newRow("nothing stored") << QString() << 1;
    QTest::newRow("on, half volume") << QStringLiteral("1;0.50;;") << 1;
    QTest::newRow("switched off") << VoiceSettings().copyWith({.on = false}).encode() << 0;
    QTest::newRow("quiet hours") << quiet.encode() << 0;
}

void TestControllerVoice::freshOrderIsSpokenOnce()
{
    QFETCH(QString, stored);
    QFETCH(int, spoken);
    ServerFixture f;
    const QString station = f.server->demo().hotStationId;
    f.server->addOrder(station, {QStringLiteral("Плов")});
    f.pair(f.server->bindStation(station));
    if (!stored.isEmpty())
        f.prefs->write(VoiceSettings::storeKey(), stored);
    QStringList log;
    KdsControllerOptions options = ServerFixture::quick();
    options.speaker = [&log] {
        return std::make_unique<voicetest::RecordingSpeaker>(&log, QSet<QString>{QStringLiteral("ru")});
    };
    KdsController &c = f.build(std::move(options));
    f.start();
    QVERIFY(c.device());
    QTRY_VERIFY_WITH_TIMEOUT(c.voice().languages().has_value(), 3000);
    QCOMPARE(c.voice().settings(), VoiceSettings::decode(stored.isEmpty() ? std::nullopt : std::optional(stored)));
    // The order that was there at start is never read out.
    QTest::qWait(300);
    QCOMPARE(log, QStringList());

    const qsizetype tasks = c.queue().active.size();
    f.server->addOrder(station, {QStringLiteral("Лагман")});
    f.server->pushLiveEvent(f.device.id);
    QTRY_VERIFY_WITH_TIMEOUT(c.queue().active.size() > tasks, 5000);
    QTest::qWait(200);
    if (spoken == 0) {
        QCOMPARE(log, QStringList());
        return;
    }
    QCOMPARE(log.size(), 1);
    QVERIFY2(log.first().startsWith(QStringLiteral("ru: Новый заказ ")), qPrintable(log.first()));
    // Later refreshes of the same data say nothing more.
    f.server->pushLiveEvent(f.device.id);
    QTest::qWait(2500);
    QCOMPARE(log.size(), 1);
}

QTEST_GUILESS_MAIN(TestControllerVoice)
#include "tst_controller_voice.moc"
