/*
 * Decodes the paired screen's record, including its optional announcement phrases, and picks the
 * title to show from the device kind.
 */
#include "app/kitchen/device_info.h"

#include "app/kitchen/codes.h"
#include "app/kitchen/json_read.h"

using namespace kdsjson;
using namespace Qt::StringLiterals;

namespace {

VoicePhrase voicePhrase(const QJsonObject &json)
{
    VoicePhrase p;
    p.event = requiredString(json, "event"_L1);
    p.textRu = requiredString(json, "textRu"_L1);
    p.textKk = requiredString(json, "textKk"_L1);
    return p;
}

} // namespace

DeviceInfo DeviceInfo::fromJson(const QJsonObject &json)
{
    DeviceInfo d;
    d.id = requiredString(json, "id"_L1);
    if (const std::optional<QJsonObject> voice = optionalObject(json, "voice"_L1)) {
        // An absent or null "voice" never gets here and leaves the field unset, while an object
        // without "events" gives an empty list. A bad phrase is reported with its full path, such
        // as "voice.events[1].textKk".
        d.voice = nested(*voice, "voice"_L1, [](const QJsonObject &o) {
            return objectList<VoicePhrase>(o, "events"_L1, &voicePhrase);
        });
    }
    d.kind = requiredString(json, "kind"_L1);
    d.name = requiredString(json, "name"_L1);
    d.restaurantId = requiredString(json, "restaurantId"_L1);
    d.restaurantName = stringOr(json, "restaurantName"_L1, ""_L1);
    d.stationId = optionalString(json, "stationId"_L1);
    d.stationName = optionalString(json, "stationName"_L1);
    d.screenTheme = stringOr(json, "screenTheme"_L1, "DARK"_L1);
    d.companyId = optionalString(json, "companyId"_L1);
    d.branchEdgeUrl = optionalString(json, "branchEdgeUrl"_L1);
    d.branchEdgeFingerprint = optionalString(json, "branchEdgeFingerprint"_L1);
    d.readyUndoSeconds = integerOr(json, "readyUndoSeconds"_L1, 0);
    return d;
}

QString DeviceInfo::title(const QString &assemblyTitle, const QString &boardTitle) const
{
    // An empty station name counts as absent, so the device name is shown instead.
    if (kind == kds::deviceKind::station)
        return stationName && !stationName->isEmpty() ? *stationName : name;
    if (kind == kds::deviceKind::assembly)
        return assemblyTitle;
    // Any other kind ends up here, because fromJson accepts any string as the kind.
    return boardTitle;
}
