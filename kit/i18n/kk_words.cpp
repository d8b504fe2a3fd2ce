#include "kit/i18n/kk_words.h"

#include <QRegularExpression>

namespace {

// The endings a word takes: its vowel (back or front) and its last sound choose them.
struct Endings
{
    const char16_t *dative;
    const char16_t *ablative;
};

constexpr Endings geDen{u"ге", u"ден"};
constexpr Endings keTen{u"ке", u"тен"};
constexpr Endings gaDan{u"ға", u"дан"};
constexpr Endings gaNan{u"ға", u"нан"};
constexpr Endings qaTan{u"қа", u"тан"};
constexpr Endings geNen{u"ге", u"нен"};

// A word that can be the last one spoken, with its endings: every word and every ending is written
// here once.
struct Word
{
    const char16_t *text;
    Endings endings;
};

constexpr Word zero{u"нөл", geDen};
constexpr Word units[] = {{u"", geDen},       {u"бір", geDen}, {u"екі", geDen},
                          {u"үш", keTen},     {u"төрт", keTen}, {u"бес", keTen},
                          {u"алты", gaDan},   {u"жеті", geDen}, {u"сегіз", geDen},
                          {u"тоғыз", gaDan}};
constexpr Word tens[] = {{u"", geDen},        {u"он", gaNan},     {u"жиырма", gaDan},
                         {u"отыз", gaDan},    {u"қырық", qaTan},  {u"елу", geDen},
                         {u"алпыс", qaTan},   {u"жетпіс", keTen}, {u"сексен", geNen},
                         {u"тоқсан", gaNan}};
constexpr Word hundred{u"жүз", geDen};
constexpr Word thousand{u"мың", gaNan};
constexpr Word million{u"миллион", gaNan};
constexpr Word billion{u"миллиард", qaTan};
constexpr Word tenge{u"теңге", geDen};
// The units of a duration.
constexpr Word minuteWord{u"минут", qaTan};
constexpr Word hourWord{u"сағат", qaTan};

const Word &numberWord(qint64 n)
{
    if (n == 0)
        return zero;
    if (n % 10 != 0)
        return units[n % 10];
    if (n % 100 != 0)
        return tens[(n % 100) / 10];
    if (n % 1000 != 0)
        return hundred;
    if (n % 1000000 != 0)
        return thousand;
    if (n % 1000000000 != 0)
        return million;
    return billion;
}

// The last word spoken when the text is read aloud; none when the text is not a number, a time or
// an amount.
const Word *lastSpoken(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.endsWith(u'₸'))
        return &tenge;

    static const QRegularExpression time(QStringLiteral("^([0-9]{1,2}):([0-9]{2})$"));
    if (const auto m = time.match(trimmed); m.hasMatch()) {
        const int minutes = m.captured(2).toInt();
        return &numberWord(minutes != 0 ? minutes : m.captured(1).toInt());
    }

    QString digits;
    digits.reserve(trimmed.size());
    for (const QChar c : trimmed) {
        if (c.isSpace() || c == QChar(0x00A0) || c == QChar(0x202F))
            continue;
        if (c < u'0' || c > u'9')
            return nullptr;
        digits.append(c);
    }
    if (digits.isEmpty())
        return nullptr;
    bool ok = false;
    const qint64 n = digits.toLongLong(&ok);
    if (!ok)
        return nullptr; // too long for a 64-bit number
    return &numberWord(n);
}

QString ending(const Word &word, KkCase grammaticalCase)
{
    return QString::fromUtf16(grammaticalCase == KkCase::dat ? word.endings.dative : word.endings.ablative);
}

// The word with its ending, written together.
QString inCase(const Word &word, KkCase grammaticalCase)
{
    return QString::fromUtf16(word.text) + ending(word, grammaticalCase);
}

} // namespace

std::optional<QString> kkLastSpokenWord(const QString &text)
{
    const Word *word = lastSpoken(text);
    if (!word)
        return std::nullopt;
    return QString::fromUtf16(word->text);
}

QString kkCase(const QString &text, KkCase grammaticalCase)
{
    const Word *word = lastSpoken(text);
    if (!word)
        return text;
    return text + u'-' + QChar(0x2060) + ending(*word, grammaticalCase);
}

QString kkDuration(int minutes)
{
    const QChar nbsp(0x00A0);
    const QString minutesWord = inCase(minuteWord, KkCase::abl);
    if (minutes < 60)
        return QString::number(minutes) + nbsp + minutesWord;
    const int hours = minutes / 60;
    const int rest = minutes % 60;
    if (rest == 0)
        return QString::number(hours) + nbsp + inCase(hourWord, KkCase::abl);
    return QString::number(hours) + nbsp + QStringLiteral("сағ ") + QString::number(rest) + nbsp + minutesWord;
}
