/*
 * Runs KdsVoice over a speaker that writes to a log instead of sounding, and compares the log with
 * the exact lines expected, such as "ru: text @1.00" or "beep". Fixture does the common setup: it
 * backs the stored settings with a string, starts the voice, waits for the speaker's languages and
 * then sets the phrases. From there say() takes a list and obeys the switch and quiet hours, while
 * sayOne() says one announcement regardless of both. Tables cover phrase filling, the choice of
 * language and quiet hours; the other cases cover volume, failures, order and startup.
 */
#include "app/voice/kds_voice.h"
#include "app/i18n/strings.h"

#include "voice_fixture.h"

#include "task_wait.h"

#include <QCoroTimer>
#include <QSignalSpy>

using namespace Qt::StringLiterals;
using voicetest::localAt;
using voicetest::RecordingSpeaker;

// QTest carries table columns as QVariant, so these types must be declared before addColumn() and
// QFETCH can use them.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(VoiceWay)
Q_DECLARE_METATYPE(RecordingSpeaker::Outcome)

namespace {

// Takes the Russian text before the Kazakh one, while VoicePhrase is filled with Kazakh first.
// Both are QString, so a mix-up would compile and only show as the wrong language.
VoicePhrase phrase(const QString &event, const QString &ru, const QString &kk)
{
    return VoicePhrase{event, kk, ru};
}

// The defaults give the values seen in most expectations below: order 101, pickup, 14:05. Pass
// std::nullopt for an announcement without a time; leaving the argument out gives 14:05.
Announcement announcement(const QString &event = u"NEW_ORDER"_s, qint64 number = 101,
                          const QString &type = u"PICKUP"_s,
                          std::optional<QDateTime> at = localAt(14, 5))
{
    return Announcement{std::move(at), event, number, type};
}

// COURIER_ARRIVED and PREORDER_START are left out on purpose: silentWithoutPhrase() needs events
// that have no phrase.
const QList<VoicePhrase> phrases{
    phrase(u"NEW_ORDER"_s, u"Новый заказ {номер}, {тип}"_s, u"Жаңа тапсырыс {номер}, {тип}"_s),
    phrase(u"ORDER_LATE"_s, u"Заказ {номер} опаздывает"_s, u"{номер} тапсырыс кешігуде"_s),
    phrase(u"ORDER_READY"_s, u"Заказ {номер} готов"_s, u"{номер} тапсырыс дайын"_s),
};

// An announcer over a recording speaker, with the languages learned and the phrases set.
struct Fixture
{
    // The order of these members matters. Building voice calls makeSpeaker(), which takes the
    // address of log and sets speaker; were speaker declared after voice, its nullptr initializer
    // would run later and wipe the pointer.
    QStringList log;
    // Not owned: the speaker is handed to voice, and this pointer lets a test change its behaviour
    // afterwards.
    RecordingSpeaker *speaker = nullptr;
    std::optional<QString> stored;
    KdsVoice voice;

    // Both callbacks and the speaker hold addresses inside this object, so a Fixture must stay
    // where it was built and not be copied or moved.
    explicit Fixture(QSet<QString> voices = {u"ru"_s, u"kk"_s}, std::optional<QString> storedText = {})
        : stored(std::move(storedText))
        , voice([this] { return stored; }, [this](const QString &text) { stored = text; },
                makeSpeaker(std::move(voices)))
    {
        // start() finishes before the languages are known, so they are waited for separately.
        // Without that, wayFor() would still answer soundOnly and the tests would hear beeps.
        waitForTask(voice.start());
        QTRY_VERIFY(voice.languages().has_value());
        voice.setPhrases(phrases);
    }

    std::unique_ptr<Speaker> makeSpeaker(QSet<QString> voices)
    {
        auto s = std::make_unique<RecordingSpeaker>(&log, std::move(voices));
        speaker = s.get();
        return s;
    }
};

} // namespace

