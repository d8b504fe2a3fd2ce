// The whole program speaks: vemba_kds, signed in and bound through its own screens to the local
// server, says a fresh order's phrase through the real speech engine (captured by with-speech.sh),
// once, in Russian and, after its language is switched on screen, in Kazakh; with quiet hours
// switched on it says nothing.
//
// The program follows a drive script; the test moves the script on by what it makes appear on the
// station screen (an order's comment, a cancelled order, an order held back), and adds the orders
// when the script shows, by the step it has reached, that the program is ready for them. What was
// heard is compared with the same phrases said by the test through the same engine.
#include "speech_capture.h"

#include "app/kitchen/device_info.h"
#include "app/voice/announcement.h"
#include "app/voice/system_speaker.h"
#include "app/voice/voice_phrase.h"

#include "devserver/dev_server.h"

#include "task_wait.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <time.h>

using namespace Qt::StringLiterals;
using voicetest::Loudness;
using voicetest::loudnessOf;
using voicetest::SpeechCapture;

namespace {

// A POSIX time zone in which it is now about 03:00, inside the voice sheet's quiet hours (23 to 8),
// so switching them on silences the screen whatever the time of the run.
QByteArray nightZone()
{
    const int utcHour = QDateTime::currentDateTimeUtc().time().hour();
    int offset = (3 - utcHour + 48) % 24; // hours east of UTC
    if (offset > 12)
        offset -= 24;
    // POSIX counts hours west of UTC.
    return QByteArrayLiteral("KDS") + QByteArray::number(-offset);
}

QList<VoicePhrase> phrasesOf(const QJsonArray &array)
{
    QList<VoicePhrase> phrases;
    for (const QJsonValue &v : array) {
        const QJsonObject o = v.toObject();
        phrases.append(VoicePhrase{o.value(u"event").toString(), o.value(u"textKk").toString(),
                                   o.value(u"textRu").toString()});
    }
    return phrases;
}

} // namespace

class TestProgramSpeaks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void freshOrderIsSaidOnceInRussian();
    void afterTheLanguageSwitchItIsSaidInKazakh();
    void quietHoursSayNothing();
    void whatWasHeardIsThePhrase();
    void cleanupTestCase();

private:
    // Waits until the program has written a line starting with `start` after the last one found;
    // that line is then the last one found.
    bool waitForLine(const QString &start, int ms = 90'000);
    // GET requests for the station's tasks answered so far.
    int taskReads() const { return m_taskReads; }
    // Waits for speech after the mark and for it to end (the capture stops growing); gives it.
    QVector<qint16> heardSince(const SpeechCapture::Mark &mark);
    // Adds an order of one dish at the hot station and tells the program at once.
    devserver::SeededOrder addOrder(const QString &comment = {});
    QString output() const { return m_lines.join(u'\n'); }

    std::unique_ptr<SpeechCapture> m_capture;
    std::unique_ptr<devserver::DevServer> m_server;
    QTemporaryDir m_dir;
    QProcess m_program;
    QStringList m_lines;
    QByteArray m_partial;
    qsizetype m_found = -1;
    int m_taskReads = 0;
    QString m_station;
    QList<VoicePhrase> m_phrases;

    devserver::SeededOrder m_before;
    devserver::SeededOrder m_russian;
    devserver::SeededOrder m_kazakh;
    QVector<qint16> m_heardRussian;
    QVector<qint16> m_heardKazakh;
};

