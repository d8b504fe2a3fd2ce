/*
 * Picks the sentence for a joining problem out of two constant tables of the same layout, one per
 * language. The language code selects the table once, then the switch selects the member. Two
 * cases take in outside text: the directory's message and the network's name.
 */
#include "kit/connect/connect_texts.h"

namespace {

// The tables below fill these members by position, so a new text must go into the same place in
// both.
struct ConnectTexts
{
    const char16_t *notFound;
    const char16_t *tooManyTries;
    const char16_t *directoryUnavailable;
    const char16_t *networkUnavailableBefore; // the name goes between the two halves
    const char16_t *networkUnavailableAfter;
    const char16_t *directoryDown;
    const char16_t *badAnswer;
};

constexpr ConnectTexts russian{
    u"Сеть с таким кодом не найдена. Проверьте код у администратора",
    u"Слишком много попыток. Подождите 10 минут и попробуйте снова",
    u"Для первого подключения нужен интернет. Подключите устройство к интернету или Wi-Fi и нажмите «Повторить»",
    u"Сеть «",
    u"» сейчас не отвечает. Попробуйте ещё раз через минуту",
    u"Не получилось связаться с Vemba. Проверьте интернет и попробуйте ещё раз, или обратитесь в поддержку",
    u"Не получилось проверить сеть. Попробуйте ещё раз",
};

// networkUnavailable reads the same in both languages; notFound and badAnswer have no Kazakh wording
// yet and show the Russian text.
constexpr ConnectTexts kazakh{
    russian.notFound,
    u"Әрекет тым көп. 10 минут күтіп, қайталап көріңіз",
    u"Алғаш қосылу үшін интернет керек. Құрылғыны интернетке немесе Wi-Fi-ға қосып, «Қайталау» түймесін басыңыз",
    russian.networkUnavailableBefore,
    russian.networkUnavailableAfter,
    u"Vemba-мен байланыс орнамады. Интернетті тексеріп, қайталап көріңіз немесе қолдау қызметіне жазыңыз",
    russian.badAnswer,
};

QString text(const char16_t *s)
{
    return QString::fromUtf16(s);
}

} // namespace

QString networkConnectText(NetworkConnectProblem problem, const QString &language,
                           const std::optional<QString> &networkName,
                           const std::optional<QString> &message)
{
    // The match is exact: "KK" or "kk-KZ" gets the Russian table.
    const ConnectTexts &t = language == QLatin1String("kk") ? kazakh : russian;
    switch (problem) {
    case NetworkConnectProblem::notFound:
        return text(t.notFound);
    case NetworkConnectProblem::tooManyTries:
        // A message that is present wins even when it is an empty string.
        return message ? *message : text(t.tooManyTries);
    case NetworkConnectProblem::directoryUnavailable:
        return text(t.directoryUnavailable);
    case NetworkConnectProblem::networkUnavailable:
        // With the name Alma the sentence starts with Сеть «Alma»; without a name the quotes stay,
        // with nothing between them.
        return text(t.networkUnavailableBefore) + networkName.value_or(QString())
            + text(t.networkUnavailableAfter);
    case NetworkConnectProblem::directoryDown:
        return text(t.directoryDown);
    case NetworkConnectProblem::badAnswer:
        return text(t.badAnswer);
    }
    // Reached only by a value that is none of the enumerators, such as a cast integer.
    return text(t.badAnswer);
}
