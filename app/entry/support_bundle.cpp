/*
 * Gathers what support needs into one zip: a summary, the settings, the last status note, the logs
 * and the crash reports. writeSupportBundle first gives the device token to LogRedactor, because
 * the masking of all later texts relies on it, then builds the texts, and only then opens the
 * target and adds the entries. KdsSupport runs this as a detached task, one at a time, and reports
 * the result by signal. runStatus describes a live controller instead, sharing offlineQueueSummary
 * with the summary, which describes the stored queue.
 */
#include "app/entry/support_bundle.h"

#include "app/state/kds_controller.h"
#include "app/state/secure_store.h"
#include "app/state/shared_run.h"
#include "app/state/stored_keys.h"
#include "kit/connect/network_link.h"
#include "kit/diag/crash_handler.h"
#include "kit/diag/diag_log.h"
#include "kit/diag/log_redactor.h"
#include "kit/diag/zip_writer.h"
#include "kit/version/version.h"
#include "app/entry/scene_backend.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace {

// Longest part of one file put in the bundle (a log is about 1 MB).
constexpr qint64 maxFileBytes = 4 * 1024 * 1024;
// Longest value of a setting written whole; longer ones are named by their size.
constexpr qsizetype maxSettingChars = 1000;

QString versionText()
{
    return kdsVersion::text();
}

// A negative age, as from a clock set back, counts as 0. Each unit starts at two of itself and
// division rounds down: 119 gives "119 s", 120 "2 min", 7199 "119 min", 7200 "2 h" and 172800 "2
// days".
QString age(qint64 seconds)
{
    if (seconds < 0)
        seconds = 0;
    if (seconds < 120)
        return QStringLiteral("%1 s").arg(seconds);
    if (seconds < 2 * 3600)
        return QStringLiteral("%1 min").arg(seconds / 60);
    if (seconds < 2 * 86400)
        return QStringLiteral("%1 h").arg(seconds / 3600);
    return QStringLiteral("%1 days").arg(seconds / 86400);
}

QString timeText(const std::optional<QDateTime> &at)
{
    return at && at->isValid() ? at->toLocalTime().toString(Qt::ISODateWithMs) : QStringLiteral("never");
}

// A file that cannot be opened gives the same empty result as an empty one; callers do not tell
// them apart.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = file.size();
    // Of a 5 MiB file the first 1 MiB is skipped. The cut is by bytes, so the text may start in
    // the middle of a line or of a UTF-8 character.
    if (size > maxFileBytes)
        file.seek(size - maxFileBytes); // the newest part
    return file.readAll();
}

// A file's text masked again line by line on its way into the bundle.
QByteArray masked(const QByteArray &bytes)
{
    return LogRedactor::redact(QString::fromUtf8(bytes)).toUtf8();
}

// The caller owns the returned object. A named file is read as INI; without one the user's native
// settings of the platform are opened.
QSettings *openSettings(const QString &file)
{
    if (file.isEmpty())
        return new QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Vemba"), QStringLiteral("kds"));
    return new QSettings(file, QSettings::IniFormat);
}

// A setting as the bundle shows it: masked, images and long values named by their size, the old
// device token never.
QString settingText(const QString &key, const QString &value)
{
    // Nothing in this path hands the old token to the redactor as a secret, so the value is
    // replaced outright instead of being left to masking.
    if (key == storedKey::oldDeviceToken)
        return QStringLiteral("(a device token, not shown)");
    if (key == storedKey::networkLink) {
        // Only the logo is shortened, so the rest of the link stays readable, and the length limit
        // below does not apply to it. Text that is not a JSON object, or is an empty one, falls
        // through to the general rules.
        QJsonObject link = QJsonDocument::fromJson(value.toUtf8()).object();
        if (!link.isEmpty()) {
            const QString logo = link.value(QStringLiteral("logo")).toString();
            if (!logo.isEmpty())
                link.insert(QStringLiteral("logo"), QStringLiteral("(image, %1 characters)").arg(logo.size()));
            return LogRedactor::redact(QString::fromUtf8(QJsonDocument(link).toJson(QJsonDocument::Compact)));
        }
    }
    // A value of 1000 characters is still written, masked; one of 1001 becomes "(1001
    // characters)".
    if (value.size() > maxSettingChars)
        return QStringLiteral("(%1 characters)").arg(value.size());
    return LogRedactor::redact(value);
}

