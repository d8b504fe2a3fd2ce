#pragma once

#include "devserver/api_exchange.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

namespace devserver {

// The release the server offers to the program's self-update, and how its installer download behaves.
struct ReleaseSettings {
    QString version = QStringLiteral("0.1.0");  // as given (a malformed one can be tried too)
    int build = 17;                              // 0.1.0 build 17: the program itself, so nothing newer is offered
    qint64 size = 256 * 1024;                    // installer bytes, made while they are sent
    bool wrongDigest = false;                    // the manifest's sha256 is not the installer's
    qint64 bytesPerSecond = 0;                   // the installer is sent no faster (0: as fast as it is taken)
    QString failure;                             // "": none; "status": 503; "cut": dropped halfway
    QDateTime date = QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC);
    // A real installer (--release-file): its bytes are served as they are and `size` is theirs.
    std::shared_ptr<const QByteArray> file;

    static constexpr qint64 largeSize = 200LL * 1024 * 1024;
    static constexpr qint64 maxSize = 8LL * 1024 * 1024 * 1024;
    // The largest real installer held in memory.
    static constexpr qint64 maxFileSize = 1024LL * 1024 * 1024;
    // A release newer than the program: 0.1.1 build 18.
    void makeNewer();
    // None when the settings can be served, else the reason.
    std::optional<QString> problem() const;
};

// The maker's release manifest and installer files, played by this server for tests of the self-update: the manifest
// names one release of the app key "kds", and its installer is made of bytes that follow from the release alone, so a
// file of any size is streamed without being held and its digest is known.
class Release {
public:
    ReleaseSettings settings;

    // "vemba-kds-setup-<version>.exe"
    QString fileName() const;
    // The installer's SHA-256, lower-case hex (worked out once per release and size).
    QString sha256();
    // {"apps": {"kds": {"latest": {version, build, url, size, sha256, date}}}}; the url below origin.
    QJsonObject manifest(const QString &origin);
    // The installer's body as it is sent, slowed down or cut as the settings say.
    std::shared_ptr<BodySource> installer() const;
    // The installer's bytes from an offset.
    QByteArray bytes(qint64 offset, qint64 count) const;

private:
    QString digestKey_;
    QString digest_;
};

} // namespace devserver
