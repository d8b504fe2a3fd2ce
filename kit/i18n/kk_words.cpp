/*
 * Chooses Kazakh dative and ablative endings for numbers, times and amounts by the word a reader
 * would say last. kkCase() asks kkLastSpokenWord() for that word, which in turn uses numberWord()
 * for digits, and then looks up its endings in a fixed table. Each word these functions can
 * produce must therefore have a table entry. kkDuration() needs no lookup, because there the
 * ending falls on the unit.
 */
#include "kit/i18n/kk_words.h"

#include <QHash>
#include <QRegularExpression>

namespace {

// Holds bare pointers, which is fine for string literals because they live as long as the program;
// do not point them at temporary text.
struct Endings {
    const char16_t *dative;
    const char16_t *ablative;
};

const QHash<QString, Endings> &endingsByWord()
{
    // Built once on the first call and only read afterwards.
    static const QHash<QString, Endings> table = [] {
        QHash<QString, Endings> t;
        const auto add = [&t](std::initializer_list<const char16_t *> words, Endings endings) {
            for (const char16_t *word : words)
                t.insert(QString::fromUtf16(word), endings);
        };
        // Words are grouped by vowel harmony and final sound, so a new word belongs with those
        // that share both of its endings.
        add({u"нөл", u"бір", u"екі", u"жеті", u"сегіз", u"елу", u"жүз", u"теңге"}, {u"ге", u"ден"});
        add({u"үш", u"төрт", u"бес", u"жетпіс"}, {u"ке", u"тен"});
        add({u"алты", u"тоғыз", u"жиырма", u"отыз"}, {u"ға", u"дан"});
        add({u"он", u"тоқсан", u"мың", u"миллион"}, {u"ға", u"нан"});
        add({u"қырық", u"алпыс", u"миллиард"}, {u"қа", u"тан"});
        add({u"сексен"}, {u"ге", u"нен"});
        return t;
    }();
    return table;
}

// Finds the lowest non-zero part of the number, since that is spoken last: 128 gives "сегіз", 40
// "қырық", 300 "жүз", 5000 "мың". n must not be negative, or the remainders would index before the
// arrays.
QString numberWord(qint64 n)
{
    static const char16_t *units[] = {u"", u"бір", u"екі", u"үш", u"төрт", u"бес", u"алты", u"жеті",
                                      u"сегіз", u"тоғыз"};
    static const char16_t *tens[] = {u"", u"он", u"жиырма", u"отыз", u"қырық", u"елу", u"алпыс",
                                     u"жетпіс", u"сексен", u"тоқсан"};
    if (n == 0)
        return QStringLiteral("нөл");
    if (n % 10 != 0)
        return QString::fromUtf16(units[n % 10]);
    if (n % 100 != 0)
        return QString::fromUtf16(tens[(n % 100) / 10]);
    if (n % 1000 != 0)
        return QStringLiteral("жүз");
    if (n % 1000000 != 0)
        return QStringLiteral("мың");
    if (n % 1000000000 != 0)
        return QStringLiteral("миллион");
    return QStringLiteral("миллиард");
}

} // namespace

std::optional<QString> kkLastSpokenWord(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Has to come before the digit loop, which would reject the currency sign.
    if (trimmed.endsWith(u'₸'))
        return QStringLiteral("теңге");

    static const QRegularExpression time(QStringLiteral("^([0-9]{1,2}):([0-9]{2})$"));
    if (const auto m = time.match(trimmed); m.hasMatch()) {
        // "14:30" is decided by 30, "14:00" by 14. Only the shape is checked, not the range.
        const int minutes = m.captured(2).toInt();
        return numberWord(minutes != 0 ? minutes : m.captured(1).toInt());
    }

    QString digits;
    digits.reserve(trimmed.size());
    for (const QChar c : trimmed) {
        if (c.isSpace() || c == QChar(0x00A0) || c == QChar(0x202F))
            continue;
        // A minus sign, a decimal comma or a letter ends the search, so kkCase() leaves such text
        // unchanged.
        if (c < u'0' || c > u'9')
            return std::nullopt;
        digits.append(c);
    }
    if (digits.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 n = digits.toLongLong(&ok);
    if (!ok)
        return std::nullopt; // too long for a 64-bit number
    return numberWord(n);
}

QString kkCase(const QString &text, KkCase grammaticalCase)
{
    const std::optional<QString> word = kkLastSpokenWord(text);
    if (!word)
        return text;
    const Endings endings = endingsByWord().value(*word);
    const char16_t *ending = grammaticalCase == KkCase::dat ? endings.dative : endings.ablative;
    // The word joiner keeps a line from breaking between the hyphen and the ending.
    return text + u'-' + QChar(0x2060) + QString::fromUtf16(ending);
}

QString kkDuration(int minutes)
{
    const QChar nbsp(0x00A0);
    if (minutes < 60)
        return QString::number(minutes) + nbsp + QStringLiteral("минуттан");
    // 60 gives 1 and 0, so only hours are written; 90 gives 1 and 30, and only the minutes take
    // the ending.
    const int hours = minutes / 60;
    const int rest = minutes % 60;
    if (rest == 0)
        return QString::number(hours) + nbsp + QStringLiteral("сағаттан");
    return QString::number(hours) + nbsp + QStringLiteral("сағ ") + QString::number(rest) + nbsp
        + QStringLiteral("минуттан");
}
