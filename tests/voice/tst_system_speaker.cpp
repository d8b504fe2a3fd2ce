/*
 * Checks spoken output by measuring the sound that lands in the WAV files of a capture folder,
 * besides looking at what speak() returns. A test notes how many samples exist, has a phrase
 * spoken, then reads the folder again and measures only the samples past that mark. Tests of plain
 * speaking share one speaker member, while the quiet-hours and missing-engine tests build their
 * own, hand it to a KdsVoice and count calls of its beep callback. Without the folder named in
 * KDS_SPEECH_CAPTURE the whole run is skipped.
 */
#include "app/voice/kds_voice.h"
#include "app/voice/system_speaker.h"

#include "voice_fixture.h"

#include "task_wait.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <cmath>

using namespace Qt::StringLiterals;
using voicetest::localAt;

namespace {

// What ALSA wrote into the capture folder: every file in name order (ALSA numbers the files it
// opens after the first), as 16-bit samples after their WAV header.
struct Capture
{
    QVector<qint16> samples;
    // Stays 0 until a "fmt " chunk has been read, which loudness() takes as nothing to measure.
    // One rate serves the samples of all files.
    int rate = 0;
};

// Reads the whole folder afresh on each call and joins all files into one run of samples. A count
// taken earlier marks where new sound begins only because new samples land after the ones already
// there, so the name order matters.
Capture readCapture(const QString &folder)
{
    Capture c;
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    for (const QString &name : names) {
        QFile file(folder + u'/' + name);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("capture file unreadable: %s", qPrintable(file.fileName()));
        const QByteArray bytes = file.readAll();
        if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
            continue; // opened but nothing written yet
        // Walk the chunks: "fmt " gives the format, "data" runs to the end (ALSA fills in its length
        // only when the device closes).
        qsizetype at = 12;
        while (at + 8 <= bytes.size()) {
            const QByteArray id = bytes.mid(at, 4);
            const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
            // From here on the position is the chunk's body, past its four-byte id and four-byte
            // length.
            at += 8;
            if (id == "fmt ") {
                const auto format = qFromLittleEndian<quint16>(bytes.constData() + at);
                const auto channels = qFromLittleEndian<quint16>(bytes.constData() + at + 2);
                const auto bits = qFromLittleEndian<quint16>(bytes.constData() + at + 14);
                if (format != 1 || channels != 1 || bits != 16)
                    qFatal("unexpected capture format %d/%d/%d", format, channels, bits);
                c.rate = int(qFromLittleEndian<quint32>(bytes.constData() + at + 4));
                at += size;
            } else if (id == "data") {
                // A file still being written may end in the middle of a sample; the odd last byte
                // is left out.
                for (qsizetype i = at; i + 1 < bytes.size(); i += 2)
                    c.samples.append(qFromLittleEndian<qint16>(bytes.constData() + i));
                break;
            } else {
                at += size;
            }
        }
    }
    return c;
}

// All zeros means nothing was heard, so a lower limit on any field fails for silence.
struct Loudness
{
    double seconds = 0;
    double rms = 0; // of full scale
    double peak = 0;
};

// Measures from sample index "from" to the end. With 33075 samples at 22050 Hz and from = 11025,
// the remaining 22050 give 1.0 second. No new samples or no known rate gives all zeros, which also
// keeps both divisions away from zero.
Loudness loudness(const Capture &c, qsizetype from)
{
    Loudness l;
    const qsizetype n = c.samples.size() - from;
    if (n <= 0 || c.rate <= 0)
        return l;
    double sum = 0;
    for (qsizetype i = from; i < c.samples.size(); ++i) {
        // Dividing by 32768 maps the 16-bit range onto -1.0 up to just below 1.0.
        const double v = c.samples[i] / 32768.0;
        sum += v * v;
        l.peak = std::max(l.peak, std::abs(v));
    }
    l.seconds = double(n) / c.rate;
    l.rms = std::sqrt(sum / double(n));
    return l;
}

const QString russian = u"Новый заказ сто один, самовывоз"_s;
const QString kazakh = u"Жаңа тапсырыс жүз бір, өзі алып кету"_s;

} // namespace