void TestProgramSpeaks::initTestCase()
{
    const QString folder = qEnvironmentVariable("KDS_SPEECH_CAPTURE");
    if (folder.isEmpty())
        QSKIP("needs the private speech-dispatcher of tests/voice/with-speech.sh");
    const QString program = qEnvironmentVariable("KDS_PROGRAM");
    QVERIFY2(QFile::exists(program), "KDS_PROGRAM names no program");
    m_capture = std::make_unique<SpeechCapture>(folder);

    m_server = std::make_unique<devserver::DevServer>(devserver::Config::forTests());
    QString error;
    QVERIFY2(m_server->start(&error), qPrintable(error));
    m_station = m_server->demo().hotStationId;
    m_phrases = phrasesOf(m_server->network().settings().voicePhrases);
    QVERIFY(!m_phrases.isEmpty());
    const QString tasksPath = u"/kds/stations/"_s + m_station + u"/tasks"_s;
    connect(&m_server->front().log(), &devserver::RequestLog::requestFinished, this,
            [this, tasksPath](const QByteArray &method, const QString &path, int status) {
                if (method == "GET" && path.endsWith(tasksPath) && status == 200)
                    ++m_taskReads;
            });
    // An order that is there before the screen is bound: shown, never read out.
    m_before = m_server->addOrder(m_station, {u"Плов"_s});

    QString phone = m_server->adminPhone();
    phone.remove(u"+7"_s);
    const QString bindOption = u"bindOption-KDS_STATION:"_s + m_station;
    const QStringList steps{
        u"wait phoneField 60"_s,
        u"type phoneField "_s + phone,
        u"type passwordField "_s + m_server->adminPassword(),
        u"tap signInButton"_s,
        u"wait "_s + bindOption + u" 60"_s,
        u"tap "_s + bindOption + u" chosen"_s,
        u"tap bindButton"_s,
        u"wait stationScreen 60"_s,
        u"wait task-"_s + m_before.taskIds.value(0) + u" 60"_s,
        // Russian: the fresh order (with a comment) ends this wait.
        u"wait commentBlock-* 120"_s,
        u"tap deviceMenu"_s,
        u"wait menuLanguage"_s,
        u"tap menuLanguage"_s,
        u"wait language.kk"_s,
        u"tap language.kk isSelected"_s,
        u"tap languageDone"_s,
        // The menu stays open under the language sheet: closed once that has gone.
        u"pause 1"_s,
        u"tap menuDone"_s,
        // Kazakh: the first order's cancellation ends this wait.
        u"wait cancelledBlock-* 120"_s,
        // The menu has closed by now.
        u"pause 1"_s,
        u"tap deviceMenu"_s,
        u"wait menuVoice"_s,
        u"tap menuVoice"_s,
        u"wait voiceQuiet"_s,
        u"tap voiceQuiet checked"_s,
        u"tap voiceDone"_s,
        // Quiet hours: the first order held back ends this wait.
        u"wait hold-"_s + m_before.taskIds.value(0) + u" 120"_s,
        u"quit"_s,
    };
    QFile file(m_dir.filePath(u"speaks.txt"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(steps.join(u'\n').toUtf8());
    file.close();

    const QByteArray zone = nightZone();
    qputenv("TZ", zone);
    tzset();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"TZ"_s, QString::fromLatin1(zone));
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    m_program.setProcessEnvironment(env);
    m_program.setProcessChannelMode(QProcess::MergedChannels);
    connect(&m_program, &QProcess::readyRead, this, [this] {
        m_partial += m_program.readAll();
        qsizetype end;
        while ((end = m_partial.indexOf('\n')) >= 0) {
            m_lines.append(QString::fromUtf8(m_partial.left(end)));
            m_partial.remove(0, end + 1);
        }
    });
    const QString base = m_server->base();
    const QString origin = m_server->origin().toString();
    m_program.start(program, {u"--server"_s, base, u"--directory"_s, base, u"--probe"_s,
                              origin + u"/generate_204"_s, u"--manifest"_s, origin + u"/manifest.json"_s,
                              u"--drive"_s, file.fileName()});
    QVERIFY2(m_program.waitForStarted(), qPrintable(m_program.errorString()));
}

bool TestProgramSpeaks::waitForLine(const QString &start, int ms)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        for (qsizetype i = m_found + 1; i < m_lines.size(); ++i) {
            if (m_lines[i].startsWith(start)) {
                m_found = i;
                return true;
            }
        }
        if (timer.elapsed() > ms || m_program.state() == QProcess::NotRunning) {
            qWarning("no line \"%s\"; the program wrote:\n%s", qPrintable(start), qPrintable(output()));
            return false;
        }
        QTest::qWait(20);
    }
}

