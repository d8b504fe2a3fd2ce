// A 200 MB release downloaded in the background as the program does it (manifest, streamed body,
// SHA-256, kept file), served by the scripted server from a generator so that neither side holds
// the body. Prints the time and the growth of the process's peak resident memory, which must stay
// under 20 MB; then the same for the check of the kept file at the next start.
//
//   bench_update [megabytes]

#include "kit/net/pinned_client.h"
#include "kit/update/kelmar_update.h"
#include "kit/update/update_installer.h"

#include "task_wait.h"
#include "test_server.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Kilobytes of a line of /proc/self/status ("VmRSS", "VmHWM").
double statusMb(const QByteArray &name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Lowers the peak to the present, so each phase measures its own (Linux 4.0 and later).
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

constexpr qint64 kBlock = 1024 * 1024;
constexpr qint64 kPiece = 256 * 1024;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 200;
    const qint64 size = megabytes * 1024 * 1024;

    // The body: a random megabyte repeated; each piece is cut from it by its offset.
    QByteArray block(kBlock + kPiece, Qt::Uninitialized);
    QRandomGenerator random(17);
    for (qsizetype i = 0; i < block.size(); ++i)
        block[i] = char(random.bounded(256));
    const auto piece = [block](qint64 offset, qint64 length) { return block.mid(offset % kBlock, length); };
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (qint64 offset = 0; offset < size; offset += kPiece)
        hash.addData(piece(offset, std::min(kPiece, size - offset)));
    const QString sha256 = QString::fromLatin1(hash.result().toHex());

    TestServer server;
    if (!server.listen())
        return 2;
    const QJsonObject release{
        {QStringLiteral("version"), QStringLiteral("0.2.0")},
        {QStringLiteral("build"), 30},
        {QStringLiteral("url"), server.url(QStringLiteral("/kds-setup-0.2.0.exe"))},
        {QStringLiteral("size"), size},
        {QStringLiteral("sha256"), sha256},
    };
    const QJsonObject manifest{
        {QStringLiteral("apps"), QJsonObject{{QStringLiteral("kds"), QJsonObject{{QStringLiteral("latest"), release}}}}}};
    server.on("GET", QStringLiteral("/manifest.json"),
              TestReply::raw(200, QJsonDocument(manifest).toJson(), "application/json"));
    server.on("GET", QStringLiteral("/kds-setup-0.2.0.exe"), TestReply::generated(200, size, piece));

    QTemporaryDir folder;
    PinnedClient client([] { return std::optional<QString>(); });
    const auto services = [&] {
        KelmarUpdateServices result;
        result.send = [&client](PinnedRequest request) { return client.send(std::move(request)); };
        result.read = [&server](const QString &) { return std::optional<QString>(server.url(QStringLiteral("/manifest.json"))); };
        result.installer = std::make_shared<const WindowsUpdateInstaller>(
            folder.path(), folder.path(), [](const QString &, const QStringList &, const QString &) { return true; });
        return result;
    };

    KelmarUpdate update(KelmarAppInfo::load(), services());
    const double before = statusMb("VmRSS");
    resetPeak();
    QElapsedTimer timer;
    timer.start();
    waitForTask(update.check(), std::chrono::minutes(10));
    const double seconds = double(timer.elapsed()) / 1000.0;
    const double growth = statusMb("VmHWM") - before;
    const bool kept = update.state() == KelmarUpdate::Ready && update.kept() && update.kept()->bytes == size;
    std::printf("update download: %lld MB in %.2f s (%.0f MB/s), kept %s, peak memory growth %.1f MB (limit 20): %s\n",
                static_cast<long long>(megabytes), seconds, double(megabytes) / seconds, kept ? "yes" : "NO",
                growth, growth < 20.0 ? "within" : "OVER");

    // The next start checks the kept file's digest before the first screen.
    KelmarUpdate next(KelmarAppInfo::load(), services());
    const double beforeStart = statusMb("VmRSS");
    resetPeak();
    timer.restart();
    next.prepare();
    const double startGrowth = statusMb("VmHWM") - beforeStart;
    std::printf("update kept at start: checked in %.2f s, launching %s, peak memory growth %.1f MB\n",
                double(timer.elapsed()) / 1000.0, next.launching() ? "yes" : "NO", startGrowth);
    return kept && growth < 20.0 ? 0 : 1;
}