// The real engine: speech-dispatcher with espeak-ng, its sound captured by with-speech.sh.
class TestSystemSpeaker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void languages();
    void speaksRussianThenKazakh();
    void phrasesAskedTogetherAreBothSpoken();
    void volumeReachesTheEngine();
    void quietHoursSayNothing();
    void noEngineGivesTheAlertSound();

private:
    // Speaks and gives how loud and long the new sound was.
    Loudness spoken(const QString &text, const QString &language, double volume = 1.0);
    // Counts samples, not bytes, so the result can be passed to loudness() as its start.
    qsizetype captured() const { return readCapture(m_folder).samples.size(); }

    QString m_folder;
    SystemSpeaker m_speaker;
};

// A skip in initTestCase() makes Qt Test skip every test function of the class.
void TestSystemSpeaker::initTestCase()
{
    m_folder = qEnvironmentVariable("KDS_SPEECH_CAPTURE");
    if (m_folder.isEmpty())
        QSKIP("needs the private speech-dispatcher of tests/voice/with-speech.sh");
}

void TestSystemSpeaker::languages()
{
    const QSet<QString> found = waitForTask(m_speaker.languages());
    QCOMPARE(found, (QSet<QString>{u"ru"_s, u"kk"_s}));
    // Case and either separator are accepted. English is dropped, and so are "kkj" and "r", which
    // shows that codes are matched whole and not by their first letters.
    QCOMPARE(voiceLanguagesOf({u"RU_ru"_s, u"kk-KZ"_s, u"en_US"_s, u"kkj"_s, u"r"_s}), (QSet<QString>{u"ru"_s, u"kk"_s}));
}

Loudness TestSystemSpeaker::spoken(const QString &text, const QString &language, double volume)
{
    // Must be taken before speak(), or the start of the phrase could fall before the mark.
    const qsizetype before = captured();
    QCoro::Task<bool> speaking = m_speaker.speak(text, language, volume);
    // The call only queues: the engine works on its own thread.
    if (speaking.isReady())
        qWarning("speak() finished before the engine could have spoken");
    // A phrase that was not spoken gives zero loudness, so the callers' limits report it.
    if (!waitForTask(std::move(speaking)))
        return {};
    return loudness(readCapture(m_folder), before);
}

void TestSystemSpeaker::speaksRussianThenKazakh()
{
    for (const auto &[text, language] : {std::pair{russian, u"ru"_s}, std::pair{kazakh, u"kk"_s}}) {
        const Loudness heard = spoken(text, language);
        qInfo("%s: %.2f s, rms %.3f, peak %.3f", qPrintable(language), heard.seconds, heard.rms, heard.peak);
        QVERIFY2(heard.seconds > 0.5, qPrintable(language));
        QVERIFY2(heard.peak > 0.1, qPrintable(language));
        QVERIFY2(heard.rms > 0.01, qPrintable(language));
    }
}

void TestSystemSpeaker::phrasesAskedTogetherAreBothSpoken()
{
    // The engine cuts a phrase short when the next one arrives while it speaks; the speaker waits
    // for each to end instead.
    const double alone = spoken(russian, u"ru"_s).seconds + spoken(kazakh, u"kk"_s).seconds;
    const qsizetype before = captured();
    QCoro::Task<bool> first = m_speaker.speak(russian, u"ru"_s, 1.0);
    QCoro::Task<bool> second = m_speaker.speak(kazakh, u"kk"_s, 1.0);
    QVERIFY(waitForTask(std::move(first)));
    QVERIFY(waitForTask(std::move(second)));
    const double together = loudness(readCapture(m_folder), before).seconds;
    qInfo("alone %.2f s, together %.2f s", alone, together);
    // If the two phrases last 5.0 s one by one, together they must exceed 4.5 s; a first phrase
    // cut short would fall below that.
    QVERIFY(together > 0.9 * alone);
}

