// What the local server answers besides the kitchen: the directory service and connectivity probe, the
// network's current code, "/version", the environment word and the network theme.
#include "devserver/brand_palette.h"
#include "devserver/dev_server.h"
#include "peer.h"

#include <QJsonArray>
#include <QImage>
#include <QTest>

#include <memory>

using namespace devserver;

// Plain HTTP requests go to an in-process server, and the status, JSON and image bytes of the
// answers are checked. init() starts a new server for each test and points a Peer at its API
// address; paths outside the API, such as the probe and "/_control", are reached through another
// Peer on the server's origin. Several tests ask, change a setting on the running server and ask
// again, so answers have to follow the current settings and not those read at start.
class DevServerNetworkTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DevServer> server;
    std::unique_ptr<Peer> peer;

private slots:
    void init()
    {
        server = std::make_unique<DevServer>(Config::forTests());
        QVERIFY(server->start());
        // Created after start(), so that the address it takes belongs to a server that is already
        // listening.
        peer = std::make_unique<Peer>(server->baseUrl());
    }

    void cleanup()
    {
        // The client goes first, so that it doesn't outlive the server it talks to.
        peer.reset();
        server.reset();
    }

    void phoneLookup()
    {
        const Answer known = peer->post(QStringLiteral("/directory/sign-in"), {{QStringLiteral("phone"), QStringLiteral("+77010000001")}});
        QCOMPARE(known.status, 200);
        const QJsonArray servers = known.json.value(QStringLiteral("servers")).toArray();
        QCOMPARE(servers.size(), 1);
        QCOMPARE(servers.first().toObject().value(QStringLiteral("serverUrl")).toString(), server->base());
        // An unknown number gives an empty list, while a request without a phone is an error, 422.
        QCOMPARE(peer->post(QStringLiteral("/directory/sign-in"), {{QStringLiteral("phone"), QStringLiteral("+77779999999")}})
                     .json.value(QStringLiteral("servers")).toArray().size(),
                 0);
        QCOMPARE(peer->post(QStringLiteral("/directory/sign-in"), {}).status, 422);
        // A second server for the same phone is added beside the first and doesn't replace it, so
        // the list grows from one entry to two.
        server->network().directory().addPhoneServer(QStringLiteral("+77010000001"), QStringLiteral("https://other.example/api/v1"));
        QCOMPARE(peer->post(QStringLiteral("/directory/sign-in"), {{QStringLiteral("phone"), QStringLiteral("+77010000001")}})
                     .json.value(QStringLiteral("servers")).toArray().size(),
                 2);
    }

    void codeLookupAndMove()
    {
        const Answer found = peer->get(QStringLiteral("/directory/networks/K7M4PX"));
        QCOMPARE(found.status, 200);
        QCOMPARE(found.json.value(QStringLiteral("code")).toString(), QStringLiteral("K7M4PX"));
        QCOMPARE(found.json.value(QStringLiteral("name")).toString(), QStringLiteral("Vemba Demo"));
        QCOMPARE(found.json.value(QStringLiteral("serverUrl")).toString(), server->base());
        QCOMPARE(peer->get(QStringLiteral("/directory/networks/ZZZZZZ")).status, 404);

        // Here the same code replaces the entry, unlike the phone list: one code leads to one
        // address, and the lookup must name the new one at once.
        server->network().directory().setNetwork({QStringLiteral("K7M4PX"), QStringLiteral("Vemba Demo"),
                                                  QStringLiteral("https://moved.example/api/v1"), {}});
        QCOMPARE(peer->get(QStringLiteral("/directory/networks/K7M4PX")).json.value(QStringLiteral("serverUrl")).toString(),
                 QStringLiteral("https://moved.example/api/v1"));
    }

    void currentCodeAfterAChange()
    {
        const Answer before = peer->get(QStringLiteral("/network-connect/K7M4PX"));
        QCOMPARE(before.status, 200);
        QCOMPARE(before.json.value(QStringLiteral("currentCode")).toString(), QStringLiteral("K7M4PX"));
        // The control paths lie beside the API path and not under it, so this Peer starts from the
        // origin. The change is addressed by company id, which stays the same when the code
        // changes.
        Peer control(server->origin());
        QCOMPARE(control.post(QStringLiteral("/_control/networks/%1/code").arg(server->demo().companyId), {{QStringLiteral("code"), QStringLiteral("H3N8QW")}}).status, 200);
        // The old code must keep answering after the change. "code" repeats what was asked,
        // K7M4PX, and "currentCode" names its successor, H3N8QW, so a client that holds the old
        // code can learn the new one.
        const Answer old = peer->get(QStringLiteral("/network-connect/K7M4PX"));
        QCOMPARE(old.json.value(QStringLiteral("code")).toString(), QStringLiteral("K7M4PX"));
        QCOMPARE(old.json.value(QStringLiteral("currentCode")).toString(), QStringLiteral("H3N8QW"));
        QCOMPARE(peer->get(QStringLiteral("/network-connect/H3N8QW")).json.value(QStringLiteral("name")).toString(), QStringLiteral("Vemba Demo"));
        QCOMPARE(peer->get(QStringLiteral("/network-connect/ABCDEF")).status, 404);
    }

    void probeAndRoles()
    {
        Peer plain(server->origin());
        const Answer probe = plain.get(QStringLiteral("/generate_204"));
        QCOMPARE(probe.status, 204);
        // Status 204 means "no content", so a body would contradict it.
        QVERIFY(probe.body.isEmpty());

        Config config = Config::forTests();
        // A second server runs beside the one from init() with both roles switched off. K7M4PX is
        // a code the other tests find, so its 404 here comes from the missing directory and not
        // from an unknown code.
        config.directory = false;
        config.probe = false;
        DevServer bare(config);
        QVERIFY(bare.start());
        QCOMPARE(Peer(bare.origin()).get(QStringLiteral("/generate_204")).status, 404);
        QCOMPARE(Peer(bare.baseUrl()).get(QStringLiteral("/directory/networks/K7M4PX")).status, 404);
    }

    void programsDefaultAddressFindsIt()
    {
        // The program's default server address names "localhost"; the server listens on 127.0.0.1.
        Peer local(QUrl(QStringLiteral("http://localhost:%1/api/v1").arg(server->port())));
        QCOMPARE(local.get(QStringLiteral("/version")).status, 200);
    }

    void versionAndEnvironment()
    {
        // With no minimum set, the object is empty; the "kds" entry appears once a version is
        // given.
        QVERIFY(peer->get(QStringLiteral("/version")).json.value(QStringLiteral("minAppVersions")).toObject().isEmpty());
        server->network().settings().minKdsVersion = QStringLiteral("0.2.0");
        QCOMPARE(peer->get(QStringLiteral("/version")).json.value(QStringLiteral("minAppVersions")).toObject().value(QStringLiteral("kds")).toString(),
                 QStringLiteral("0.2.0"));
        Peer plain(server->origin());
        const Answer word = plain.get(QStringLiteral("/.well-known/kelmar-environment"));
        QCOMPARE(word.status, 200);
        // Trimmed, so that a line break at the end of the body doesn't matter.
        QCOMPARE(word.body.trimmed(), QByteArray("development"));
        // A cleared environment word makes the path answer 404 instead of 200 with an empty body.
        server->network().settings().environment.clear();
        QCOMPARE(plain.get(QStringLiteral("/.well-known/kelmar-environment")).status, 404);
    }

    void networkTheme()
    {
        const DeviceHandle device = server->bindBoard();
        // The theme is given only to an authorised caller; the same request without authorization
        // gets 401 near the end of this test.
        peer->authorization = device.authorization();
        const Answer theme = peer->get(QStringLiteral("/network-theme"));
        QCOMPARE(theme.status, 200);
        QCOMPARE(theme.json.value(QStringLiteral("companyId")).toString(), server->demo().companyId);
        // The demo network's own colour, not the program's.
        QCOMPARE(theme.json.value(QStringLiteral("brandColor")).toString(), QStringLiteral("#C2410C"));
        const QJsonObject palette = theme.json.value(QStringLiteral("palette")).toObject();
        // compute() returns an optional, and dereferencing it is valid only for a well-formed
        // colour. Five digits, as in the last check, give nullopt.
        QCOMPARE(palette, *BrandPalette::compute(QStringLiteral("#C2410C")));
        // The comparison above would also hold if the computation itself had changed, since both
        // sides come from it. These fixed shades pin down its results for one colour.
        const QJsonObject green = *BrandPalette::compute(QStringLiteral("#15803D"));
        QCOMPARE(green.value(QStringLiteral("color")).toString(), QStringLiteral("#15803D"));
        QCOMPARE(green.value(QStringLiteral("soft")).toString(), QStringLiteral("#E5F3EA"));
        QCOMPARE(green.value(QStringLiteral("onSoft")).toString(), QStringLiteral("#0E582A"));
        QCOMPARE(green.value(QStringLiteral("darkAccent")).toString(), QStringLiteral("#66E696"));
        QCOMPARE(green.value(QStringLiteral("darkSoft")).toString(), QStringLiteral("#1A3725"));
        const QString version = theme.json.value(QStringLiteral("version")).toString();
        QVERIFY(!version.isEmpty());
        server->network().settings().brandColor = QStringLiteral("#1D4ED8");
        const Answer changed = peer->get(QStringLiteral("/network-theme"));
        // The version has to change with the colour, so that a client can tell from it that its
        // stored theme is out of date.
        QVERIFY(changed.json.value(QStringLiteral("version")).toString() != version);
        QCOMPARE(changed.json.value(QStringLiteral("palette")).toObject().value(QStringLiteral("color")).toString(), QStringLiteral("#1D4ED8"));
        peer->authorization.clear();
        QCOMPARE(peer->get(QStringLiteral("/network-theme")).status, 401);
        QCOMPARE(BrandPalette::compute(QStringLiteral("#12345")), std::nullopt);
    }

    void theThemeLogoIsDrawnAndServedHere()
    {
        peer->authorization = server->bindBoard().authorization();
        const QString logoUrl = peer->get(QStringLiteral("/network-theme")).json.value(QStringLiteral("logoUrl")).toString();
        // The colour in the query has no "#", which would start the fragment of a URL and never
        // reach the server. #C2410C therefore becomes v=C2410C.
        QVERIFY2(logoUrl.startsWith(server->base() + QStringLiteral("/network-logo.png?v=C2410C")), qPrintable(logoUrl));
        // A plain download, as the screens fetch logos: no authorisation.
        const Answer logo = Peer(server->baseUrl()).getUrl(QUrl(logoUrl));
        QCOMPARE(logo.status, 200);
        QCOMPARE(logo.header("content-type"), QByteArray("image/png"));
        QImage image;
        QVERIFY(image.loadFromData(logo.body, "PNG"));
        QCOMPARE(image.size(), QSize(256, 256));
        // The point is near the left edge at half height, away from the rounded corners and the
        // bowl. QColor::name() writes lower-case hex, hence the lower-case value for a colour set
        // in capitals.
        QCOMPARE(image.pixelColor(20, 128).name(), QStringLiteral("#c2410c"));  // the brand square
        QCOMPARE(image.pixelColor(128, 150).name(), QStringLiteral("#ffffff"));  // the bowl
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);                            // a rounded corner

        // Another colour: another address, and the logo in that colour.
        server->network().settings().brandColor = QStringLiteral("#1D4ED8");
        const QString blueUrl = peer->get(QStringLiteral("/network-theme")).json.value(QStringLiteral("logoUrl")).toString();
        // Since the address changes with the colour, a client that caches images by URL fetches
        // the new logo and doesn't show the old one.
        QVERIFY(blueUrl.endsWith(QStringLiteral("?v=1D4ED8")));
        QVERIFY(image.loadFromData(Peer(server->baseUrl()).getUrl(QUrl(blueUrl)).body, "PNG"));
        QCOMPARE(image.pixelColor(20, 128).name(), QStringLiteral("#1d4ed8"));

        // A logo given by the network (or --logo-url) is named instead.
        server->network().settings().logoUrl = QStringLiteral("https://cdn.example.kz/logo.png");
        // The brand colour set above still stands, so this also shows that a given logo takes
        // precedence over the drawn one.
        QCOMPARE(peer->get(QStringLiteral("/network-theme")).json.value(QStringLiteral("logoUrl")).toString(),
                 QStringLiteral("https://cdn.example.kz/logo.png"));
    }
};

// No display is needed: QImage can load and read pixels without a QGuiApplication.
QTEST_GUILESS_MAIN(DevServerNetworkTest)
#include "tst_devserver_network.moc"
