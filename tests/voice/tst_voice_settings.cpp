/*
 * Checks the text form of the voice settings, the quiet-hours rule, and how KdsVoice loads and
 * saves settings through a read and a write callback. The decode, encode, quietAt and copyWith
 * cases work on plain values. The others build a KdsVoice on lambdas in place of a real store,
 * with a RecordingSpeaker in place of a speech engine, and wait for start() before they look at
 * settings().
 */
#include "app/voice/kds_voice.h"
#include "app/voice/voice_settings.h"

#include "voice_fixture.h"

#include "task_wait.h"

#include <stdexcept>

using namespace Qt::StringLiterals;
using voicetest::localAt;
using voicetest::RecordingSpeaker;

// Lets the optional types be columns of a test table, whose values travel through Qt's meta-type
// system.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// Sets the five fields, so a row does not lean on the defaults. An empty optional means that this
// end of the quiet span is not set.
VoiceSettings settings(bool on, double volume, std::optional<int> from, std::optional<int> to)
{
    VoiceSettings s;
    s.on = on;
    s.volume = volume;
    s.quietFrom = from;
    s.quietTo = to;
    return s;
}

// By the first encode row its text is "1;1.00;;": on, full volume, no quiet hours.
const VoiceSettings defaults;

} // namespace

// The voice settings, their stored form and the announcer's use of the store.
class TestVoiceSettings : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls the slot with the _data suffix first to fill the table, then runs the slot of
    // the same name once per row.
    void decode_data();
    void decode();
    void encode_data();
    void encode();
    void quietAt_data();
    void quietAt();
    void copyWith();
    void storedAndReadBack();
    void damagedStoreFallsBack_data();
    void damagedStoreFallsBack();
    void failingStore();
};

// A text with exactly four fields is read field by field, and a bad field falls back alone:
// "1;abc;x;8" still gives end hour 8. With another number of fields the whole text is dropped:
// "0;0.50;1;2;3" loses even its off flag.
void TestVoiceSettings::decode_data()
{
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::addColumn<VoiceSettings>("expected");

    QTest::addRow("off, half volume") << std::optional(u"0;0.50;;"_s) << settings(false, 0.5, {}, {});
    // The volume is held between 0 and 1, so 2.00 becomes 1.0 here and -0.40 becomes 0.0 in the
    // next row.
    QTest::addRow("volume clamped, quiet 23-8") << std::optional(u"1;2.00;23;8"_s) << settings(true, 1.0, 23, 8);
    QTest::addRow("negative volume") << std::optional(u"1;-0.40;;"_s) << settings(true, 0.0, {}, {});
    QTest::addRow("unreadable volume and hour") << std::optional(u"1;abc;x;8"_s) << settings(true, 1.0, {}, 8);
    // Qt's number parsing accepts "nan", and NaN compares false with both bounds, so clamping
    // alone may let it through. It has to count as unreadable and give full volume.
    QTest::addRow("volume not a number") << std::optional(u"1;nan;;"_s) << settings(true, 1.0, {}, {});
    QTest::addRow("anything but 0 is on") << std::optional(u"yes;0.30;;"_s) << settings(true, 0.3, {}, {});
    // 25 and -1 come through unchanged, so code that uses the hours cannot count on 0 to 23.
    QTest::addRow("hours are not range-checked") << std::optional(u"1;1.00;25;-1"_s) << settings(true, 1.0, 25, -1);
    // Read field by field this would give start hour 22; the expected defaults show that the hour
    // is dropped too.
    QTest::addRow("three fields") << std::optional(u"1;1.00;22"_s) << defaults;
    QTest::addRow("five fields") << std::optional(u"0;0.50;1;2;3"_s) << defaults;
    QTest::addRow("empty") << std::optional(QString()) << defaults;
    // A store without a value is ordinary input, as on a first start, and not an error.
    QTest::addRow("absent") << std::optional<QString>() << defaults;
    QTest::addRow("garbage") << std::optional(u"{\"on\":false}"_s) << defaults;
}

void TestVoiceSettings::decode()
{
    QFETCH(std::optional<QString>, stored);
    QFETCH(VoiceSettings, expected);
    QCOMPARE(VoiceSettings::decode(stored), expected);
}

// The text holds on as 1 or 0, the volume with two decimals, then the start and end hour. An unset
// hour leaves its field empty but keeps the separator, because decode accepts only four fields.
void TestVoiceSettings::encode_data()
{
    QTest::addColumn<VoiceSettings>("settings");
    QTest::addColumn<QString>("expected");
    QTest::addRow("defaults") << defaults << u"1;1.00;;"_s;
    QTest::addRow("on, 0.7, 23 to 8") << settings(true, 0.7, 23, 8) << u"1;0.70;23;8"_s;
    // Hour 0 is a set hour and must be written as 0, unlike the unset end hour beside it.
    QTest::addRow("off, silent, one hour") << settings(false, 0.0, 0, {}) << u"0;0.00;0;"_s;
    QTest::addRow("rounded to two decimals") << settings(true, 0.333, {}, 5) << u"1;0.33;;5"_s;
}

void TestVoiceSettings::encode()
{
    QFETCH(VoiceSettings, settings);
    QFETCH(QString, expected);
    QCOMPARE(settings.encode(), expected);
    // The round trip compares texts and not values: 0.333 comes back as 0.33, which differs from
    // the original settings but must encode to the same text again.
    QCOMPARE(VoiceSettings::decode(settings.encode()).encode(), expected);
}

