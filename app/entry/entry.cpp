#include "app/entry/entry.h"

#include "kit/connect/network_directory.h"
#include "kit/connect/network_join.h"
#include "kit/i18n/kelmar_language.h"
#include "app/state/kds_controller.h"
#include "app/state/prefs_store.h"
#include "app/state/shared_run.h"
#include "app/state/stored_keys.h"
#include "app/entry/theme_services.h"
#include "app/entry/drive_script.h"
#include "app/entry/scene_backend.h"
#include "app/entry/graphics_warmup.h"
#include "app/entry/update_services.h"
#include "kit/theme/kelmar_look.h"
#include "kit/version/version.h"
#include "kit/theme/network_theme_controller.h"
#include "kit/theme/theme_choice.h"
#include "app/ui/kds_screen.h"
#include "app/ui/kds_ui.h"

#include <QCommandLineParser>
#include <QDebug>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMetaEnum>
#include <QQuickWindow>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

namespace {

// The name of a screen as the diagnostic options write it ("launch", "station", ...).
QString screenName(int screen)
{
    const QMetaEnum e = QMetaEnum::fromType<KdsScreen::Screen>();
    return QString::fromLatin1(e.valueToKey(screen)).toLower();
}

} // namespace

int kdsMain(int argc, char **argv, const KdsPlatform &platform)
{
    QElapsedTimer sinceStart;
    sinceStart.start();

    // 1. The interface toolkit.
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vemba"));
    QCoreApplication::setApplicationName(QStringLiteral("kds"));
    QCoreApplication::setApplicationVersion(kdsVersion::number());
    KdsUi::prepareApplication();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Kitchen display"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption serverOption(QStringLiteral("server"),
                                          QStringLiteral("Server address used while none is stored."),
                                          QStringLiteral("url"), QStringLiteral("http://localhost:3000/api/v1"));
    const QCommandLineOption selfTest(QStringLiteral("self-test"),
                                      QStringLiteral("Load every view, draw the first frame and quit: 0 when all "
                                                     "loaded without a warning."));
    const QCommandLineOption reportFrames(QStringLiteral("report-frames"),
                                          QStringLiteral("Write a diagnostic line when a screen draws its first frame."));
    const QCommandLineOption exitOnFrame(QStringLiteral("exit-on-frame"),
                                         QStringLiteral("Quit after the first frame of this screen (launch, bind, "
                                                        "offline, station, assembly, board)."),
                                         QStringLiteral("screen"));
    const QCommandLineOption directoryOption(QStringLiteral("directory"),
                                             QStringLiteral("Address of the network directory (stored as the setting)."),
                                             QStringLiteral("url"));
    const QCommandLineOption probeOption(QStringLiteral("probe"),
                                         QStringLiteral("Address of the internet connectivity probe (stored as the setting)."),
                                         QStringLiteral("url"));
    const QCommandLineOption driveOption(QStringLiteral("drive"),
                                         QStringLiteral("For end-to-end tests: go through the screens as the script in "
                                                        "this file says (wait, type, tap, shot, quit)."),
                                         QStringLiteral("file"));
    const QCommandLineOption manifestOption(QStringLiteral("manifest"),
                                            QStringLiteral("Address of the release manifest (stored as the setting)."),
                                            QStringLiteral("url"));
    parser.addOption(serverOption);
    parser.addOption(directoryOption);
    parser.addOption(manifestOption);
    parser.addOption(probeOption);
    parser.addOption(selfTest);
    parser.addOption(reportFrames);
    parser.addOption(exitOnFrame);
    parser.addOption(driveOption);
    parser.process(app);
    // With --report-frames the start's steps are timed too ("KDS: start <step> at <ms> ms").
    const bool timed = parser.isSet(reportFrames);
    const auto step = [timed, &sinceStart](const char *name) {
        if (timed)
            std::fprintf(stderr, "KDS: start %s at %lld ms\n", name, static_cast<long long>(sinceStart.elapsed()));
    };
    step("application");
    std::optional<QStringList> driveSteps;
    if (parser.isSet(driveOption)) {
        QString error;
        driveSteps = DriveScript::read(parser.value(driveOption), &error);
        if (!driveSteps) {
            std::fprintf(stderr, "KDS: the drive script cannot be read: %s\n", qPrintable(error));
            return 2;
        }
    }

    // 2 to 6. The stores, the joined network, the language and the theme choice.
    PrefsStore prefs;
    const auto read = [&prefs](const QString &key) { return prefs.read(key); };
    const auto write = [&prefs](const QString &key, const std::optional<QString> &value) { prefs.write(key, value); };

    // The directory and probe addresses are settings; the command line can set them (the demo points
    // them at the local server).
    if (parser.isSet(directoryOption))
        prefs.write(storedKey::directoryUrl, parser.value(directoryOption));
    if (parser.isSet(probeOption))
        prefs.write(storedKey::probeUrl, parser.value(probeOption));
    std::optional<NetworkLink> link = NetworkJoin::restore(read);
    NetworkDirectory directory(prefs.read(storedKey::directoryUrl).value_or(NetworkDirectory::defaultBaseUrl()),
                               prefs.read(storedKey::probeUrl).value_or(NetworkDirectory::defaultProbeUrl()));
    NetworkJoin join(directory, write, std::move(link));
    const std::unique_ptr<KelmarLanguage> language = KelmarLanguage::restore(read, write);
    const std::unique_ptr<KelmarThemeChoice> themeChoice = KelmarThemeChoice::restore(read, write);
    // How the screens are drawn, decided before any window exists.
    const SceneBackendChoice backend = applySceneBackend(prefs.read(QString::fromLatin1(sceneBackendKey)));

    // 7. The screen controller.
    KdsControllerOptions options;
    options.defaultServer = parser.value(serverOption);
    if (platform.secureStore)
        options.secure = platform.secureStore();
    KdsController controller(*language, join, prefs, *themeChoice, std::move(options));
    step("controller");

    // 8. The network theme, restored at once so the first frame has the network's colours and logo;
    // fetched whenever the device becomes bound with its record, forgotten when it is unbound. The
    // look in effect follows it, the theme choice and the desktop's scheme.
    NetworkThemeController networkTheme(read, write);
    networkTheme.follow(kdsNetworkThemeBinding(controller));
    QObject::connect(&controller, &KdsController::changed, &networkTheme, &NetworkThemeController::checkBinding);
    KelmarLook look(*themeChoice, &networkTheme, read, write);

    // 9 and 10. The program's identity and the update checker, which looks at a kept installer
    // before the first screen (one to be installed at start covers it with the launch screen).
    if (parser.isSet(manifestOption))
        prefs.write(KelmarUpdate::manifestUrlKey, parser.value(manifestOption));
    KelmarUpdateServices updateServices = kdsUpdateServices(controller);
    updateServices.read = read;
    updateServices.write = write;
    const std::unique_ptr<KelmarUpdate> update = KelmarUpdate::released(std::move(updateServices));
    update->prepare();
    step("update");

    // 12, begun before 11: the controller starts without waiting, so the device token's read and
    // the first fetches go on while the screens are made; until it has finished the launch view is
    // what the root shows. The self-test starts nothing.
    const bool selfTesting = parser.isSet(selfTest);
    if (!selfTesting)
        detach(controller.start(), "start");

    // 11. The root screen, built hidden and shown once it exists.
    KdsUi ui(controller, look, networkTheme);
    ui.screen().setUpdate(update.get());
    // While the views' types load on the engine's thread, this one loads the graphics stack.
    const bool loaded = ui.load(kdsWarmUpGraphics);
    step("views");
    if (!loaded) {
        for (const QString &error : ui.errors())
            std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    // Never a blank window: when the hardware path this program chose cannot draw, the software
    // renderer becomes the setting and the program starts again with it, at once.
    bool restarting = false;
    if (backend.apply && backend.backend == SceneBackend::platform)
        watchHardwareDrawing(*ui.window(), [&prefs, &restarting](const QString &reason) {
            prefs.write(QString::fromLatin1(sceneBackendKey), QStringLiteral("software"));
            const QString first = reason.section(u'\n', 0, 0).trimmed().left(200);
            std::fprintf(stderr,
                         "KDS: the hardware path cannot draw (%s): the screens are drawn by the software renderer "
                         "from now on (setting %s=software); the program starts again\n",
                         qPrintable(first), sceneBackendKey);
            restarting = true;
            QCoreApplication::exit(kdsRestartExitCode);
        });
    const auto exitCode = [&restarting](int code) { return restarting ? kdsRestartExitCode : code; };

    // The frame lines are written from the thread that drew the frame, at once, so their times are
    // those of the frames themselves (the state they name was noted when the frame took it). Frames
    // drawn by a hardware path that failed show nothing sure and are not reported.
    const bool report = parser.isSet(reportFrames);
    const QString exitScreen = parser.value(exitOnFrame);
    if (report)
        QObject::connect(&ui, &KdsUi::firstFrame, &app, [&sinceStart](int screen, qsizetype tasks) {
            if (hardwareDrawingFailed())
                return;
            std::fprintf(stderr, "KDS: first frame %s at %lld ms, tasks %lld\n", qPrintable(screenName(screen)),
                         static_cast<long long>(sinceStart.elapsed()), static_cast<long long>(tasks));
        }, Qt::DirectConnection);
    // The quit is decided in this thread, once the frame's report has come here.
    QObject::connect(&ui, &KdsUi::firstFrame, &app, [&app, exitScreen](int screen) {
        if (screenName(screen) == exitScreen && !hardwareDrawingFailed())
            QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
    });
    if (report)
        QObject::connect(&ui, &KdsUi::frameDrawn, &app, [&sinceStart, shown = qsizetype(-1)](int screen,
                                                                                           qsizetype tasks) mutable {
            if (screen != KdsScreen::Station || tasks == shown || hardwareDrawingFailed())
                return;
            shown = tasks;
            std::fprintf(stderr, "KDS: station frame with %lld tasks at %lld ms\n", static_cast<long long>(tasks),
                         static_cast<long long>(sinceStart.elapsed()));
        }, Qt::DirectConnection);

    if (selfTesting) {
        QObject::connect(ui.window(), &QQuickWindow::frameSwapped, &app, [&] {
            // A hardware path that failed: the program starts again and tests itself then.
            if (hardwareDrawingFailed())
                return;
            const QStringList pages = ui.checkPages();
            for (const QString &failure : pages)
                std::fprintf(stderr, "%s\n", qPrintable(failure));
            const bool clean = ui.errors().isEmpty() && pages.isEmpty();
            for (const QString &error : ui.errors())
                std::fprintf(stderr, "%s\n", qPrintable(error));
            std::fprintf(stderr, "KDS: self-test %s\n", clean ? "passed" : "failed");
            QCoreApplication::exit(clean ? 0 : 1);
        }, Qt::SingleShotConnection);
        ui.show();
        return exitCode(app.exec());
    }

    ui.show();
    step("shown");
    if (timed) {
        QObject::connect(ui.window(), &QQuickWindow::beforeRendering, &app, [step] { step("render"); },
                         static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
        QObject::connect(ui.window(), &QQuickWindow::afterRendering, &app, [step] { step("rendered"); },
                         static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
        QObject::connect(&controller, &KdsController::changed, &app, [step] { step("controller changed"); });
    }
    // The update checker once the screens run.
    update->start();
    std::unique_ptr<DriveScript> drive;
    if (driveSteps) {
        drive = std::make_unique<DriveScript>(*ui.window(), *driveSteps);
        detach(drive->run(), "drive");
    }
    // A test server is known as soon as the controller knows its server, not a minute later.
    QObject::connect(&controller, &KdsController::changed, update.get(), &KelmarUpdate::serverChanged);
    return exitCode(app.exec());
}
