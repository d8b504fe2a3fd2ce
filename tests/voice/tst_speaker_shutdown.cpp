// The stand-in engine below is a plug-in built into this test.
#define QT_STATICPLUGIN

#include "app/voice/kds_voice.h"
#include "app/voice/system_speaker.h"

#include "voice_fixture.h"

#include "task_wait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTextToSpeechEngine>
#include <QTextToSpeechPlugin>
#include <QtPlugin>

#include <condition_variable>
#include <mutex>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// An engine whose start blocks until the test lets it go: a call into the engine that does not
// come back (SAPI or speech-dispatcher starting on a busy machine).
struct Gate
{
    std::mutex mutex;
    std::condition_variable changed;
    bool open = true;
    int waiting = 0;

    void pass()
    {
        std::unique_lock lock(mutex);
        ++waiting;
        changed.notify_all();
        changed.wait(lock, [this] { return open; });
        --waiting;
        changed.notify_all();
    }
    void set(bool isOpen)
    {
        const std::lock_guard lock(mutex);
        open = isOpen;
        changed.notify_all();
    }
    bool waitFor(int count, std::chrono::milliseconds limit)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, limit, [&] { return waiting == count; });
    }
};

Gate &gate()
{
    static Gate g;
    return g;
}

// What the stand-in engine was asked to say, in order; its thread writes, the test reads.
struct Said
{
    std::mutex mutex;
    QStringList texts;

    void add(const QString &text)
    {
        const std::lock_guard lock(mutex);
        texts.append(text);
    }
    QStringList take()
    {
        const std::lock_guard lock(mutex);
        return std::exchange(texts, {});
    }
};

Said &said()
{
    static Said s;
    return s;
}

class SlowEngine : public QTextToSpeechEngine
{
public:
    explicit SlowEngine(QObject *parent)
        : QTextToSpeechEngine(parent)
    {
        gate().pass();
    }
    QList<QLocale> availableLocales() const override { return {QLocale(QLocale::Russian, QLocale::Russia)}; }
    QList<QVoice> availableVoices() const override { return {}; }
    void say(const QString &text) override { said().add(text); }
    void stop(QTextToSpeech::BoundaryHint) override {}
    void pause(QTextToSpeech::BoundaryHint) override {}
    void resume() override {}
    double rate() const override { return 0; }
    bool setRate(double) override { return true; }
    double pitch() const override { return 0; }
    bool setPitch(double) override { return true; }
    QLocale locale() const override { return QLocale(QLocale::Russian, QLocale::Russia); }
    bool setLocale(const QLocale &) override { return true; }
    double volume() const override { return 1; }
    bool setVolume(double) override { return true; }
    QVoice voice() const override { return {}; }
    bool setVoice(const QVoice &) override { return true; }
    QTextToSpeech::State state() const override { return QTextToSpeech::Ready; }
    QTextToSpeech::ErrorReason errorReason() const override { return QTextToSpeech::ErrorReason::NoError; }
    QString errorString() const override { return {}; }
};

} // namespace

class SlowEnginePlugin : public QObject, public QTextToSpeechPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.qt.speech.tts.plugin/6.0" FILE "slow_engine.json")
    Q_INTERFACES(QTextToSpeechPlugin)

public:
    QTextToSpeechEngine *createTextToSpeechEngine(const QVariantMap &, QObject *parent, QString *) const override
    {
        return new SlowEngine(parent);
    }
};

Q_IMPORT_PLUGIN(SlowEnginePlugin)

// How a speaker and its engines end: whatever still waits on a speaker ends with it, and the
// engines' threads stop within their limit even while the engine starts or speaks; one stuck in
// the engine is left and reported. With the real engine under tests/voice/with-speech.sh.
class TestSpeakerShutdown : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void phraseBeingSaidEndsWithTheSpeaker();
    void speakerGoneWhileTheEngineStarts();
    void announcerGoneWhileSpeaking();
    void waitingPhrasesGoWithTheirSpeaker();
    void stuckEngineIsLeft();
    void cleanup();

private:
    qsizetype captured() const;
    QString m_folder;
};

void TestSpeakerShutdown::initTestCase()
{
    m_folder = qEnvironmentVariable("KDS_SPEECH_CAPTURE");
}

void TestSpeakerShutdown::cleanup()
{
    // A test that failed half-way leaves no engine behind for the next one.
    gate().set(true);
    SystemSpeaker::stopEngines(std::chrono::seconds(10));
}