void TestSystemSpeaker::volumeReachesTheEngine()
{
    const Loudness loud = spoken(russian, u"ru"_s, 1.0);
    const Loudness soft = spoken(russian, u"ru"_s, 0.25);
    qInfo("rms at 1.0: %.3f, at 0.25: %.3f", loud.rms, soft.rms);
    // Silence would pass the loudness comparison below with an rms of 0, so the soft phrase must
    // first prove it was heard.
    QVERIFY(soft.seconds > 0.5);
    QVERIFY(soft.rms < 0.7 * loud.rms);
}

void TestSystemSpeaker::quietHoursSayNothing()
{
    int beeps = 0;
    // The callbacks hold references to this and to the beep count, so both are declared before the
    // voice and outlive it.
    std::optional<QString> stored = u"1;1.00;23;8"_s;
    KdsVoice voice([&] { return stored; }, [&](const QString &text) { stored = text; },
                   std::make_unique<SystemSpeaker>(SystemSpeaker::Options{.beep = [&] { ++beeps; }}));
    waitForTask(voice.start());
    // The languages may still be unknown when start() has finished, so the test polls for them
    // before relying on them.
    QTRY_VERIFY_WITH_TIMEOUT(voice.languages().has_value(), 15000);
    QCOMPARE(voice.wayFor(u"kk"_s), VoiceWay::asShown);
    voice.setPhrases(QList<VoicePhrase>{VoicePhrase{u"ORDER_READY"_s, u"{номер} тапсырыс дайын"_s, u"Заказ {номер} готов"_s}});
    const QList<Announcement> ready{Announcement{std::nullopt, u"ORDER_READY"_s, 17, QString()}};

    const qsizetype before = captured();
    waitForTask(voice.say(ready, u"ru"_s, localAt(2, 0)));
    // Sound started late would still reach the files within this second and be caught by the
    // comparison.
    QTest::qWait(1000);
    QCOMPARE(captured(), before);

    // The same list outside quiet hours is heard, in Kazakh.
    waitForTask(voice.say(ready, u"kk"_s, localAt(12, 0)));
    QVERIFY(loudness(readCapture(m_folder), before).seconds > 0.5);
    QCOMPARE(beeps, 0);
}

void TestSystemSpeaker::noEngineGivesTheAlertSound()
{
    int beeps = 0;
    auto owned = std::make_unique<SystemSpeaker>(
        SystemSpeaker::Options{.engine = u"no-such-engine"_s, .beep = [&] { ++beeps; }});
    // Kept for the direct calls only; ownership moves to the KdsVoice below.
    SystemSpeaker *speaker = owned.get();
    QVERIFY(waitForTask(speaker->languages()).isEmpty());
    QVERIFY(!waitForTask(speaker->speak(russian, u"ru"_s, 1.0)));

    KdsVoice voice({}, {}, std::move(owned));
    waitForTask(voice.start());
    QTRY_VERIFY(voice.languages().has_value());
    voice.setPhrases(QList<VoicePhrase>{VoicePhrase{u"NEW_ORDER"_s, u"жаңа"_s, u"новый"_s}});
    const qsizetype before = captured();
    waitForTask(voice.say({Announcement{std::nullopt, u"NEW_ORDER"_s, 5, QString()}}, u"ru"_s, localAt(12, 0)));
    // The count spans the whole test: the failed direct speak() and the announcement together give
    // exactly one beep.
    QCOMPARE(beeps, 1);
    QCOMPARE(captured(), before);

    // The platform's own sound needs a GUI application; without one it does nothing.
    SystemSpeaker::systemBeep();
}

KDS_VOICE_TEST_MAIN(TestSystemSpeaker)
#include "tst_system_speaker.moc"
