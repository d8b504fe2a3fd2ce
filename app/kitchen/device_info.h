#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One of the branch's announcement phrases: the event code and its Kazakh and Russian texts.
struct VoicePhrase
{
    QString event;
    QString textKk;
    QString textRu;

    bool operator==(const VoicePhrase &) const = default;
};

// The paired screen as the server sees it ("/devices/me").
struct DeviceInfo
{
    QString id;
    // The branch's phrases; none when the branch has the voice off (differs from an empty list).
    std::optional<QList<VoicePhrase>> voice;
    QString kind;
    QString name;
    QString restaurantId;
    QString restaurantName;
    std::optional<QString> stationId;
    std::optional<QString> stationName;
    QString screenTheme = QStringLiteral("DARK");
    std::optional<QString> companyId;
    std::optional<QString> branchEdgeUrl;
    std::optional<QString> branchEdgeFingerprint;
    qint64 readyUndoSeconds = 0;

    static DeviceInfo fromJson(const QJsonObject &json);

    // The screen's title: the station's name (or the device's) on a station, else the given texts.
    QString title(const QString &assemblyTitle, const QString &boardTitle) const;

    bool operator==(const DeviceInfo &) const = default;
};
