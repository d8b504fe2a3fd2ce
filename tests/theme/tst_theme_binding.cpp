// The network theme as the program follows it: the screen controller bound to a device of the local
// server, the theme fetched once the device record loads, the logo from another web server, both
// kept in the real settings file and there at the next start before anything is asked, and the
// program's own look again when the device is unbound.

#include "app/entry/theme_services.h"
#include "kit/theme/network_theme_controller.h"

#include "server_fixture.h"
#include "test_server.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

namespace {

QByteArray pngOf(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0xF9, 0x73, 0x16));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TestThemeBinding : public QObject
{
    Q_OBJECT

private slots:
    void followsTheBoundDevice()
    {
        TestServer logoServer;
        QVERIFY(logoServer.listen());
        logoServer.on("GET", QStringLiteral("/brand/logo.png"), TestReply::raw(200, pngOf(64, 32), "image/png"));

        ServerFixture f;
        f.server->network().settings().brandColor = QStringLiteral("#F97316");
        f.server->network().settings().logoUrl = logoServer.url(QStringLiteral("/brand/logo.png"));
        f.pair(f.server->bindStation(f.server->demo().hotStationId));
        KdsController &controller = f.build(ServerFixture::quick());
        const auto read = [p = f.prefs.get()](const QString &key) { return p->read(key); };
        const auto write = [p = f.prefs.get()](const QString &key, const std::optional<QString> &value) {
            p->write(key, value);
        };

        const BrandPalette orange = BrandPalette::compute(QColor(0xF9, 0x73, 0x16));
        {
            NetworkThemeController theme(read, write);
            theme.follow(kdsNetworkThemeBinding(controller));
            QObject::connect(&controller, &KdsController::changed, &theme, &NetworkThemeController::checkBinding);
            QCOMPARE(theme.theme(), NetworkTheme::kelmar());
            f.start();
            QTRY_COMPARE(theme.palette(), orange);
            QTRY_COMPARE(theme.logoImage().size(), QSize(64, 32));
            QCOMPARE(theme.theme().companyId, controller.device()->companyId);
            QCOMPARE(f.requestsTo(QStringLiteral("/network-theme")), 1);
        }

        // The next start reads the settings file: the network's look before any request.
        const int asked = f.requestsTo(QStringLiteral("/network-theme"));
        const int logos = int(logoServer.requests().size());
        NetworkThemeController next(read, write);
        QCOMPARE(next.palette(), orange);
        QCOMPARE(next.logoImage().size(), QSize(64, 32));
        QCOMPARE(f.requestsTo(QStringLiteral("/network-theme")), asked);
        QCOMPARE(int(logoServer.requests().size()), logos);

        // Unbound on the server: the program's own look, nothing kept.
        next.follow(kdsNetworkThemeBinding(controller));
        QObject::connect(&controller, &KdsController::changed, &next, &NetworkThemeController::checkBinding);
        QVERIFY(f.server->unbindDevice(f.device.id));
        waitForTask(controller.refresh());
        QTRY_VERIFY(!controller.api() || !controller.api()->deviceToken() || !controller.device());
        QTRY_COMPARE(next.theme(), NetworkTheme::kelmar());
        QVERIFY(!next.logo());
        QVERIFY(!f.prefs->read(NetworkThemeController::themeKey));
        QVERIFY(!f.prefs->read(NetworkThemeController::logoKey));
    }
};

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    TestThemeBinding test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_theme_binding.moc"