// The announcer over a recording speaker: phrases, language, settings, failures.
class TestKdsVoice : public QObject
{
    Q_OBJECT

private slots:
    void filledText_data();
    void filledText();
    void languageChoice_data();
    void languageChoice();
    void wayTexts();
    void silentWithoutPhrase();
    void quietHoursAndSwitch_data();
    void quietHoursAndSwitch();
    void testButtonIgnoresSwitchAndQuiet();
    void volumeClamped();
    void failureGivesAlertSound_data();
    void failureGivesAlertSound();
    void oneAfterAnother();
    void startLearnsLanguagesInTheBackground();
    void sample();
};

void TestKdsVoice::filledText_data()
{
    QTest::addColumn<QString>("ru");
    QTest::addColumn<QString>("kk");
    QTest::addColumn<QString>("language");
    QTest::addColumn<Announcement>("said");
    QTest::addColumn<std::optional<QString>>("expected");

    const QString ru = u"Заказ {номер}, {тип}, к {время}"_s;
    const QString kk = u"{номер} тапсырыс, {тип}, {время}"_s;
    QTest::addRow("russian") << ru << kk << u"ru"_s << announcement()
                             << std::optional(u"Заказ 101, самовывоз, к 14:05"_s);
    QTest::addRow("kazakh") << ru << kk << u"kk"_s << announcement()
                            << std::optional(u"101 тапсырыс, өзі алып кету, 14:05"_s);
    // Only the text is chosen here: a language that is neither Russian nor Kazakh gets the Russian
    // one.
    QTest::addRow("another language reads russian") << ru << kk << u"en"_s << announcement()
                                                    << std::optional(u"Заказ 101, самовывоз, к 14:05"_s);
    // A type with no word of its own is read as the general word for an order, not dropped and not
    // spelled out as KIOSK.
    QTest::addRow("unknown type") << ru << kk << u"ru"_s << announcement(u"NEW_ORDER"_s, 7, u"KIOSK"_s)
                                  << std::optional(u"Заказ 7, заказ, к 14:05"_s);
    QTest::addRow("dine-in in kazakh") << ru << kk << u"kk"_s << announcement(u"NEW_ORDER"_s, 7, u"DINE_IN"_s)
                                       << std::optional(u"7 тапсырыс, зал, 14:05"_s);
    // Filling gives "101, " and the comma and blank left at the end are then cut, leaving "101".
    QTest::addRow("no type: the dangling comma goes")
        << u"{номер}, {тип}"_s << kk << u"ru"_s << announcement(u"NEW_ORDER"_s, 101, QString())
        << std::optional(u"101"_s);
    // Filling gives "Заказ 12, , к ". The blank before the second comma and the one at the end go,
    // but commas in the middle stay, hence the doubled comma.
    QTest::addRow("no type, no time") << ru << kk << u"ru"_s
                                      << announcement(u"NEW_ORDER"_s, 12, QString(), std::nullopt)
                                      << std::optional(u"Заказ 12,, к"_s);
    // Filling leaves two commas with blanks around them after the 5. Both commas go, not just the
    // last, and so do the blanks at the start.
    QTest::addRow("blanks before commas and at the end")
        << u"  Заказ {номер} ,  {тип} ,  "_s << kk << u"ru"_s << announcement(u"NEW_ORDER"_s, 5, QString())
        << std::optional(u"Заказ 5"_s);
    QTest::addRow("every placeholder") << u"{номер} {номер} {время}{время}"_s << kk << u"ru"_s
                                       << announcement() << std::optional(u"101 101 14:0514:05"_s);
    QTest::addRow("other braces stay") << u"Заказ {номер} {цвет}"_s << kk << u"ru"_s << announcement()
                                       << std::optional(u"Заказ 101 {цвет}"_s);
    // Expects no value at all, which is different from a phrase that fills to an empty string.
    QTest::addRow("no phrase for the event") << ru << kk << u"ru"_s << announcement(u"COURIER_ARRIVED"_s)
                                             << std::optional<QString>();
}

