// Kazakh case endings on numbers, times and amounts, and Kazakh durations.

#include "kit/i18n/kk_words.h"

#include <QTest>

// QTest columns and QFETCH carry values through QVariant, which needs the enum known as a meta
// type. The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(KkCase)

namespace {

// The no-break space keeps a number and its unit on one line.
const QString nb = QStringLiteral("\u00A0");
// A hyphen followed by the invisible word joiner, which stops a line break between the number and
// its ending.
const QString joint = QStringLiteral("-\u2060");

} // namespace

class TestKkWords : public QObject
{
    Q_OBJECT

private slots:
    // The word spoken last decides which ending a number takes, so these rows pin that word for
    // plain numbers, amounts and times, and pin no word for text that can't be read as one of
    // them.
    void lastSpokenWord_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("word"); // empty: none
        const auto row = [](const char *name, const QString &text, const char *word) {
            QTest::newRow(name) << text << QString::fromUtf8(word);
        };
        row("0", "0", "нөл");
        row("1", "1", "бір");
        row("3", "3", "үш");
        row("6", "6", "алты");
        row("10", "10", "он");
        row("20", "20", "жиырма");
        row("25", "25", "бес");
        row("40", "40", "қырық");
        row("80", "80", "сексен");
        row("100", "100", "жүз");
        row("300", "300", "жүз");
        row("1000", "1000", "мың");
        // The last part that isn't zero is the five hundreds, so the word is that for hundred.
        // 12000 has nothing after its thousands and ends with the word for thousand.
        row("2500", "2500", "жүз");
        row("12000", "12000", "мың");
        row("1000000", "1000000", "миллион");
        row("1000000000", "1000000000", "миллиард");
        row("groups with spaces", "12 000", "мың");
        // Both U+00A0 and U+202F count as group separators, so this reads as 1000000.
        row("groups with no-break spaces", "1\u00A0000\u202F000", "миллион");
        row("spaces around", "  7 ", "жеті");
        // The currency sign is spoken after the number, so the currency word decides, whatever the
        // digits are.
        row("amount", "5 000 ₸", "теңге");
        row("time 14:30", "14:30", "отыз");
        // Zero minutes aren't spoken, so the hour decides: 14 ends in 4. At 14:30 the minutes are
        // spoken and the word is that for thirty.
        row("time 14:00", "14:00", "төрт");
        row("time 12:00", "12:00", "екі");
        row("time 7:05", "7:05", "бес");
        // With the hour zero as well, the word for zero remains.
        row("time 00:00", "00:00", "нөл");
        row("three minute digits", "7:005", "");
        row("three hour digits", "123:05", "");
        row("word", "сәлем", "");
        row("empty", "", "");
        row("sign", "-5", "");
        row("decimal", "2.5", "");
        // The value is above 9223372036854775807, the largest signed 64-bit number. It has to give
        // no word instead of one taken from a wrapped value.
        row("too long for 64 bits", "99999999999999999999", "");
        row("largest 64-bit number", "9223372036854775807", "жеті");
    }

    void lastSpokenWord()
    {
        QFETCH(QString, text);
        QFETCH(QString, word);
        // An absent result is turned into an empty string, which is how the rows write "none".
        QCOMPARE(kkLastSpokenWord(text).value_or(QString()), word);
    }

    // Every row of the suffix table, through a number ending in one of its words.
    void endings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<KkCase>("grammaticalCase");
        QTest::addColumn<QString>("ending");
        const auto row = [](const char *name, const QString &text, KkCase c, const char *ending) {
            QTest::newRow(name) << text << c << QString::fromUtf8(ending);
        };
        row("1 dat (бір)", "1", KkCase::dat, "ге");
        row("1 abl (бір)", "1", KkCase::abl, "ден");
        // The ending follows the last sound and the vowels of the word. After a voiceless
        // consonant it starts with a voiceless one, here and for 40, while 1 takes a voiced one.
        row("3 dat (үш)", "3", KkCase::dat, "ке");
        row("3 abl (үш)", "3", KkCase::abl, "тен");
        row("6 dat (алты)", "6", KkCase::dat, "ға");
        row("6 abl (алты)", "6", KkCase::abl, "дан");
        row("10 dat (он)", "10", KkCase::dat, "ға");
        // After a nasal consonant the ablative starts with н, as it also does for 80, 90 and 1000.
        row("10 abl (он)", "10", KkCase::abl, "нан");
        row("40 dat (қырық)", "40", KkCase::dat, "қа");
        row("40 abl (қырық)", "40", KkCase::abl, "тан");
        row("80 dat (сексен)", "80", KkCase::dat, "ге");
        row("80 abl (сексен)", "80", KkCase::abl, "нен");
        row("100 dat (жүз)", "100", KkCase::dat, "ге");
        row("1000 abl (мың)", "1000", KkCase::abl, "нан");
        row("1000000 dat (миллион)", "1000000", KkCase::dat, "ға");
        // The written final д still takes the voiceless ending.
        row("1000000000 abl (миллиард)", "1000000000", KkCase::abl, "тан");
        row("amount dat (теңге)", "5 000 ₸", KkCase::dat, "ге");
        row("amount abl (теңге)", "5 000 ₸", KkCase::abl, "ден");
        row("70 abl (жетпіс)", "70", KkCase::abl, "тен");
        row("50 dat (елу)", "50", KkCase::dat, "ге");
        row("90 abl (тоқсан)", "90", KkCase::abl, "нан");
        row("60 dat (алпыс)", "60", KkCase::dat, "қа");
        row("128 dat (сегіз)", "128", KkCase::dat, "ге");
        row("time 14:30 dat (отыз)", "14:30", KkCase::dat, "ға");
        // The minutes are zero, so the ending belongs to the word for nine.
        row("time 9:00 dat (тоғыз)", "9:00", KkCase::dat, "ға");
    }

    void endings()
    {
        QFETCH(QString, text);
        QFETCH(KkCase, grammaticalCase);
        QFETCH(QString, ending);
        // The expected text is the input untouched, then the joint, then the ending.
        QCOMPARE(kkCase(text, grammaticalCase), text + joint + ending);
    }

    void notANumberIsUnchanged_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("word") << QStringLiteral("түскі ас");
        // Three minute digits make this no time, so there is no last word and no ending is added.
        QTest::newRow("not a time") << QStringLiteral("14:300");
    }

    void notANumberIsUnchanged()
    {
        QFETCH(QString, text);
        QCOMPARE(kkCase(text, KkCase::dat), text);
        QCOMPARE(kkCase(text, KkCase::abl), text);
    }

    void workedResults()
    {
        QCOMPARE(kkCase(QStringLiteral("10"), KkCase::abl), "10" + joint + "нан");
        QCOMPARE(kkCase(QStringLiteral("128"), KkCase::dat), "128" + joint + "ге");
        QCOMPARE(kkCase(QStringLiteral("14:30"), KkCase::dat), "14:30" + joint + "ға");
        // The text is kept as written, spaces included.
        QCOMPARE(kkCase(QStringLiteral(" 5 000 ₸"), KkCase::dat), " 5 000 ₸" + joint + "ге");
    }

    // Below 60 only minutes are shown, and whole hours show only hours. Otherwise the hour is
    // shortened and the ending goes on the minutes alone: 90 is 1 hour and 30 minutes.
    void duration_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("text");
        // Zero still gives a text, not an empty one.
        QTest::newRow("0") << 0 << "0" + nb + "минуттан";
        QTest::newRow("5") << 5 << "5" + nb + "минуттан";
        QTest::newRow("59") << 59 << "59" + nb + "минуттан";
        QTest::newRow("60") << 60 << "1" + nb + "сағаттан";
        QTest::newRow("61") << 61 << "1" + nb + "сағ 1" + nb + "минуттан";
        QTest::newRow("90") << 90 << "1" + nb + "сағ 30" + nb + "минуттан";
        QTest::newRow("120") << 120 << "2" + nb + "сағаттан";
    }

    void duration()
    {
        QFETCH(int, minutes);
        QFETCH(QString, text);
        QCOMPARE(kkDuration(minutes), text);
    }
};

QTEST_GUILESS_MAIN(TestKkWords)
#include "tst_kk_words.moc"