QVector<qint16> TestProgramSpeaks::heardSince(const SpeechCapture::Mark &mark)
{
    QElapsedTimer timer;
    timer.start();
    qsizetype heard = 0;
    while (heard == 0 && timer.elapsed() < 20'000) {
        QTest::qWait(50);
        heard = m_capture->samplesSince(mark);
    }
    // The phrase has ended once nothing more arrives for a second.
    for (qsizetype last = -1; heard != last && timer.elapsed() < 40'000;) {
        last = heard;
        QTest::qWait(1000);
        heard = m_capture->samplesSince(mark);
    }
    return m_capture->since(mark);
}

devserver::SeededOrder TestProgramSpeaks::addOrder(const QString &comment)
{
    devserver::NewOrder order;
    order.comment = comment;
    devserver::NewDish dish;
    dish.name = u"Лагман"_s;
    dish.stationId = m_station;
    order.dishes = {dish};
    const devserver::SeededOrder seeded = m_server->addOrder(order);
    m_server->pushLiveEvent();
    return seeded;
}

void TestProgramSpeaks::freshOrderIsSaidOnceInRussian()
{
    // Bound and showing the order that was there before: the first look is done.
    QVERIFY(waitForLine(u"KDS: drive wait commentBlock-*"_s));
    QVERIFY(taskReads() > 0);
    const SpeechCapture::Mark start = m_capture->mark();
    QTest::qWait(1000);
    QCOMPARE(m_capture->samplesSince(start), 0);

    m_russian = addOrder(u"Без лука"_s);
    m_heardRussian = heardSince(start);
    const Loudness heard = loudnessOf(m_heardRussian, m_capture->rate());
    qInfo("order %d in Russian: %.2f s, rms %.3f, peak %.3f", m_russian.number, heard.seconds, heard.rms, heard.peak);
    QVERIFY2(heard.seconds > 0.5, qPrintable(output()));
    QVERIFY(heard.peak > 0.1);
    QVERIFY(heard.rms > 0.01);

    // Another refresh of the same data says nothing.
    const SpeechCapture::Mark after = m_capture->mark();
    const int reads = taskReads();
    m_server->pushLiveEvent();
    QTRY_VERIFY_WITH_TIMEOUT(taskReads() > reads, 10'000);
    QTest::qWait(1500);
    QCOMPARE(m_capture->samplesSince(after), 0);
}

void TestProgramSpeaks::afterTheLanguageSwitchItIsSaidInKazakh()
{
    QVERIFY(!m_heardRussian.isEmpty());
    // The language sheet has switched the screen to Kazakh.
    QVERIFY(waitForLine(u"KDS: drive wait cancelledBlock-*"_s));
    const SpeechCapture::Mark start = m_capture->mark();
    m_kazakh = addOrder();
    m_heardKazakh = heardSince(start);
    const Loudness heard = loudnessOf(m_heardKazakh, m_capture->rate());
    qInfo("order %d in Kazakh: %.2f s, rms %.3f, peak %.3f", m_kazakh.number, heard.seconds, heard.rms, heard.peak);
    QVERIFY2(heard.seconds > 0.5, qPrintable(output()));
    QVERIFY(heard.peak > 0.1);
    QVERIFY(heard.rms > 0.01);

    // Cancelling the first order is no event to announce.
    const SpeechCapture::Mark after = m_capture->mark();
    m_server->cancelOrder(m_russian.orderId);
    m_server->pushLiveEvent();
    QVERIFY(waitForLine(u"KDS: drive tap deviceMenu"_s));
    QTest::qWait(1500);
    QCOMPARE(m_capture->samplesSince(after), 0);
}

void TestProgramSpeaks::quietHoursSayNothing()
{
    QVERIFY(!m_heardKazakh.isEmpty());
    // The voice sheet has switched quiet hours on (23 to 8; it is about 03:00 for the program).
    QVERIFY(waitForLine(u"KDS: drive wait hold-"_s));
    const SpeechCapture::Mark start = m_capture->mark();
    const int reads = taskReads();
    const devserver::SeededOrder quiet = addOrder();
    QTRY_VERIFY_WITH_TIMEOUT(taskReads() > reads, 10'000);
    QTest::qWait(2000);
    QCOMPARE(m_capture->samplesSince(start), 0);
    QVERIFY(quiet.number > m_kazakh.number);

    // Holding the first order back ends the script.
    m_server->setHoldUntil(m_before.taskIds.value(0), QDateTime::currentDateTimeUtc().addSecs(600));
    m_server->pushLiveEvent();
    QVERIFY(waitForLine(u"KDS: drive quit"_s));
    // It may have ended while its last lines were read (waitForFinished is false then).
    QVERIFY(m_program.state() == QProcess::NotRunning || m_program.waitForFinished(30'000));
    QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program.exitCode(), 0);
    QCOMPARE(m_capture->samplesSince(start), 0);
}

void TestProgramSpeaks::whatWasHeardIsThePhrase()
{
    QVERIFY(!m_heardRussian.isEmpty() && !m_heardKazakh.isEmpty());
    // The same texts said here, through the same engine, sound as the program's did: the
    // program said its branch's phrase for those orders, each in its language.
    SystemSpeaker speaker;
    // The phrase in `language`, said by the voice of `voice` (the same unless given).
    const auto say = [&](const Announcement &a, const QString &language, QString voice = {}) {
        if (voice.isEmpty())
            voice = language;
        const std::optional<QString> text = voicePhraseText(m_phrases, a, language);
        if (!text)
            return QVector<qint16>();
        const SpeechCapture::Mark mark = m_capture->mark();
        if (!waitForTask(speaker.speak(*text, voice, 1.0)))
            return QVector<qint16>();
        qInfo("%s voice: %s", qPrintable(voice), qPrintable(*text));
        return m_capture->since(mark);
    };
    const auto announced = [](const devserver::SeededOrder &o) {
        return Announcement{std::nullopt, QString(kds::voiceEvent::newOrder), o.number, u"DINE_IN"_s};
    };
    const QVector<qint16> russian = say(announced(m_russian), u"ru"_s);
    const QVector<qint16> kazakh = say(announced(m_kazakh), u"kk"_s);
    const QVector<qint16> kazakhInRussian = say(announced(m_kazakh), u"kk"_s, u"ru"_s);
    const QVector<qint16> russianOfAnother = say(announced(m_kazakh), u"ru"_s);
    const int rate = m_capture->rate();
    const double russianAlike = voicetest::likeness(m_heardRussian, russian, rate);
    const double kazakhAlike = voicetest::likeness(m_heardKazakh, kazakh, rate);
    // What the comparison tells apart: the same text in the other language, another number.
    const double otherLanguage = voicetest::likeness(m_heardKazakh, kazakhInRussian, rate);
    const double otherNumber = voicetest::likeness(m_heardRussian, russianOfAnother, rate);
    qInfo("likeness to the phrase said here: Russian %.3f, Kazakh %.3f; the Kazakh text in Russian %.3f, "
          "another number %.3f",
          russianAlike, kazakhAlike, otherLanguage, otherNumber);
    QVERIFY(otherLanguage < 0.9);
    QVERIFY(otherNumber < 0.9);
    QVERIFY(russianAlike > 0.9);
    QVERIFY(kazakhAlike > 0.9);
}

void TestProgramSpeaks::cleanupTestCase()
{
    if (m_program.state() != QProcess::NotRunning) {
        m_program.kill();
        m_program.waitForFinished(5000);
    }
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestProgramSpeaks tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_program_speaks.moc"