void TestKdsVoice::filledText()
{
    QFETCH(QString, ru);
    QFETCH(QString, kk);
    QFETCH(QString, language);
    QFETCH(Announcement, said);
    QFETCH(std::optional<QString>, expected);

    QStringList log;
    // Empty callbacks are enough because start() and update() are not called: text() needs the
    // phrases alone, neither settings nor languages.
    KdsVoice voice({}, {}, std::make_unique<RecordingSpeaker>(&log));
    QCOMPARE(voice.text(said, language), std::nullopt); // no list yet
    // Another event stands first and NEW_ORDER appears twice, so the row passes only if the phrase
    // is found by its event and the first match wins.
    voice.setPhrases(QList<VoicePhrase>{phrase(u"ORDER_READY"_s, u"готов"_s, u"дайын"_s),
                                        phrase(u"NEW_ORDER"_s, ru, kk),
                                        phrase(u"NEW_ORDER"_s, u"второй"_s, u"екінші"_s)});
    QCOMPARE(voice.text(said, language), expected);
}

void TestKdsVoice::languageChoice_data()
{
    QTest::addColumn<QSet<QString>>("voices");
    QTest::addColumn<QString>("language");
    QTest::addColumn<VoiceWay>("way");
    QTest::addColumn<QString>("heard");

    // A log line holds the voice's language, the filled text and the volume with two decimals;
    // 1.00 is the default volume.
    const QString ru = u"ru: Новый заказ 101, самовывоз @1.00"_s;
    const QString kk = u"kk: Жаңа тапсырыс 101, өзі алып кету @1.00"_s;
    QTest::addRow("both voices, russian") << QSet{u"ru"_s, u"kk"_s} << u"ru"_s << VoiceWay::asShown << ru;
    QTest::addRow("both voices, kazakh") << QSet{u"ru"_s, u"kk"_s} << u"kk"_s << VoiceWay::asShown << kk;
    // Both the voice and the text change to Russian, so a Russian voice is not given Kazakh words
    // to read.
    QTest::addRow("kazakh interface, russian voice only")
        << QSet{u"ru"_s} << u"kk"_s << VoiceWay::russian << ru;
    // The fallback works one way only: a Russian interface does not turn to a Kazakh voice but
    // gets the alert sound.
    QTest::addRow("kazakh voice only, russian interface")
        << QSet{u"kk"_s} << u"ru"_s << VoiceWay::soundOnly << u"beep"_s;
    QTest::addRow("kazakh voice only, kazakh interface") << QSet{u"kk"_s} << u"kk"_s << VoiceWay::asShown << kk;
    QTest::addRow("no voice") << QSet<QString>{} << u"ru"_s << VoiceWay::soundOnly << u"beep"_s;
}

void TestKdsVoice::languageChoice()
{
    QFETCH(QSet<QString>, voices);
    QFETCH(QString, language);
    QFETCH(VoiceWay, way);
    QFETCH(QString, heard);

    Fixture f(voices);
    // The way reported and the way actually spoken are checked for the same row, so the two can't
    // drift apart.
    QCOMPARE(f.voice.wayFor(language), way);
    waitForTask(f.voice.say({announcement()}, language, localAt(12, 0)));
    QCOMPARE(f.log, QStringList{heard});
}

