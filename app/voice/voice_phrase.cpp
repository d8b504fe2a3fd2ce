/*
 * Takes the first phrase for the event, fills its placeholders by plain text replacement, and then
 * clears away the blanks and commas that an empty type or time leaves behind.
 */
#include "app/voice/voice_phrase.h"

#include "app/i18n/strings.h"
#include "app/kitchen/local_time.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

std::optional<QString> voicePhraseText(const std::optional<QList<VoicePhrase>> &phrases,
                                       const Announcement &announcement, const QString &language)
{
    if (!phrases)
        return std::nullopt;
    const auto phrase = std::find_if(phrases->begin(), phrases->end(),
                                     [&](const VoicePhrase &p) { return p.event == announcement.event; });
    if (phrase == phrases->end())
        return std::nullopt;

    QString text = language == u"kk" ? phrase->textKk : phrase->textRu;
    text.replace(u"{номер}"_s, QString::number(announcement.number));
    // The type's text is looked up only when the phrase asks for it; an announcement without a
    // type still has its placeholder removed.
    if (text.contains(u"{тип}"_s)) {
        const QString type = announcement.orderType.isEmpty()
            ? QString()
            : stringsFor(language).orderType(announcement.orderType).toLower();
        text.replace(u"{тип}"_s, type);
    }
    if (text.contains(u"{время}"_s)) {
        const QString time = announcement.at && announcement.at->isValid()
            ? kdsLocal(*announcement.at).toString(u"HH:mm"_s)
            : QString();
        text.replace(u"{время}"_s, time);
    }

    // "Заказ {номер} {тип}, {время}" for number 12 with no type and no time becomes "Заказ 12 , ";
    // the first pattern makes it "Заказ 12, " and the second "Заказ 12". Both are static, so they
    // are built once.
    static const QRegularExpression spaceComma(u"\\s+,"_s, QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression trailing(u"[\\s,]+$"_s, QRegularExpression::UseUnicodePropertiesOption);
    text.replace(spaceComma, u","_s);
    text.remove(trailing);
    return text.trimmed();
}