// Gives the stored queue, or nullopt with the reason in problem; problem is left alone on success.
// The pointers must outlive the read, which may suspend.
QCoro::Task<std::optional<QList<QueuedAction>>> readQueue(SecureStore *secure, QString *problem)
{
    if (!secure) {
        *problem = QStringLiteral("not read here (the program's note above gives the queue it holds)");
        co_return std::nullopt;
    }
    try {
        const std::optional<QString> text = co_await secure->read(storedKey::pendingTaps);
        // Nothing stored means an empty queue, not a failure.
        if (!text)
            co_return QList<QueuedAction>();
        // Decoded inside the try, so that text which cannot be decoded ends as a line in the
        // summary and does not stop the bundle.
        co_return decodePending(*text);
    } catch (const SecureStoreError &e) {
        *problem = QStringLiteral("the protected store cannot be read: %1").arg(QString::fromUtf8(e.what()));
    } catch (const PendingFormatError &) {
        *problem = QStringLiteral("the stored queue cannot be read back");
    }
    co_return std::nullopt;
}

// Sources and status are taken by value because the coroutine may suspend at the queue. The
// settings are a plain pointer, kept alive by writeSupportBundle while it awaits this text.
QCoro::Task<QString> summaryText(SupportBundleSources sources, QSettings *settings, QString status)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Keeps a missing key (nullopt) apart from a stored empty value, so the defaults below appear
    // only when nothing is stored.
    const auto value = [settings](const QString &key) -> std::optional<QString> {
        const QVariant v = settings->value(key);
        if (!v.isValid())
            return std::nullopt;
        return v.toString();
    };
    QString out;
    out += QStringLiteral("Support bundle of the kitchen display\n");
    out += QStringLiteral("Program: vemba_kds %1\n").arg(versionText());
    out += QStringLiteral("Made: %1\n").arg(now.toString(Qt::ISODateWithMs));
    out += QStringLiteral("System: %1 (%2 %3, %4)\n")
               .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion(),
                    QSysInfo::currentCpuArchitecture());
    out += QStringLiteral("Settings: %1\n").arg(settings->fileName());
    out += QStringLiteral("Log folder: %1\n").arg(QDir::toNativeSeparators(sources.logFolder));
    out += QStringLiteral("\n");

    // The stored wish; the next line gives what is in use, and the two can differ, for example
    // when the environment names a back end.
    out += QStringLiteral("Renderer setting (%1): %2\n")
               .arg(QLatin1String(sceneBackendKey), value(QLatin1String(sceneBackendKey)).value_or(QStringLiteral("auto")));
    if (!sources.renderer.isEmpty())
        out += QStringLiteral("Renderer in use: %1\n").arg(sources.renderer);

    const std::optional<QString> coreUrl = value(storedKey::coreUrl);
    const std::optional<NetworkLink> link = NetworkLink::fromJsonText(value(storedKey::networkLink));
    out += QStringLiteral("Server in use: %1\n")
               .arg(coreUrl ? *coreUrl : sources.defaultServer + QStringLiteral(" (none stored: the default)"));
    if (link) {
        out += QStringLiteral("Network: %1, its server %2\n").arg(link->name(), link->serverUrl());
        // An edge server counts as in use when the stored address differs, as exact text, from the
        // network's own server. With no stored address the answer is "not in use".
        const bool edge = coreUrl && *coreUrl != link->serverUrl();
        out += QStringLiteral("Branch edge server: %1\n").arg(edge ? *coreUrl : QStringLiteral("not in use"));
    } else {
        out += QStringLiteral("Network: none joined%1\n").arg(coreUrl ? QStringLiteral(" (address given by hand)") : QString());
        out += QStringLiteral("Branch edge server: none (no network joined)\n");
    }
    // Says only whether a fingerprint is stored, not which.
    out += QStringLiteral("Branch edge pinned: %1\n")
               .arg(value(storedKey::edgeFingerprint) ? QStringLiteral("yes") : QStringLiteral("no"));
    // Only a stored "1" means yes; a missing key compares unequal and gives "no".
    out += QStringLiteral("Left the edge for the cloud: %1\n")
               .arg(value(storedKey::edgeAway) == QStringLiteral("1") ? QStringLiteral("yes") : QStringLiteral("no"));
    out += QStringLiteral("Directory: %1\n").arg(value(storedKey::directoryUrl).value_or(QStringLiteral("(the default)")));
    out += QStringLiteral("Connectivity probe: %1\n").arg(value(storedKey::probeUrl).value_or(QStringLiteral("(the default)")));
    out += QStringLiteral("\n");

    if (!status.isEmpty()) {
        out += QStringLiteral("The program's last note (status.txt):\n");
        // The note was masked by the caller. Indenting sets its lines apart from the summary's
        // own, which use similar names.
        for (const QString &line : status.split(u'\n', Qt::SkipEmptyParts))
            out += QStringLiteral("  ") + line + u'\n';
        out += QStringLiteral("\n");
    } else {
        out += QStringLiteral("The program has noted no status (last refresh unknown).\n\n");
    }

    QString problem;
    const std::optional<QList<QueuedAction>> queue = co_await readQueue(sources.secure, &problem);
    if (queue)
        out += QStringLiteral("Offline queue (stored): ") + offlineQueueSummary(*queue, now) + u'\n';
    else
        out += QStringLiteral("Offline queue (stored): %1\n").arg(problem);

    // Only the names are listed here; writeSupportBundle adds the contents with the same pattern,
    // so the two must change together.
    const QStringList crashes = QDir(sources.logFolder).entryList(
        {QLatin1String(kds::diag::crashReportPrefix) + u'*' + QLatin1String(kds::diag::crashReportSuffix)}, QDir::Files,
        QDir::Name);
    out += QStringLiteral("Crash reports: %1\n").arg(crashes.isEmpty() ? QStringLiteral("none") : crashes.join(QStringLiteral(", ")));
    // The addresses, network name and error texts above were inserted as they are; this one pass
    // masks the whole summary, so every return must go through it.
    co_return LogRedactor::redact(out);
}

} // namespace

