/*
 * Holds the sheet's wording as pairs of literals, with m_kazakh choosing one of each pair.
 * voiceStringsFor is the way in: the constructor is private, so the two tables it makes are shared
 * by every caller. Most entries are a plain choice; voiceBranchOn also builds a count, and
 * voiceWay also depends on a language passed by the caller, separate from the table's own.
 */
#include "app/voice/voice_strings.h"

#include "kit/i18n/russian_plural.h"

using namespace Qt::StringLiterals;

const VoiceStrings &voiceStringsFor(const QString &code)
{
    // Both tables are made on the first call and live until the program ends, so a caller may keep
    // the returned reference.
    static const VoiceStrings russian(false);
    static const VoiceStrings kazakh(true);
    return code == u"kk" ? kazakh : russian;
}

QString VoiceStrings::code() const
{
    return m_kazakh ? u"kk"_s : u"ru"_s;
}

QString VoiceStrings::voiceTitle() const
{
    return m_kazakh ? u"Дауыс"_s : u"Голос"_s;
}

QString VoiceStrings::voiceBranchOff() const
{
    return m_kazakh ? u"Филиалда дауыс өшірулі. Оны әкімші Vemba Бизнесте қосады: «Филиал және құрылғылар»"_s
                    : u"Голос выключен для филиала. Его включает администратор в Vemba Бизнес: «Филиал и устройства»"_s;
}

QString VoiceStrings::voiceBranchOn(qsizetype count) const
{
    // Kazakh leaves the noun unchanged after a number ("3 оқиға"), so this branch needs no plural
    // forms. Zero is worded as a phrase of its own.
    if (m_kazakh) {
        const QString what = count == 0 ? u"әзірге бірде-бір оқиға жоқ"_s : QString::number(count) + u" оқиға"_s;
        return u"Филиал дауысты қосты: "_s + what;
    }
    // Russian needs three forms: 1 событие, 3 события, 5 событий.
    const QString what = count == 0
        ? u"пока ни одного события"_s
        : QString::number(count) + u' ' + ruPlural(count, u"событие"_s, u"события"_s, u"событий"_s);
    return u"Филиал включил голос: "_s + what;
}

QString VoiceStrings::voiceOnHere() const
{
    return m_kazakh ? u"Осы экранда сөйлеу"_s : u"Говорить на этом экране"_s;
}

// m_kazakh sets the language the sentence is written in, while `language` sets which language it
// talks about. The Russian table with "kk" and asShown gives "Экран говорит по-казахски голосом
// устройства". The other two ways return before `language` is read.
QString VoiceStrings::voiceWay(const QString &language, VoiceWay way) const
{
    switch (way) {
    case VoiceWay::russian:
        return m_kazakh ? u"Бұл құрылғыда қазақша дауыс жоқ. Экран орысша сөйлейді"_s
                        : u"На этом устройстве нет казахского голоса. Экран будет говорить по-русски"_s;
    case VoiceWay::soundOnly:
        return m_kazakh ? u"Бұл құрылғыда дауыс жоқ. Экран тек дыбыс береді"_s
                        : u"На этом устройстве нет голоса. Экран будет подавать только звук"_s;
    // Every way is listed and there is no default, so a compiler can warn when a new one is added
    // without a text.
    case VoiceWay::asShown:
        break;
    }
    if (language == u"kk")
        return m_kazakh ? u"Экран құрылғы дауысымен қазақша сөйлейді"_s : u"Экран говорит по-казахски голосом устройства"_s;
    return m_kazakh ? u"Экран құрылғы дауысымен орысша сөйлейді"_s : u"Экран говорит по-русски голосом устройства"_s;
}

QString VoiceStrings::voiceVolume() const
{
    return m_kazakh ? u"Дыбыс деңгейі"_s : u"Громкость"_s;
}

QString VoiceStrings::voiceQuiet() const
{
    return m_kazakh ? u"Тыныш сағаттар"_s : u"Тихие часы"_s;
}

QString VoiceStrings::voiceQuietNote() const
{
    return m_kazakh ? u"Бұл сағаттарда экран үндемейді"_s : u"В эти часы экран молчит"_s;
}

QString VoiceStrings::voiceFrom() const
{
    return m_kazakh ? u"Бастап"_s : u"С"_s;
}

QString VoiceStrings::voiceTo() const
{
    return m_kazakh ? u"Дейін"_s : u"До"_s;
}

QString VoiceStrings::voiceListen() const
{
    return m_kazakh ? u"Тыңдау"_s : u"Прослушать"_s;
}
