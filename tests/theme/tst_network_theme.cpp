// The network theme controller against a real HTTP server on 127.0.0.1: the theme fetched through the
// device's API client and the program's pinned client, the logo downloaded and checked, both kept in
// the settings store and used at the next start before any request, and every failure leaving a
// consistent look.

#include "app/net/kds_api.h"
#include "kit/net/pinned_client.h"
#include "kit/theme/network_theme_controller.h"

#include "task_wait.h"
#include "test_server.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Drives a NetworkThemeController through injected functions: a fetch built on KdsApi and the read
// and write functions of a MemoryStore. init() gives every test and data row a new server, client,
// store and limits, with working theme and logo routes. A test then replaces a route or a limit,
// runs refresh() or checkBinding(), and compares the theme, the stored map and the requests the
// server recorded. The store outlives the controllers made in one test, so a second controller
// over the same map stands for the next program start.
const QString themePath = QStringLiteral("/api/v1/network-theme");
const QString logoPath = QStringLiteral("/logo.png");

// Encodes a single-colour PNG in memory. Tests rely on equal arguments giving equal bytes: the
// stored logo is compared with a second call, and the byte limit is derived from the size of
// another.
QByteArray pngOf(int width, int height, QColor color = QColor(0x7C, 0x3A, 0xED))
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The settings store as the controller sees it: a map, which a test can make fail.
struct MemoryStore
{
    QHash<QString, QString> values;
    bool failing = false;

    // The returned function holds this pointer, so the store must stay at its address for as long
    // as a controller may read. The failing flag is looked at on each call, so a test can switch
    // it after the function was handed out.
    NetworkThemeController::ReadFn reader()
    {
        return [this](const QString &key) -> std::optional<QString> {
            if (failing)
                throw std::runtime_error("store");
            // An absent key gives none, which is different from a key that holds an empty string.
            if (!values.contains(key))
                return std::nullopt;
            return values.value(key);
        };
    }
    NetworkThemeController::WriteFn writer()
    {
        // Writing none removes the key, so an empty map proves that nothing is stored.
        return [this](const QString &key, const std::optional<QString> &value) {
            if (failing)
                throw std::runtime_error("store");
            if (value)
                values.insert(key, *value);
            else
                values.remove(key);
        };
    }
};