// Three actions, two of them dish steps and one card action without a time, give "3 waiting (2
// dish taps, 1 card actions)", then the oldest and newest ages of the two dated ones, then "1
// without a time".
QString offlineQueueSummary(const QList<QueuedAction> &queue, const QDateTime &now)
{
    if (queue.isEmpty())
        return QStringLiteral("empty");
    int dishes = 0;
    std::optional<QDateTime> oldest;
    std::optional<QDateTime> newest;
    int undated = 0;
    for (const QueuedAction &action : queue) {
        if (action.dishStep())
            ++dishes;
        // The time comes from the action's own body. A missing or unreadable one gives an invalid
        // date, which still counts in the total but not in the ages.
        const QDateTime at = QDateTime::fromString(action.body.value(QStringLiteral("occurredAt")).toString(), Qt::ISODateWithMs);
        if (!at.isValid()) {
            ++undated;
            continue;
        }
        // The whole list is compared, so its order does not matter. The first dated action sets
        // both ends, which is why testing oldest alone is enough further down.
        if (!oldest || at < *oldest)
            oldest = at;
        if (!newest || at > *newest)
            newest = at;
    }
    QString text = QStringLiteral("%1 waiting (%2 dish taps, %3 card actions)")
                       .arg(queue.size())
                       .arg(dishes)
                       .arg(queue.size() - dishes);
    if (oldest)
        text += QStringLiteral(", oldest %1 ago (%2), newest %3 ago")
                    .arg(age(oldest->secsTo(now)), oldest->toLocalTime().toString(Qt::ISODate), age(newest->secsTo(now)));
    if (undated)
        text += QStringLiteral(", %1 without a time").arg(undated);
    return text;
}

// Reports the queue the controller holds in memory, which may differ from the stored one in the
// summary. The caller passes the time, so the note and its ages share one clock reading.
QByteArray runStatus(const KdsController &controller, const QString &renderer, const QDateTime &now)
{
    QString out;
    out += QStringLiteral("noted: %1\n").arg(now.toString(Qt::ISODateWithMs));
    out += QStringLiteral("program: vemba_kds %1, process %2\n").arg(versionText()).arg(QCoreApplication::applicationPid());
    out += QStringLiteral("renderer in use: %1\n").arg(renderer.isEmpty() ? QStringLiteral("not known yet") : renderer);
    out += QStringLiteral("server in use: %1\n").arg(controller.serverUrl().isEmpty() ? QStringLiteral("none") : controller.serverUrl());
    out += QStringLiteral("on the branch edge server: %1\n").arg(controller.onBranchEdge() ? QStringLiteral("yes") : QStringLiteral("no"));
    out += QStringLiteral("online: %1\n").arg(controller.online() ? QStringLiteral("yes") : QStringLiteral("no"));
    out += QStringLiteral("last refresh: %1\n").arg(timeText(controller.updatedAt()));
    out += QStringLiteral("offline queue: %1\n").arg(offlineQueueSummary(controller.pending(), now));
    return LogRedactor::redact(out).toUtf8();
}

