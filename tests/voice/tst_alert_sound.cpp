#include "app/voice/system_speaker.h"

#include <QGuiApplication>
#include <QTest>
#include <QThread>

#include <memory>

// The system alert sound on a headless machine (the offscreen platform) and from a thread other
// than the UI thread: nothing is heard and nothing fails.
class TestAlertSound : public QObject
{
    Q_OBJECT

private slots:
    void headless();
};

void TestAlertSound::headless()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    SystemSpeaker::systemBeep();
    SystemSpeaker().beep();
    std::unique_ptr<QThread> other(QThread::create([] { SystemSpeaker::systemBeep(); }));
    other->start();
    QVERIFY(other->wait(5000));
}

QTEST_MAIN(TestAlertSound)
#include "tst_alert_sound.moc"