qsizetype TestSpeakerShutdown::captured() const
{
    qsizetype bytes = 0;
    const QFileInfoList files = QDir(m_folder).entryInfoList(QDir::Files);
    for (const QFileInfo &file : files)
        bytes += file.size();
    return bytes;
}

// Nearly as long as a phrase may be.
const QString longText = u"Новый заказ сто один, самовывоз. Новый заказ сто два, доставка. Новый заказ сто три, в зале. "_s.repeated(10);

void TestSpeakerShutdown::phraseBeingSaidEndsWithTheSpeaker()
{
    if (m_folder.isEmpty())
        QSKIP("needs the private speech-dispatcher of tests/voice/with-speech.sh");
    // The engine speaks into a file faster than it would aloud, so a round may see the phrase end
    // before the speaker goes; such a round is tried again.
    int hits = 0;
    for (int round = 0; round < 40 && hits < 4; ++round) {
        auto speaker = std::make_unique<SystemSpeaker>();
        const qsizetype before = captured();
        QCoro::Task<bool> speaking = speaker->speak(longText, u"ru"_s, 0.2);
        QCoro::Task<bool> next = speaker->speak(u"Заказ готов"_s, u"ru"_s, 0.2);
        QElapsedTimer clock;
        clock.start();
        while (captured() == before && !speaking.isReady() && clock.elapsed() < 20'000)
            QTest::qWait(1);
        QVERIFY(clock.elapsed() < 20'000);
        if (speaking.isReady()) {
            waitForTask(std::move(next));
            continue;
        }
        ++hits;
        speaker.reset();
        // Both ended inside the destructor, neither as spoken.
        QVERIFY2(speaking.isReady() && next.isReady(), qPrintable(QString::number(round)));
        QCOMPARE(waitForTask(std::move(speaking)), false);
        QCOMPARE(waitForTask(std::move(next)), false);
    }
    QCOMPARE(hits, 4);
    // The engine goes on for the next speaker, and stops in time.
    SystemSpeaker speaker;
    QCOMPARE(waitForTask(speaker.speak(u"Заказ готов"_s, u"ru"_s, 0.2)), true);
    QCoro::Task<bool> speaking = speaker.speak(longText, u"ru"_s, 0.2);
    QVERIFY(SystemSpeaker::stopEngines(std::chrono::seconds(10)));
    QVERIFY(!SystemSpeaker::engineLeftRunning());
}

void TestSpeakerShutdown::speakerGoneWhileTheEngineStarts()
{
    // The default engine (speech-dispatcher) when it runs, else none: either way the thread is
    // asked to stop while it is starting, and every time it is gone.
    for (int round = 0; round < 8; ++round) {
        auto speaker = std::make_unique<SystemSpeaker>();
        QCoro::Task<QSet<QString>> languages = speaker->languages();
        QCoro::Task<bool> speaking = speaker->speak(u"Заказ готов"_s, u"ru"_s, 0.2);
        if (round % 2)
            QTest::qWait(round * 5);
        // A quick engine may have started and said the phrase within that wait (into a file it
        // takes a few milliseconds): then its answer came before the speaker went. Without a wait
        // no answer can have come, and the phrase ends with the speaker, as not spoken.
        const bool answeredBefore = speaking.isReady();
        QVERIFY(round % 2 || !answeredBefore);
        speaker.reset();
        QVERIFY(languages.isReady() && speaking.isReady());
        const bool spoken = waitForTask(std::move(speaking));
        if (!answeredBefore)
            QCOMPARE(spoken, false);
        QVERIFY2(SystemSpeaker::stopEngines(std::chrono::seconds(10)), qPrintable(QString::number(round)));
    }
    QVERIFY(!SystemSpeaker::engineLeftRunning());
}

void TestSpeakerShutdown::announcerGoneWhileSpeaking()
{
    if (m_folder.isEmpty())
        QSKIP("needs the private speech-dispatcher of tests/voice/with-speech.sh");
    int beeps = 0;
    SystemSpeaker::Options options;
    options.beep = [&beeps] { ++beeps; };
    auto voice = std::make_unique<KdsVoice>(KdsVoice::ReadFn{}, KdsVoice::WriteFn{},
                                            std::make_unique<SystemSpeaker>(options));
    waitForTask(voice->start());
    QTRY_VERIFY_WITH_TIMEOUT(voice->languages().has_value(), 20'000);
    QVERIFY(voice->languages()->contains(u"ru"_s));
    voice->setPhrases(QList<VoicePhrase>{VoicePhrase{u"NEW_ORDER"_s, u"Жаңа тапсырыс {номер}"_s,
                                                     longText + u"{номер}"_s}});
    const QDateTime now = voicetest::localAt(12, 0);
    const QList<Announcement> list{{now, u"NEW_ORDER"_s, 101, u"PICKUP"_s}, {now, u"NEW_ORDER"_s, 102, u"PICKUP"_s}};
    const qsizetype before = captured();
    QCoro::Task<void> saying = voice->say(list, u"ru"_s, now);
    QElapsedTimer clock;
    clock.start();
    while (captured() == before && clock.elapsed() < 20'000)
        QTest::qWait(1);
    QVERIFY(!saying.isReady());
    voice.reset();
    // The list ended with the announcer: no second phrase asked of a gone speaker, no alert sound.
    QVERIFY(saying.isReady());
    QCOMPARE(beeps, 0);
    QVERIFY(SystemSpeaker::stopEngines(std::chrono::seconds(10)));
}

void TestSpeakerShutdown::waitingPhrasesGoWithTheirSpeaker()
{
    // The engine is starting for the first phrase when the speaker goes; the second one waits
    // behind it. The first goes on unheard, the second is never said; the engine serves the next
    // speaker as before.
    gate().set(false);
    said().take();
    SystemSpeaker::Options options;
    options.engine = u"kdsslow"_s;
    options.replyLimit = std::chrono::milliseconds(200);
    options.perCharacter = std::chrono::milliseconds(0);
    auto speaker = std::make_unique<SystemSpeaker>(options);
    QCoro::Task<bool> first = speaker->speak(u"Новый заказ сто один"_s, u"ru"_s, 1.0);
    QCoro::Task<bool> second = speaker->speak(u"Новый заказ сто два"_s, u"ru"_s, 1.0);
    QVERIFY(gate().waitFor(1, std::chrono::seconds(20)));
    speaker.reset();
    QCOMPARE(waitForTask(std::move(first)), false);
    QCOMPARE(waitForTask(std::move(second)), false);
    gate().set(true);
    SystemSpeaker next(options);
    QCOMPARE(waitForTask(next.speak(u"Заказ готов"_s, u"ru"_s, 1.0)), false); // the stand-in never ends a phrase
    QCOMPARE(said().take(), QStringList({u"Новый заказ сто один"_s, u"Заказ готов"_s}));
    QVERIFY(SystemSpeaker::stopEngines(std::chrono::seconds(10)));
}

void TestSpeakerShutdown::stuckEngineIsLeft()
{
    gate().set(false);
    SystemSpeaker::Options options;
    options.engine = u"kdsslow"_s;
    options.replyLimit = std::chrono::milliseconds(200);
    options.perCharacter = std::chrono::milliseconds(0);
    auto speaker = std::make_unique<SystemSpeaker>(options);
    QCoro::Task<bool> speaking = speaker->speak(u"Заказ готов"_s, u"ru"_s, 1.0);
    QVERIFY(gate().waitFor(1, std::chrono::seconds(20)));
    speaker.reset();
    QVERIFY(speaking.isReady());
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!SystemSpeaker::stopEngines(std::chrono::milliseconds(300)));
    // It gave up at its limit rather than wait for the engine (a generous bound for a busy machine).
    QVERIFY2(clock.elapsed() < 10'000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(SystemSpeaker::engineLeftRunning());
    // The next speaker of that engine gets a thread of its own.
    auto again = std::make_unique<SystemSpeaker>(options);
    QCoro::Task<bool> second = again->speak(u"Заказ готов"_s, u"ru"_s, 1.0);
    QVERIFY(gate().waitFor(2, std::chrono::seconds(20)));
    gate().set(true);
    QCOMPARE(waitForTask(std::move(second)), false); // the engine never speaks
    again.reset();
    QVERIFY(SystemSpeaker::stopEngines(std::chrono::seconds(10)));
    QVERIFY(gate().waitFor(0, std::chrono::seconds(20)));
}

KDS_VOICE_TEST_MAIN(TestSpeakerShutdown)
#include "tst_speaker_shutdown.moc"