// Returns an empty string on success, otherwise the reason as text. The parameters are copies
// because the coroutine may suspend before it uses them.
QCoro::Task<QString> writeSupportBundle(QString path, SupportBundleSources sources)
{
    if (sources.logFolder.isEmpty())
        sources.logFolder = DiagLog::defaultFolder();
    // The device token is masked wherever it appears, in the logs of an older version too.
    if (sources.secure) {
        // A store that cannot be read does not stop the bundle; reading the queue later meets the
        // same store and puts its error in the summary.
        try {
            const std::optional<QString> token = co_await sources.secure->read(storedKey::deviceToken);
            if (token)
                LogRedactor::addSecret(*token);
        } catch (const SecureStoreError &) {
        }
    }
    // Held by the coroutine itself, so the settings stay alive while the summary is awaited.
    const std::unique_ptr<QSettings> settings(openSettings(sources.settingsFile));
    const QDir logs(sources.logFolder);
    // Masked once here, then used both inside the summary and as an entry of its own.
    const QString status = QString::fromUtf8(masked(readFile(logs.filePath(QStringLiteral("status.txt")))));

    const QString summary = co_await summaryText(sources, settings.get(), status);

    QString settingsText;
    QStringList keys = settings->allKeys();
    // Sorted by key, so that two bundles can be compared line by line.
    keys.sort();
    for (const QString &key : keys)
        settingsText += key + QStringLiteral(" = ") + settingText(key, settings->value(key).toString()) + u'\n';

    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed run
    // leaves an earlier bundle at this path as it was. It is opened after the last co_await, so no
    // suspension happens while it is open.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        co_return QStringLiteral("%1 cannot be written: %2").arg(QDir::toNativeSeparators(path), file.errorString());
    ZipWriter zip(file);
    bool ok = zip.add(QStringLiteral("summary.txt"), summary.toUtf8());
    // Once an add has failed, the && skips the later ones, and their files are not even read.
    ok = ok && zip.add(QStringLiteral("settings.txt"), settingsText.toUtf8());
    if (!status.isEmpty())
        ok = ok && zip.add(QStringLiteral("status.txt"), status.toUtf8(), QFileInfo(logs.filePath(QStringLiteral("status.txt"))).lastModified());
    for (const QString &log : DiagLog::files(sources.logFolder))
        ok = ok && zip.add(QStringLiteral("logs/") + QFileInfo(log).fileName(), masked(readFile(log)), QFileInfo(log).lastModified());
    const QStringList crashes = logs.entryList(
        {QLatin1String(kds::diag::crashReportPrefix) + u'*' + QLatin1String(kds::diag::crashReportSuffix)}, QDir::Files,
        QDir::Name);
    for (const QString &name : crashes)
        ok = ok && zip.add(QStringLiteral("crash/") + name, masked(readFile(logs.filePath(name))),
                           QFileInfo(logs.filePath(name)).lastModified());
    // finish stands on the left so that it runs even after a failed add; the other way round it
    // would be skipped.
    ok = zip.finish() && ok;
    // After a failure commit is not called, and QSaveFile drops its temporary file when it is
    // destroyed.
    if (!ok || !file.commit())
        co_return QStringLiteral("%1 cannot be written: %2").arg(QDir::toNativeSeparators(path), file.errorString());
    co_return QString();
}

// Keeps a function, not the sources themselves: it is called for each bundle, so each one sees the
// values of that moment.
KdsSupport::KdsSupport(std::function<SupportBundleSources()> sources, QObject *parent)
    : QObject(parent)
    , m_sources(std::move(sources))
{
}

QString KdsSupport::suggestedPath() const
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // mkpath also succeeds when the folder already exists; the home folder is used only when there
    // is no usable documents folder. The time in the name, down to the second, keeps bundles made
    // one after another apart.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        folder = QDir::homePath();
    return QDir(folder).filePath(QStringLiteral("vemba-kds-support-%1.zip")
                                     .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
}

void KdsSupport::makeBundle(const QString &path)
{
    // A request during a running bundle is dropped without a signal of its own.
    if (m_busy)
        return;
    // Set before make starts, because the task runs at once and may finish within this call; set
    // afterwards, the flag would stay true and block later bundles.
    m_busy = true;
    emit busyChanged();
    detach(make(path.isEmpty() ? suggestedPath() : path), "support bundle");
}

QCoro::Task<void> KdsSupport::make(QString path)
{
    const QString error = co_await writeSupportBundle(path, m_sources());
    // Cleared before bundleMade is sent, so a slot of that signal can ask for the next bundle
    // straight away.
    m_busy = false;
    emit busyChanged();
    if (error.isEmpty()) {
        DiagLog::info(QStringLiteral("KDS: support bundle written: %1").arg(QDir::toNativeSeparators(path)));
        // The second argument depends on the first: the path on success, the reason on failure.
        emit bundleMade(true, path);
    } else {
        DiagLog::info(QStringLiteral("KDS: support bundle not written: %1").arg(error));
        emit bundleMade(false, error);
    }
}