void TestKdsVoice::wayTexts()
{
    // The sheet's line for a Kazakh interface on a device with a Russian voice only.
    Fixture f({u"ru"_s});
    QCOMPARE(stringsFor(u"kk"_s).voiceWay(u"kk"_s, voiceWayCode(f.voice.wayFor(u"kk"_s))),
             u"Бұл құрылғыда қазақша дауыс жоқ. Экран орысша сөйлейді"_s);
    QCOMPARE(stringsFor(u"ru"_s).voiceWay(u"ru"_s, voiceWayCode(f.voice.wayFor(u"ru"_s))),
             u"Экран говорит по-русски голосом устройства"_s);
    // Branch line: Russian plurals, the zero case.
    const Strings &ru = stringsFor(u"ru"_s);
    // The form follows the last digit, so 22 goes with 2, but 11 is an exception and takes the
    // same form as 5 although it ends in 1.
    QCOMPARE(ru.voiceBranchOn(1), u"Филиал включил голос: 1 событие"_s);
    QCOMPARE(ru.voiceBranchOn(5), u"Филиал включил голос: 5 событий"_s);
    QCOMPARE(ru.voiceBranchOn(22), u"Филиал включил голос: 22 события"_s);
    QCOMPARE(ru.voiceBranchOn(11), u"Филиал включил голос: 11 событий"_s);
    QCOMPARE(ru.voiceBranchOn(0), u"Филиал включил голос: пока ни одного события"_s);
    QCOMPARE(stringsFor(u"kk"_s).voiceBranchOn(3), u"Филиал дауысты қосты: 3 оқиға"_s);
    // The code is matched whole: "kk-KZ" is not taken as "kk" and falls back to Russian.
    QCOMPARE(stringsFor(u"kk-KZ"_s).code(), u"ru"_s);
}

void TestKdsVoice::silentWithoutPhrase()
{
    // No voice at all: the alert sound, but only for events that have a phrase.
    Fixture f(QSet<QString>{});
    const QDateTime now = localAt(12, 0);
    waitForTask(f.voice.say({announcement(u"COURIER_ARRIVED"_s), announcement(u"ORDER_READY"_s, 9, QString()),
                             announcement(u"PREORDER_START"_s)},
                            u"ru"_s, now));
    // Three events went in and one has a phrase, so the single beep belongs to ORDER_READY.
    QCOMPARE(f.log, QStringList{u"beep"_s});

    // A phrase that fills to nothing is not heard either.
    f.log.clear();
    // With no type, "{тип}, " fills to ", " and is trimmed to nothing. The device has no voice, so
    // a beep would show up here if an empty text still counted as something to say.
    f.voice.setPhrases(QList<VoicePhrase>{phrase(u"NEW_ORDER"_s, u"{тип}, "_s, u"{тип}"_s)});
    waitForTask(f.voice.sayOne(announcement(u"NEW_ORDER"_s, 1, QString()), u"ru"_s));
    QVERIFY(f.log.isEmpty());

    // The branch has the voice off: nothing, not even the sound; an empty list matches nothing.
    for (const KdsVoice::Phrases &off : {KdsVoice::Phrases{}, KdsVoice::Phrases{QList<VoicePhrase>{}}}) {
        f.voice.setPhrases(off);
        waitForTask(f.voice.say({announcement()}, u"ru"_s, now));
        waitForTask(f.voice.sayOne(announcement(), u"ru"_s));
        QVERIFY(f.log.isEmpty());
    }
}

