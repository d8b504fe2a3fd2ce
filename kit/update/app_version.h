#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QUrl>

#include <optional>

// Orders two version texts: negative when a is older than b, zero when equal, positive when newer.
// Parts are compared as whole numbers; a missing or non-numeric part counts as 0, so "1.2" equals
// "1.2.0" and "1.10" is newer than "1.9".
int compareAppVersions(const QString &a, const QString &b);

// True for two or three dot-separated numbers ("0.2", "1.4.10").
bool isAppVersionText(const QString &text);

// True when the name can stand for a file inside the updates folder as it is: not empty, not "." or
// "..", no separators, colons, wildcards or control characters, no trailing dot or space, and not a
// name Windows reserves for a device (CON, NUL, COM1, ... with any extension).
bool isSafeUpdateFileName(const QString &name);

// One release in the maker's manifest: its version and build, where its installer is and how to
// check it. Built only from JSON that passes every rule, so a held release is always sound.
class AppVersion
{
public:
    // The release, or none unless the value is an object whose members have the right types and
    // pass the rules (version of two or three numbers, whole build, absolute url, size above 0,
    // 64 hex digits of sha256). A missing or unreadable date becomes 1970-01-01 00:00 UTC.
    static std::optional<AppVersion> fromJson(const QJsonValue &value);
    // The `latest` release of the app under key in the manifest text; none for a syntax error or a
    // manifest without a sound release there.
    static std::optional<AppVersion> latestOf(const QByteArray &manifestText, const QString &key);

    const QString &version() const { return m_version; }
    int build() const { return m_build; }
    const QUrl &url() const { return m_url; }
    qint64 size() const { return m_size; }
    // Lower-case hex.
    const QString &sha256() const { return m_sha256; }
    // In UTC.
    const QDateTime &date() const { return m_date; }

    // Compact JSON text with the members version, build, url, size, sha256, date in this order;
    // url as text, date as ISO 8601 in UTC.
    QByteArray toJson() const;
    // The name to keep the installer under: the last path segment of the url, or "setup.exe" when
    // the address has none or it is not a plain file name (separators, "..", reserved names).
    QString fileName() const;
    // True when this release is newer than the given version and build: a newer version, or the
    // same version with a greater build.
    bool isNewerThan(const QString &version, int build) const;

    bool operator==(const AppVersion &) const = default;

private:
    AppVersion() = default;

    QString m_version;
    int m_build = 0;
    QUrl m_url;
    qint64 m_size = 0;
    QString m_sha256;
    QDateTime m_date;
};
