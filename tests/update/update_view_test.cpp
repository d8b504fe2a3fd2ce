// The update bar and the update covers as the views read them, over the update checker against a
// real HTTP server on 127.0.0.1: a newer release downloaded with progress and offered, "later", a
// failed download and "again", the required-update screen while the server's minimum is above this
// version, the launch screen at a start-up installation, and the texts in both languages.

#include "app/ui/update/update_view.h"
#include "kit/i18n/kelmar_strings.h"
#include "kit/net/pinned_client.h"
#include "kit/update/kelmar_update.h"
#include "kit/update/update_installer.h"

#include "task_wait.h"
#include "test_server.h"

#include <QCryptographicHash>
#include <algorithm>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QString kManifestPath = QStringLiteral("/updates/manifest.json");
const QString kInstallerPath = QStringLiteral("/updates/kds-setup-0.1.1.exe");

QByteArray installerBytes(int size = 256 * 1024)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char('a' + (i * 7 + i / 251) % 23);
    return bytes;
}

} // namespace

class TestUpdateView : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestServer> server;
    std::unique_ptr<PinnedClient> client;
    std::unique_ptr<QTemporaryDir> base;
    QString language = QStringLiteral("ru");
    // What "/version" answers: the server's minimum for the kitchen screen, or none.
    std::optional<QString> minimum;
    int starts = 0;

    QJsonObject releaseJson(const QByteArray &bytes) const
    {
        return QJsonObject{
            {QStringLiteral("version"), QStringLiteral("0.1.1")},
            {QStringLiteral("build"), 18},
            {QStringLiteral("url"), server->url(kInstallerPath)},
            {QStringLiteral("size"), bytes.size()},
            {QStringLiteral("sha256"),
             QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex())},
            {QStringLiteral("date"), QStringLiteral("2026-12-20T08:00:00Z")},
        };
    }

    void serveRelease(const QByteArray &bytes, const TestReply &installer)
    {
        const QJsonObject manifest{{QStringLiteral("apps"),
                                    QJsonObject{{QStringLiteral("kds"),
                                                 QJsonObject{{QStringLiteral("latest"), releaseJson(bytes)}}}}}};
        server->on("GET", kManifestPath, TestReply::raw(200, QJsonDocument(manifest).toJson(), "application/json"));
        server->on("GET", kInstallerPath, installer);
    }

    std::shared_ptr<const WindowsUpdateInstaller> installer()
    {
        return std::make_shared<const WindowsUpdateInstaller>(
            base->path(), base->path(), [this](const QString &, const QStringList &, const QString &) {
                ++starts;
                return true;
            });
    }

    std::unique_ptr<KelmarUpdate> makeUpdate()
    {
        KelmarUpdateServices services;
        services.serverAddress = [] { return std::optional<QString>(); };
        services.fetchVersion = [this](std::chrono::milliseconds) -> QCoro::Task<std::optional<QJsonValue>> {
            QJsonObject reply;
            if (minimum)
                reply.insert(QStringLiteral("minAppVersions"), QJsonObject{{QStringLiteral("kds"), *minimum}});
            co_return QJsonValue(reply);
        };
        services.send = [this](PinnedRequest request) { return client->send(std::move(request)); };
        services.read = [this](const QString &key) -> std::optional<QString> {
            if (key == KelmarUpdate::manifestUrlKey)
                return server->url(kManifestPath);
            return std::nullopt;
        };
        services.installer = installer();
        KelmarUpdateTimings times;
        times.requestLimit = 2s;
        times.downloadLimit = 10s;
        times.launchWait = 200ms;
        return std::make_unique<KelmarUpdate>(KelmarAppInfo::load(), std::move(services), times);
    }

    std::unique_ptr<UpdateView> makeView(KelmarUpdate *update)
    {
        auto view = std::make_unique<UpdateView>([this]() -> const KelmarStrings & { return kelmarStringsFor(language); });
        view->setUpdate(update);
        return view;
    }