// The start hour belongs to the quiet span and the end hour does not. A start later than the end
// crosses midnight: with 23 to 8, 23:00 and 07:59 are quiet, 08:00 and 22:59 are not.
void TestVoiceSettings::quietAt_data()
{
    QTest::addColumn<std::optional<int>>("from");
    QTest::addColumn<std::optional<int>>("to");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<bool>("quiet");

    const std::optional<int> none;
    QTest::addRow("23-8 23:00") << std::optional(23) << std::optional(8) << localAt(23, 0) << true;
    QTest::addRow("23-8 00:00") << std::optional(23) << std::optional(8) << localAt(0, 0) << true;
    QTest::addRow("23-8 07:59") << std::optional(23) << std::optional(8) << localAt(7, 59) << true;
    QTest::addRow("23-8 08:00") << std::optional(23) << std::optional(8) << localAt(8, 0) << false;
    QTest::addRow("23-8 22:59") << std::optional(23) << std::optional(8) << localAt(22, 59) << false;
    QTest::addRow("9-17 09:00") << std::optional(9) << std::optional(17) << localAt(9, 0) << true;
    QTest::addRow("9-17 16:59") << std::optional(9) << std::optional(17) << localAt(16, 59) << true;
    QTest::addRow("9-17 17:00") << std::optional(9) << std::optional(17) << localAt(17, 0) << false;
    // Equal hours make an empty span, not a whole day.
    QTest::addRow("5-5 never") << std::optional(5) << std::optional(5) << localAt(5, 30) << false;
    QTest::addRow("start only") << std::optional(0) << none << localAt(3, 0) << false;
    QTest::addRow("end only") << none << std::optional(23) << localAt(3, 0) << false;
}

void TestVoiceSettings::quietAt()
{
    QFETCH(std::optional<int>, from);
    QFETCH(std::optional<int>, to);
    QFETCH(QDateTime, now);
    QFETCH(bool, quiet);
    const VoiceSettings s = settings(true, 1.0, from, to);
    QCOMPARE(s.quietAt(now), quiet);
    // quietHours() depends on the hours alone and not on the time. The && stops at the first unset
    // hour, so the dereferences are reached only when both are set.
    QCOMPARE(s.quietHours(), from && to && *from != *to);
}

void TestVoiceSettings::copyWith()
{
    const VoiceSettings s = settings(true, 0.8, 23, 8);
    QCOMPARE(s.copyWith({}), s);
    // False has to count as a given value here; a change that took it for "not given" would leave
    // the voice on.
    QCOMPARE(s.copyWith({.on = false}), settings(false, 0.8, 23, 8));
    QCOMPARE(s.copyWith({.volume = 0.2, .quietTo = 6}), settings(true, 0.2, 23, 6));
    // clearQuiet wins over hours given with it.
    QCOMPARE(s.copyWith({.quietFrom = 1, .quietTo = 2, .clearQuiet = true}), settings(true, 0.8, {}, {}));
}

// The variable stored plays the settings store and outlives the first KdsVoice, so the second one
// can start from what the first one wrote.
void TestVoiceSettings::storedAndReadBack()
{
    std::optional<QString> stored;
    QStringList log;
    int writes = 0;
    {
        // The callbacks capture by reference and the speaker holds a pointer to log, so these
        // locals are declared before the voice and outlive it.
        KdsVoice voice([&] { return stored; },
                       [&](const QString &text) {
                           stored = text;
                           ++writes;
                       },
                       std::make_unique<RecordingSpeaker>(&log));
        waitForTask(voice.start());
        QCOMPARE(voice.settings(), defaults);
        QCOMPARE(writes, 0); // reading does not write
        voice.update(voice.settings().copyWith({.on = false, .volume = 0.7, .quietFrom = 23, .quietTo = 8}));
        // Checked right after update() without a wait, so the text must have been written by the
        // time update() returns.
        QCOMPARE(stored, u"0;0.70;23;8"_s);
    }
    // A later start (the program restarted) reads the same settings back.
    KdsVoice again([&] { return stored; }, {}, std::make_unique<RecordingSpeaker>(&log));
    // This voice was built with an empty write callback, which is enough as long as nothing is
    // updated.
    waitForTask(again.start());
    QCOMPARE(again.settings(), settings(false, 0.7, 23, 8));
    QVERIFY(again.settings().quietAt(localAt(23, 30)));
}

// The rows split at semicolons into two, one, three and five fields, so none has the four that
// decode needs. The first three begin with 0: if such a text were read in part, the voice would
// show as switched off.
void TestVoiceSettings::damagedStoreFallsBack_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addRow("two fields") << u"0;0.5"_s;
    QTest::addRow("commas") << u"0,0.50,,"_s;
    QTest::addRow("truncated") << u"0;0.50;23"_s;
    QTest::addRow("binary") << QString::fromLatin1("\x01\x02;;;;\xff");
}

void TestVoiceSettings::damagedStoreFallsBack()
{
    QFETCH(QString, stored);
    QStringList log;
    KdsVoice voice([&] { return std::optional(stored); }, {}, std::make_unique<RecordingSpeaker>(&log));
    waitForTask(voice.start());
    QCOMPARE(voice.settings(), defaults);
}

void TestVoiceSettings::failingStore()
{
    // A store that fails to read gives the defaults; one that fails to write keeps the new settings
    // for this run.
    QStringList log;
    // The return type is spelled out because a body that only throws would be deduced as returning
    // void.
    KdsVoice voice([]() -> std::optional<QString> { throw std::runtime_error("settings file locked"); },
                   [](const QString &) { throw std::runtime_error("disk full"); },
                   std::make_unique<RecordingSpeaker>(&log));
    waitForTask(voice.start());
    QCOMPARE(voice.settings(), defaults);
    // The write callback throws during this update, and the exception must not come out of it.
    voice.update(defaults.copyWith({.volume = 0.4}));
    QCOMPARE(voice.settings().volume, 0.4);
}

KDS_VOICE_TEST_MAIN(TestVoiceSettings)
#include "tst_voice_settings.moc"
