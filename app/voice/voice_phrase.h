#pragma once

#include "app/voice/announcement.h"

#include "app/kitchen/device_info.h"

#include <QList>
#include <QString>

#include <optional>

// The branch's phrase for the announcement, filled in: the first phrase of the list with the
// announcement's event, in Kazakh for "kk" and in Russian otherwise, with "{номер}" replaced by the
// order number, "{тип}" by the order type's text in lower case (empty for no type) and "{время}" by
// the promised time as local HH:mm (empty for none); blanks before a comma and trailing blanks and
// commas are dropped. None when no phrase has the event or there is no list.
std::optional<QString> voicePhraseText(const std::optional<QList<VoicePhrase>> &phrases,
                                       const Announcement &announcement, const QString &language);