void TestKdsVoice::quietHoursAndSwitch_data()
{
    QTest::addColumn<VoiceSettings>("settings");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<bool>("heard");

    // This range passes midnight, so an hour is quiet when it is 23 or later or below 8; the day
    // range below needs both bounds to hold. In each, the first hour is quiet and the last one is
    // not: 07:59:59 is silent and 08:00 is heard.
    const VoiceSettings night = VoiceSettings{}.copyWith({.quietFrom = 23, .quietTo = 8});
    const VoiceSettings day = VoiceSettings{}.copyWith({.quietFrom = 9, .quietTo = 17});
    QTest::addRow("on, no quiet hours") << VoiceSettings{} << localAt(3, 0) << true;
    QTest::addRow("off") << VoiceSettings{}.copyWith({.on = false}) << localAt(12, 0) << false;
    QTest::addRow("23-8 at 23:00") << night << localAt(23, 0) << false;
    QTest::addRow("23-8 at 02:30") << night << localAt(2, 30) << false;
    QTest::addRow("23-8 at 07:59") << night << localAt(7, 59, 59) << false;
    QTest::addRow("23-8 at 08:00") << night << localAt(8, 0) << true;
    QTest::addRow("23-8 at 22:59") << night << localAt(22, 59, 59) << true;
    QTest::addRow("9-17 at 09:00") << day << localAt(9, 0) << false;
    QTest::addRow("9-17 at 17:00") << day << localAt(17, 0) << true;
    QTest::addRow("9-17 at 08:59") << day << localAt(8, 59) << true;
    // Equal hours make an empty range, not a whole day of quiet.
    QTest::addRow("5-5 is never quiet") << VoiceSettings{}.copyWith({.quietFrom = 5, .quietTo = 5})
                                        << localAt(5, 0) << true;
    // The time is taken as local, whatever form the caller's value has.
    QTest::addRow("23-8, UTC value of 23:30 local") << night << localAt(23, 30).toUTC() << false;
}

void TestKdsVoice::quietHoursAndSwitch()
{
    QFETCH(VoiceSettings, settings);
    QFETCH(QDateTime, now);
    QFETCH(bool, heard);

    Fixture f;
    f.voice.update(settings);
    // Two announcements are given so that a list cut short after the first would fail too.
    waitForTask(f.voice.say({announcement(), announcement(u"ORDER_LATE"_s, 5)}, u"ru"_s, now));
    QCOMPARE(f.log.size(), heard ? 2 : 0);
}

void TestKdsVoice::testButtonIgnoresSwitchAndQuiet()
{
    Fixture f;
    // The switch is off and noon lies inside 0 to 23, so say() would be silent on both counts;
    // sayOne() has to ignore each of them.
    f.voice.update(VoiceSettings{}.copyWith({.on = false, .quietFrom = 0, .quietTo = 23}));
    const std::optional<Announcement> sample = f.voice.sample(localAt(12, 0));
    QVERIFY(sample);
    waitForTask(f.voice.sayOne(*sample, u"kk"_s));
    QCOMPARE(f.log, QStringList{u"kk: Жаңа тапсырыс 101, өзі алып кету @1.00"_s});
}

void TestKdsVoice::volumeClamped()
{
    Fixture f;
    // One value above the range, one inside, one below, and NaN, which no comparison with the
    // bounds can catch. NaN ends at full volume, so a broken value does not mute the screen.
    for (const double volume : {1.7, 0.35, -0.2, qQNaN()}) {
        f.voice.update(VoiceSettings{}.copyWith({.volume = volume}));
        waitForTask(f.voice.sayOne(announcement(u"ORDER_READY"_s), u"ru"_s));
    }
    QCOMPARE(f.log, (QStringList{u"ru: Заказ 101 готов @1.00"_s, u"ru: Заказ 101 готов @0.35"_s,
                                 u"ru: Заказ 101 готов @0.00"_s, u"ru: Заказ 101 готов @1.00"_s}));
    // What is kept and stored is the clamped value.
    f.voice.update(VoiceSettings{}.copyWith({.volume = 3.0}));
    QCOMPARE(f.voice.settings().volume, 1.0);
    // Read straight after update(), so the text is stored before that call returns. It holds the
    // switch, the volume with two decimals and two fields that are empty here.
    QCOMPARE(f.stored, u"1;1.00;;"_s);
}

void TestKdsVoice::failureGivesAlertSound_data()
{
    QTest::addColumn<RecordingSpeaker::Outcome>("outcome");
    QTest::addRow("engine reports failure") << RecordingSpeaker::Outcome::failed;
    QTest::addRow("engine throws") << RecordingSpeaker::Outcome::throws;
}