private slots:
    void init()
    {
        server = std::make_unique<TestServer>();
        QVERIFY(server->listen());
        base = std::make_unique<QTemporaryDir>();
        client = std::make_unique<PinnedClient>([] { return std::optional<QString>(); });
        language = QStringLiteral("ru");
        minimum.reset();
        starts = 0;
    }

    void cleanup()
    {
        client.reset();
        server.reset();
    }

    // A newer release: no bar while it downloads (the progress rises), then the offer with its
    // button and "later"; "later" hides it; "Обновить" runs the installer and nothing more is offered.
    void newerReleaseOffered()
    {
        const QByteArray bytes = installerBytes(512 * 1024);
        serveRelease(bytes, TestReply::raw(200, bytes, "application/octet-stream").paced(16 * 1024, 15ms));
        const auto update = makeUpdate();
        const auto view = makeView(update.get());
        QVERIFY(!view->barShown());

        QList<double> seen;
        bool barWhileDownloading = false;
        connect(view.get(), &UpdateView::progressChanged, this, [&] {
            if (update->state() == KelmarUpdate::Downloading) {
                seen << view->progress();
                barWhileDownloading = barWhileDownloading || view->barShown() || view->covered();
            }
        });
        waitForTask(update->check());
        // The progress reaches the whole; how many steps are seen on the way depends on how the body
        // arrives on a busy machine, so only the end and the range are checked.
        QString shownSeen;
        for (double p : seen)
            shownSeen += QString::number(p) + u' ';
        QVERIFY2(std::all_of(seen.begin(), seen.end(), [](double p) { return p >= 0 && p <= 1; }), qPrintable(shownSeen));
        QVERIFY2(seen.contains(1.0), qPrintable(shownSeen));
        QVERIFY(!barWhileDownloading);

        QCOMPARE(update->state(), KelmarUpdate::Ready);
        QVERIFY(view->barShown());
        QCOMPARE(view->barText(), QStringLiteral("Есть обновление"));
        QCOMPARE(view->barButton(), QStringLiteral("Обновить"));
        QVERIFY(view->barLater());
        QVERIFY(!view->barBusy());
        QCOMPARE(view->laterText(), QStringLiteral("Позже"));
        QCOMPARE(view->cover(), UpdateView::NoCover);

        QSignalSpy changed(view.get(), &UpdateView::changed);
        view->later();
        QVERIFY(changed.size() >= 1);
        QVERIFY(!view->barShown());
        QVERIFY(view->barText().isEmpty());
        // A later check does not bring it back.
        waitForTask(update->check());
        QVERIFY(!view->barShown());
        QCOMPARE(starts, 0);
    }

    void installFromTheBar()
    {
        const QByteArray bytes = installerBytes(64 * 1024);
        serveRelease(bytes, TestReply::raw(200, bytes, "application/octet-stream"));
        const auto update = makeUpdate();
        const auto view = makeView(update.get());
        waitForTask(update->check());
        QVERIFY(view->barShown());
        view->barAction();
        QTRY_COMPARE(update->state(), KelmarUpdate::Installing);
        QCOMPARE(starts, 1);
        QVERIFY(view->barShown());
        QCOMPARE(view->barText(), QStringLiteral("Обновляем"));
        QVERIFY(view->barButton().isEmpty());
        QVERIFY(!view->barLater());
        QVERIFY(view->barBusy());
    }

    // A download the user asked for fails: the bar tells it with "Повторить", which goes back.
    void failedDownloadAndAgain()
    {
        const QByteArray bytes = installerBytes(64 * 1024);
        serveRelease(bytes, TestReply::error(500, "BROKEN", "no"));
        const auto update = makeUpdate();
        const auto view = makeView(update.get());
        waitForTask(update->check());
        QCOMPARE(update->state(), KelmarUpdate::None);
        QVERIFY(!view->barShown());

        waitForTask(update->installTask());
        QCOMPARE(update->state(), KelmarUpdate::Failed);
        QVERIFY(view->barShown());
        QCOMPARE(view->barText(), QStringLiteral("Не получилось обновить. Попробуйте позже"));
        QCOMPARE(view->barButton(), QStringLiteral("Повторить"));
        QVERIFY(view->barLater());
        QCOMPARE(starts, 0);

        view->barAction();
        QVERIFY(update->state() != KelmarUpdate::Failed);
        QVERIFY(!view->barShown());
    }

    // The server's minimum above this version covers the program; a lower one uncovers it.
    void requiredUpdate()
    {
        // No release on offer: the manifest is missing.
        server->on("GET", kManifestPath, TestReply::error(404, "NOT_FOUND", "no"));
        minimum = QStringLiteral("0.2.0");
        const auto update = makeUpdate();
        const auto view = makeView(update.get());
        waitForTask(update->check());
        QVERIFY(update->blocked());
        QCOMPARE(view->cover(), UpdateView::RequiredCover);
        QVERIFY(view->covered());
        QCOMPARE(view->title(), QStringLiteral("Нужна новая версия"));
        QCOMPARE(view->lines(),
                 (QStringList{QStringLiteral("Эта версия приложения устарела и больше не работает. Чтобы "
                                             "продолжить работу, обновите приложение"),
                              QStringLiteral("Сейчас версия 0.1.0, нужна 0.2.0 или новее")}));
        QVERIFY(view->installEnabled());
        QVERIFY(view->checkAgainEnabled());
        QCOMPARE(view->installText(), QStringLiteral("Обновить"));
        QCOMPARE(view->checkAgainText(), QStringLiteral("Проверить ещё раз"));

        // "Обновить" with nothing to download: the failure is told on the cover, the buttons stay.
        waitForTask(update->installTask());
        QCOMPARE(update->state(), KelmarUpdate::Failed);
        QVERIFY(view->lines().contains(
            QStringLiteral("Не получилось скачать новую версию. Проверьте интернет и попробуйте ещё раз")));
        QVERIFY(view->installEnabled());
        QVERIFY(view->checkAgainEnabled());
        QCOMPARE(view->cover(), UpdateView::RequiredCover);

        minimum = QStringLiteral("0.1.0");
        QSignalSpy changed(view.get(), &UpdateView::changed);
        view->checkAgain();
        QVERIFY(!view->checkAgainEnabled()); // the repeat check runs
        QTRY_VERIFY(!update->checkingAgain());
        QCOMPARE(view->cover(), UpdateView::NoCover);
        QVERIFY(view->lines().isEmpty());
        QVERIFY(changed.size() >= 2);
    }

    // While the required release downloads, the cover tells it with a progress bar and a disabled
    // "Обновить"; then it is offered on the cover's button.
    void requiredWhileDownloading()
    {
        const QByteArray bytes = installerBytes(512 * 1024);
        serveRelease(bytes, TestReply::raw(200, bytes, "application/octet-stream").paced(16 * 1024, 15ms));
        minimum = QStringLiteral("0.1.1");
        const auto update = makeUpdate();
        const auto view = makeView(update.get());
        bool checked = false;
        connect(view.get(), &UpdateView::progressChanged, this, [&] {
            if (update->state() != KelmarUpdate::Downloading || checked)
                return;
            checked = true;
            QVERIFY(view->busy());
            QVERIFY(view->progressKnown());
            QVERIFY(!view->installEnabled());
            QVERIFY(!view->checkAgainEnabled());
            QCOMPARE(view->lines().last(), QStringLiteral("Скачиваем новую версию"));
            QVERIFY(!view->barShown());
        });
        waitForTask(update->check());
        QVERIFY(checked);
        QCOMPARE(update->state(), KelmarUpdate::Ready);
        QCOMPARE(view->cover(), UpdateView::RequiredCover);
        QVERIFY(!view->busy());
        QVERIFY(view->installEnabled());
    }

    // A kept installer to be run at start-up covers everything, also when the program is blocked.
    void launchCover()
    {
        const QByteArray bytes = installerBytes(32 * 1024);
        serveRelease(bytes, TestReply::raw(200, bytes, "application/octet-stream"));
        installer()->keep(KelmarUpdate::appKey, *AppVersion::fromJson(releaseJson(bytes)), bytes);
        minimum = QStringLiteral("0.2.0");
        const auto update = makeUpdate();
        const auto view = makeView(update.get());
        update->prepare();
        QVERIFY(update->launching());
        QCOMPARE(view->cover(), UpdateView::LaunchCover);
        QVERIFY(!view->barShown());
        QCOMPARE(view->title(), QStringLiteral("Ставим обновление"));
        QCOMPARE(view->lines(),
                 QStringList{QStringLiteral("Приложение закроется и откроется само, это займёт около минуты")});
        language = QStringLiteral("kk");
        view->refresh();
        QCOMPARE(view->title(), QStringLiteral("Жаңартуды орнатып жатырмыз"));
    }

    // The same states in Kazakh.
    void kazakh()
    {
        const QByteArray bytes = installerBytes(32 * 1024);
        serveRelease(bytes, TestReply::raw(200, bytes, "application/octet-stream"));
        minimum = QStringLiteral("0.2.0");
        language = QStringLiteral("kk");
        const auto update = makeUpdate();
        const auto view = makeView(update.get());
        waitForTask(update->check());
        QCOMPARE(view->barText(), QStringLiteral("Жаңарту бар"));
        QCOMPARE(view->barButton(), QStringLiteral("Жаңарту"));
        QCOMPARE(view->laterText(), QStringLiteral("Кейінірек"));
        QCOMPARE(view->title(), QStringLiteral("Жаңа нұсқа керек"));
        QCOMPARE(view->lines().value(1), QStringLiteral("Қазір 0.1.0 нұсқасы, 0.2.0 немесе жаңарағы керек"));
        QCOMPARE(view->checkAgainText(), QStringLiteral("Қайта тексеру"));
    }
};

QTEST_GUILESS_MAIN(TestUpdateView)
#include "update_view_test.moc"