int requestsTo(const TestServer &server, const QString &path)
{
    int count = 0;
    for (const TestRequest &request : server.requests())
        count += request.path == path ? 1 : 0;
    return count;
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and around each data row, so rows
// cannot see each other's routes, requests or stored values. The client is declared after the
// server and so is destroyed before it.
class TestNetworkTheme : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestServer> server;
    std::unique_ptr<PinnedClient> client;
    MemoryStore store;
    // Handed to the controller when it is made, so a test changes the limits before it calls
    // controller().
    NetworkThemeLimits limits;

    // The server's theme: purple, of company c1, with the logo on the same server.
    QJsonObject themeJson(const QString &company = QStringLiteral("c1"), const QString &version = QStringLiteral("v1"),
                          const QJsonValue &logoUrl = QJsonValue(QJsonValue::Undefined))
    {
        // An Undefined logoUrl picks the default logo on this server, while Null is passed through
        // and means a theme without a logo. The default address contains the port, so the server
        // must be listening before this is called.
        return {{QStringLiteral("companyId"), company},
                {QStringLiteral("brandColor"), QStringLiteral("#7c3aed")},
                {QStringLiteral("palette"), BrandPalette::compute(QColor(0x7C, 0x3A, 0xED)).toJson()},
                {QStringLiteral("logoUrl"), logoUrl.isUndefined() ? QJsonValue(server->url(logoPath)) : logoUrl},
                {QStringLiteral("version"), version}};
    }

    // GET "/network-theme" as the bound device, the way the program asks it.
    NetworkThemeController::FetchFn fetchFrom(const QString &base, std::chrono::milliseconds timeout = 10s)
    {
        // The client goes in as a raw pointer and stays owned by the fixture, so it has to outlive
        // any fetch still running.
        const KdsApi api = KdsApi(base, client.get()).withDeviceToken(QStringLiteral("device-token")).withTimeout(timeout);
        // The API object is captured by value, so the function works after fetchFrom() has
        // returned. The path is relative to the base: "/api/v1" and "/network-theme" together make
        // the route in themePath.
        return [api]() { return api.get(QStringLiteral("/network-theme")); };
    }
    NetworkThemeController::FetchFn fetch() { return fetchFrom(server->url(QStringLiteral("/api/v1"))); }

    std::unique_ptr<NetworkThemeController> controller()
    {
        return std::make_unique<NetworkThemeController>(store.reader(), store.writer(), limits);
    }

    // A controller that has applied the server's theme with its logo, as a finished first run leaves it.
    std::unique_ptr<NetworkThemeController> appliedController()
    {
        auto theme = controller();
        // Waits for the whole refresh, logo download included, so the store is filled when the
        // controller is returned.
        waitForTask(theme->refresh(fetch(), QStringLiteral("c1")));
        return theme;
    }

private slots:
    void init()
    {
        // The order matters: listen() comes before the routes because themeJson() writes the
        // server's port into the logo address. The store is assigned in place, which keeps the
        // address that its reader and writer functions capture.
        server = std::make_unique<TestServer>();
        QVERIFY(server->listen());
        client = pinnedClient();
        store = MemoryStore();
        limits = NetworkThemeLimits();
        server->on("GET", themePath, TestReply::json(200, themeJson()));
        server->on("GET", logoPath, TestReply::raw(200, pngOf(40, 20), "image/png"));
    }

    void cleanup()
    {
        client.reset();
        server.reset();
    }

    void storedThemeAndLogoUsedAtNextStartBeforeAnyRequest()
    {
        {
            // The inner block destroys this controller before the next start is played, so the
            // look can be carried over by the store alone.
            const auto first = appliedController();
            QCOMPARE(first->theme().companyId, QStringLiteral("c1"));
            QCOMPARE(first->palette(), BrandPalette::compute(QColor(0x7C, 0x3A, 0xED)));
            QVERIFY(first->logo());
            QCOMPARE(first->logoImage().size(), QSize(40, 20));
            // The device's request: its token, through the API's headers.
            const TestRequest asked = server->requests().first();
            // The theme request has to be the first one, since the logo's address is learned from
            // its reply.
            QCOMPARE(asked.path, themePath);
            QCOMPARE(asked.header("Authorization"), QByteArray("Device device-token"));
            // The logo: a plain request without the API's headers.
            QCOMPARE(requestsTo(*server, logoPath), 1);
            // The count checked just before makes sure that this loop really meets a logo request.
            for (const TestRequest &request : server->requests())
                if (request.path == logoPath)
                    QVERIFY(!request.hasHeader("Authorization") && !request.hasHeader("X-Client"));
        }
        // Exactly the two keys, in their stored forms.
        QCOMPARE(store.values.keys().size(), 2);
        const QJsonObject stored = QJsonDocument::fromJson(store.values.value(QStringLiteral("kelmar.networkTheme.v2")).toUtf8()).object();
        QCOMPARE(stored.value(QStringLiteral("companyId")).toString(), QStringLiteral("c1"));
        // The comparison is on text, so the upper-case hex digits are part of the stored form.
        QCOMPARE(stored.value(QStringLiteral("palette")).toObject().value(QStringLiteral("color")).toString(), QStringLiteral("#7C3AED"));
        // The decoded value equals the PNG as it was served: the downloaded bytes are kept, not a
        // re-encoded image.
        QCOMPARE(QByteArray::fromBase64(store.values.value(QStringLiteral("kelmar.networkTheme.logo.v2")).toLatin1()), pngOf(40, 20));

        // The next start: the theme and logo are there as the object is made, with no request at all.
        server->clearRequests();
        const auto next = controller();
        QCOMPARE(next->theme().version, QStringLiteral("v1"));
        QCOMPARE(next->palette().color, QColor(0x7C, 0x3A, 0xED));
        QCOMPARE(next->logoImage().size(), QSize(40, 20));
        QVERIFY(server->requests().isEmpty());

        // The same theme fetched again: no notification and no download.
        QSignalSpy changed(next.get(), &NetworkThemeController::changed);
        waitForTask(next->refresh(fetch(), QStringLiteral("c1")));
        QCOMPARE(changed.size(), 0);
        // Counted since clearRequests(): the theme is asked for once more, while the held logo is
        // reused.
        QCOMPARE(requestsTo(*server, themePath), 1);
        QCOMPARE(requestsTo(*server, logoPath), 0);
    }

    void unreachableOrUnreadableThemeKeepsTheStoredOne_data()
    {
        // Qt Test calls a data function before init(), when the fixture has no server. The rows
        // therefore carry just a name, which the test turns into a route or another fetch
        // function.
        QTest::addColumn<QString>("fault");
        QTest::newRow("connection refused") << "refused";
        QTest::newRow("no answer in time") << "hang";
        QTest::newRow("server error") << "500";
        QTest::newRow("not a theme") << "garbage";
        QTest::newRow("palette colour malformed") << "palette";
    }

    void unreachableOrUnreadableThemeKeepsTheStoredOne()
    {
        QFETCH(QString, fault);
        // The returned controller is destroyed at once; what remains is the theme v1 and its logo
        // in the store.
        appliedController();
        const QHash<QString, QString> before = store.values;

        const auto theme = controller();
        QSignalSpy changed(theme.get(), &NetworkThemeController::changed);
        // The broken theme is numbered v2, so accepting it would show in the version check, which
        // expects v1.
        QJsonObject broken = themeJson(QStringLiteral("c1"), QStringLiteral("v2"));
        // The colour has five hex digits instead of six; the other fields of the theme stay valid.
        broken.insert(QStringLiteral("palette"), QJsonObject{{QStringLiteral("color"), QStringLiteral("#12345")}});
        NetworkThemeController::FetchFn fetcher = fetch();
        if (fault == u"refused")
            fetcher = fetchFrom(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(TestServer::unusedPort()));
        else if (fault == u"hang")
            server->on("GET", themePath, TestReply::hang());
        else if (fault == u"500")
            server->on("GET", themePath, TestReply::error(500, QStringLiteral("INTERNAL_ERROR"), QStringLiteral("down")));
        else if (fault == u"garbage")
            server->on("GET", themePath, TestReply::json(200, QJsonObject{{QStringLiteral("version"), 3}}));
        else
            server->on("GET", themePath, TestReply::json(200, broken));
        // A 300 ms timeout instead of the default 10 s lets the unanswered request fail quickly.
        if (fault == u"hang")
            fetcher = fetchFrom(server->url(QStringLiteral("/api/v1")), 300ms);

        waitForTask(theme->refresh(fetcher, QStringLiteral("c1")));
        QCOMPARE(changed.size(), 0);
        QCOMPARE(theme->theme().version, QStringLiteral("v1"));
        QCOMPARE(theme->logoImage().size(), QSize(40, 20));
        QCOMPARE(store.values, before);
    }

    void badOrOversizedLogoIsIgnored_data()
    {
        QTest::addColumn<TestReply>("logo");
        // Names the limit the test lowers before making the controller; an empty text keeps the
        // default limits.
        QTest::addColumn<QString>("limit");
        QTest::newRow("not an image") << TestReply::raw(200, "<html>no</html>", "image/png") << "";
        // A PNG's signature and header chunk take 33 bytes, so the first 60 still announce a 40 by
        // 20 image while the rest of the file is missing. Reading the size is not enough to reject
        // this row; the image has to be decoded.
        QTest::newRow("truncated image") << TestReply::raw(200, pngOf(40, 20).left(60), "image/png") << "";
        QTest::newRow("missing") << TestReply::error(404, QStringLiteral("NOT_FOUND"), QStringLiteral("no")) << "";
        QTest::newRow("empty body") << TestReply::empty(200) << "";
        QTest::newRow("too many bytes") << TestReply::raw(200, pngOf(40, 20), "image/png") << "bytes";
        // 300 by 10 is just 3000 pixels, far fewer than 256 by 256, but its width exceeds 256. The
        // limit therefore applies to each side, not to the area.
        QTest::newRow("too many pixels") << TestReply::raw(200, pngOf(300, 10), "image/png") << "pixels";
    }

    void badOrOversizedLogoIsIgnored()
    {
        QFETCH(TestReply, logo);
        QFETCH(QString, limit);
        // One byte less than the served file, the smallest excess that must be refused.
        if (limit == u"bytes")
            limits.maxLogoBytes = pngOf(40, 20).size() - 1;
        if (limit == u"pixels")
            limits.maxLogoSize = QSize(256, 256);
        server->on("GET", logoPath, logo);

        const auto theme = controller();
        QSignalSpy changed(theme.get(), &NetworkThemeController::changed);
        waitForTask(theme->refresh(fetch(), QStringLiteral("c1")));
        // The colours apply; the logo does not.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(theme->palette().color, QColor(0x7C, 0x3A, 0xED));
        QVERIFY(!theme->logo());
        QVERIFY(theme->logoImage().isNull());
        QVERIFY(!store.values.contains(QStringLiteral("kelmar.networkTheme.logo.v2")));
        // The download was really attempted, and a bad result is not retried within the same
        // refresh.
        QCOMPARE(requestsTo(*server, logoPath), 1);
    }

    // One controller goes through versions v2 to v5, so each step starts from the state the step
    // before left.
    void logoAddressChangeAndFailures()
    {
        const auto theme = appliedController();
        QSignalSpy changed(theme.get(), &NetworkThemeController::changed);

        // Same address, download fails on a new version: the old image stays.
        server->on("GET", logoPath, TestReply::close());
        server->on("GET", themePath, TestReply::json(200, themeJson(QStringLiteral("c1"), QStringLiteral("v2"))));
        // The address is the same and bytes are held: nothing is downloaded.
        waitForTask(theme->refresh(fetch(), QStringLiteral("c1")));
        // The one request is from appliedController(). A new attempt would be recorded too, even
        // though the route now closes the connection without answering.
        QCOMPARE(requestsTo(*server, logoPath), 1);
        QCOMPARE(theme->logoImage().size(), QSize(40, 20));
        // The new version alone is enough for a notification, although colours and logo are the
        // same.
        QCOMPARE(changed.size(), 1);

        // A new address whose download fails: the theme applies without a logo.
        server->on("GET", themePath, TestReply::json(200, themeJson(QStringLiteral("c1"), QStringLiteral("v3"),
                                                                    server->url(QStringLiteral("/other.png")))));
        // No route exists for "/other.png", so the server answers 404. The logo held for the old
        // address must not be shown under the new one.
        waitForTask(theme->refresh(fetch(), QStringLiteral("c1")));
        QCOMPARE(theme->theme().version, QStringLiteral("v3"));
        QVERIFY(!theme->logo());
        QVERIFY(!store.values.contains(QStringLiteral("kelmar.networkTheme.logo.v2")));

        // A logo address that is not a web address is never read.
        server->on("GET", themePath, TestReply::json(200, themeJson(QStringLiteral("c1"), QStringLiteral("v4"),
                                                                    QStringLiteral("file:///etc/hostname"))));
        waitForTask(theme->refresh(fetch(), QStringLiteral("c1")));
        // An unusable logo address does not reject the theme that carries it.
        QCOMPARE(theme->theme().version, QStringLiteral("v4"));
        QVERIFY(!theme->logo());

        // No logo at all.
        server->on("GET", themePath, TestReply::json(200, themeJson(QStringLiteral("c1"), QStringLiteral("v5"), QJsonValue::Null)));
        waitForTask(theme->refresh(fetch(), QStringLiteral("c1")));
        QVERIFY(!theme->theme().logoUrl);
        QVERIFY(!theme->logo());
    }

    void anotherCompanysThemeIsNeverShown()
    {
        // Fetched for another company: nothing changes.
        {
            const auto theme = controller();
            QSignalSpy changed(theme.get(), &NetworkThemeController::changed);
            // The server's reply names c1 while the caller expects c2, so a well-formed theme is
            // refused for its company alone.
            waitForTask(theme->refresh(fetch(), QStringLiteral("c2")));
            QCOMPARE(changed.size(), 0);
            QCOMPARE(theme->theme(), NetworkTheme::kelmar());
            QVERIFY(store.values.isEmpty());
        }
        // Stored for c1, the device now belongs to c2 whose server cannot be reached: the stored
        // theme is dropped at once.
        appliedController();
        const auto theme = controller();
        // The constructor is not told which company the device belongs to, so the stored c1 theme
        // is shown until refresh() names c2.
        QCOMPARE(theme->theme().companyId, QStringLiteral("c1"));
        // The refused connection delivers no theme, so the drop can come only from comparing the
        // stored company with the expected one.
        waitForTask(theme->refresh(fetchFrom(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(TestServer::unusedPort())),
                                   QStringLiteral("c2")));
        QCOMPARE(theme->theme(), NetworkTheme::kelmar());
        QVERIFY(!theme->logo());
        QVERIFY(store.values.isEmpty());
    }

    void storedFormsThatAreNotRestored_data()
    {
        QTest::addColumn<QString>("themeText");
        QTest::addColumn<QString>("logoText");
        QTest::addColumn<bool>("restored");
        QTest::addColumn<bool>("withLogo");
        // Restoring asks nothing of any server: the logo's address is only a name here.
        const QJsonObject good{{QStringLiteral("companyId"), QStringLiteral("c1")},
                               {QStringLiteral("palette"), BrandPalette::compute(QColor(0x7C, 0x3A, 0xED)).toJson()},
                               {QStringLiteral("logoUrl"), QStringLiteral("https://cdn.example/logo.png")},
                               {QStringLiteral("version"), QStringLiteral("v1")}};
        QJsonObject noCompany = good;
        noCompany.remove(QStringLiteral("companyId"));
        const auto text = [](const QJsonObject &o) { return QString::fromUtf8(QJsonDocument(o).toJson()); };
        const QString logo = QString::fromLatin1(pngOf(40, 20).toBase64());
        QTest::newRow("whole") << text(good) << logo << true << true;
        QTest::newRow("no company") << text(noCompany) << logo << false << false;
        QTest::newRow("not JSON") << QStringLiteral("{\"palette\":") << logo << false << false;
        // A logo that is stored but unreadable discards the theme with it, whereas a logo that is
        // simply absent, as in the last row, leaves the theme restored without one.
        QTest::newRow("logo not Base64") << text(good) << QStringLiteral("***") << false << false;
        // The text is valid Base64 and the bytes begin like a GIF, so this row fails at decoding
        // the image, one step later than the row before.
        QTest::newRow("logo not an image") << text(good) << QString::fromLatin1(QByteArray("GIF89a-no").toBase64()) << false << false;
        QTest::newRow("logo not stored") << text(good) << QString() << true << false;
    }

    void storedFormsThatAreNotRestored()
    {
        QFETCH(QString, themeText);
        QFETCH(QString, logoText);
        QFETCH(bool, restored);
        QFETCH(bool, withLogo);
        store.values.insert(QStringLiteral("kelmar.networkTheme.v2"), themeText);
        // An empty column leaves the key out of the store instead of storing an empty text.
        if (!logoText.isEmpty())
            store.values.insert(QStringLiteral("kelmar.networkTheme.logo.v2"), logoText);
        const auto theme = controller();
        QCOMPARE(theme->theme().companyId.has_value(), restored);
        // The palette must equal the program's own exactly when nothing was restored, so a
        // half-restored look fails here.
        QCOMPARE(theme->palette() == BrandPalette::kelmar(), !restored);
        QCOMPARE(theme->logo().has_value(), withLogo);

        // A failing store at start: the program's own look, silently.
        store.failing = true;
        // The map still holds this row's values, but each read now throws. The exception must not
        // leave the constructor.
        const auto failing = controller();
        QCOMPARE(failing->theme(), NetworkTheme::kelmar());
    }

    void followsTheBinding()
    {
        bool bound = false;
        auto theme = controller();
        QSignalSpy changed(theme.get(), &NetworkThemeController::changed);
        // The three functions tell whether the device is bound, fetch the theme and name the
        // expected company. The first captures bound by reference, so bound is declared before the
        // controller and outlives it.
        theme->follow({[&bound] { return bound; }, fetch(), [] { return std::optional<QString>(QStringLiteral("c1")); }});
        QVERIFY(server->requests().isEmpty());

        // Bound with a loaded record: fetched once, not again at later notifications.
        bound = true;
        theme->checkBinding();
        // The fetch goes on in the event loop after checkBinding() returns, so the theme and then
        // the logo are polled for.
        QTRY_COMPARE(theme->theme().version, QStringLiteral("v1"));
        QTRY_VERIFY(theme->logo().has_value());
        theme->checkBinding();
        QCOMPARE(requestsTo(*server, themePath), 1);

        // Unbound: the program's own look and nothing stored.
        bound = false;
        // Drops the notifications of the applied theme, so the count of one below belongs to the
        // unbinding. No event loop runs between checkBinding() and the checks, so the reset has to
        // happen within the call.
        changed.clear();
        theme->checkBinding();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(theme->theme(), NetworkTheme::kelmar());
        QVERIFY(!theme->logo());
        QVERIFY(store.values.isEmpty());
    }

    void resetWhileTheFetchWaitsWins()
    {
        server->on("GET", themePath, TestReply::json(200, themeJson()).delayed(300ms));
        bool bound = true;
        auto theme = controller();
        // The device is already bound here, so follow() starts the fetch itself, without a
        // checkBinding() call.
        theme->follow({[&bound] { return bound; }, fetch(), [] { return std::optional<QString>(QStringLiteral("c1")); }});
        // The server records a request before its delayed answer, so at this point the fetch is
        // under way and its reply is still to come.
        QTRY_COMPARE(requestsTo(*server, themePath), 1);
        bound = false;
        theme->checkBinding();
        // Twice the 300 ms delay, long enough for the late reply to arrive and to show if it were
        // applied over the reset.
        QTest::qWait(600);
        QCOMPARE(theme->theme(), NetworkTheme::kelmar());
        QVERIFY(store.values.isEmpty());
    }

    void controllerGoneWhileTheLogoDownloads()
    {
        server->on("GET", logoPath, TestReply::raw(200, pngOf(40, 20), "image/png").delayed(300ms));
        auto theme = controller();
        auto task = theme->refresh(fetch(), QStringLiteral("c1"));
        // A recorded logo request means the theme's reply was already handled, so the refresh is
        // now waiting for the image.
        QTRY_COMPARE(requestsTo(*server, logoPath), 1);
        // Destroys the controller while its coroutine is suspended. The task is held separately
        // and must still run to its end without using the destroyed object.
        theme.reset();
        waitForTask(std::move(task));
        // The store is still alive, so a write after the controller's end would be seen. It also
        // shows that the theme is not stored ahead of its logo.
        QVERIFY(store.values.isEmpty());
    }
};

// The application object has to exist before the tests run, because the sockets, timers and waits
// need its event loop. The result of qExec() becomes the exit code, which is zero when all tests
// pass.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    TestNetworkTheme test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_network_theme.moc"