void TestKdsVoice::failureGivesAlertSound()
{
    QFETCH(RecordingSpeaker::Outcome, outcome);
    Fixture f;
    // Set after the Fixture is built, so learning the languages succeeds and only speaking fails.
    f.speaker->outcome = outcome;
    // Nothing reaches the caller; each phrase that failed gives the sound, and the list goes on.
    waitForTask(f.voice.say({announcement(), announcement(u"ORDER_READY"_s, 7)}, u"ru"_s, localAt(12, 0)));
    // Only the beeps are counted, one for each failed phrase, whatever else the log holds about
    // the attempts.
    QCOMPARE(f.log.count(u"beep"_s), 2);
}

void TestKdsVoice::oneAfterAnother()
{
    Fixture f;
    // The speaker now logs the start and the end of each phrase separately. If say() did not wait
    // for one to finish, the second start would come before the first end.
    f.speaker->later = true;
    waitForTask(f.voice.say({announcement(u"ORDER_READY"_s, 1), announcement(u"ORDER_READY"_s, 2)}, u"ru"_s,
                            localAt(12, 0)));
    QCOMPARE(f.log, (QStringList{u"start ru: Заказ 1 готов @1.00"_s, u"end ru: Заказ 1 готов @1.00"_s,
                                 u"start ru: Заказ 2 готов @1.00"_s, u"end ru: Заказ 2 готов @1.00"_s}));
}

void TestKdsVoice::startLearnsLanguagesInTheBackground()
{
    // A speaker that answers for its languages on a later turn of the event loop.
    class SlowSpeaker : public RecordingSpeaker
    {
    public:
        using RecordingSpeaker::RecordingSpeaker;
        QCoro::Task<QSet<QString>> languages() override
        {
            // Long enough for start() to return first. If start() waited for this answer, both
            // signals would already have come and the checks for one signal and no languages would
            // fail.
            co_await QCoro::sleepFor(std::chrono::milliseconds(50));
            co_return voices;
        }
    };
    QStringList log;
    // Built directly, since Fixture waits for the languages and would hide the state before they
    // arrive. The stored text begins with 0, which is read as switched off.
    KdsVoice voice([] { return std::optional(u"0;0.50;;"_s); }, {},
                   std::make_unique<SlowSpeaker>(&log, QSet{u"kk"_s}));
    // Connected before start(), because the first signal comes while start() runs.
    QSignalSpy changed(&voice, &KdsVoice::changed);
    waitForTask(voice.start());
    // Settings are read at once; languages are not known yet, so the device counts as having no voice.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(voice.settings().on, false);
    QCOMPARE(voice.languages(), std::nullopt);
    QCOMPARE(voice.wayFor(u"kk"_s), VoiceWay::soundOnly);
    // Waiting here runs the event loop, which lets the speaker answer; the second signal announces
    // the languages.
    QTRY_COMPARE(changed.size(), 2);
    QCOMPARE(voice.languages(), std::optional(QSet{u"kk"_s}));
    QCOMPARE(voice.wayFor(u"kk"_s), VoiceWay::asShown);
}

void TestKdsVoice::sample()
{
    Fixture f;
    const QDateTime now = localAt(12, 40);
    // The sample order is due 1800 seconds after the given time, so 12:40 gives 13:10.
    QCOMPARE(f.voice.sample(now), std::optional(Announcement{now.addSecs(1800), u"NEW_ORDER"_s, 101, u"PICKUP"_s}));
    QCOMPARE(f.voice.text(*f.voice.sample(now), u"ru"_s), u"Новый заказ 101, самовывоз"_s);
    // With an empty list, or no list at all, there is nothing to try out, so no sample is given
    // and callers must check before using it.
    f.voice.setPhrases(QList<VoicePhrase>{});
    QCOMPARE(f.voice.sample(now), std::nullopt);
    f.voice.setPhrases(std::nullopt);
    QCOMPARE(f.voice.sample(now), std::nullopt);
}

KDS_VOICE_TEST_MAIN(TestKdsVoice)
#include "tst_kds_voice.moc"
