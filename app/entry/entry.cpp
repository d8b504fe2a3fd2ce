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
#include "app/entry/support_bundle.h"
#include "app/entry/masked_secure_store.h"
#include "app/net/server_address.h"
#include "kit/diag/crash_handler.h"
#include "kit/diag/diag_log.h"
#include "kit/diag/log_redactor.h"
#include "kit/theme/kelmar_look.h"
#include "kit/version/version.h"
#include "kit/theme/network_theme_controller.h"
#include "kit/theme/theme_choice.h"
#include "app/ui/core/kds_screen.h"
#include "app/ui/shell/kds_ui.h"

#include <QCommandLineParser>
#include <QDebug>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMetaEnum>
#include <QQuickWindow>
#include <QTextStream>
#include <QTimer>

#include <QDir>
#include <QFileInfo>
#include <QQmlApplicationEngine>
#include <QSGRendererInterface>

#include <cstdio>

namespace {

// The name of a screen as the diagnostic options write it ("launch", "station", ...).
QString screenName(int screen)
{
    const QMetaEnum e = QMetaEnum::fromType<KdsScreen::Screen>();
    return QString::fromLatin1(e.valueToKey(screen)).toLower();
}

// "0.1.0+17": the version with its build.
QString versionWithBuild()
{
    return kdsVersion::text();
}

void printOut(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void printError(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

// The command line, read without the interface toolkit (so that --help, --version, a support
// bundle and a refusal need no display).
struct KdsCommandLine
{
    QCommandLineParser parser;
    QCommandLineOption serverOption{QStringLiteral("server"),
                                    QStringLiteral("Address of the network's server to use. Given, it wins over the "
                                                   "stored one and over the directory's answer (as an address typed "
                                                   "on the connection screen; stored)."),
                                    QStringLiteral("url"), QStringLiteral("http://localhost:3000/api/v1")};
    QCommandLineOption selfTest{QStringLiteral("self-test"),
                                QStringLiteral("Load every view, draw the first frame and quit: 0 when all loaded "
                                               "without a warning.")};
    QCommandLineOption reportFrames{QStringLiteral("report-frames"),
                                    QStringLiteral("Write a diagnostic line when a screen draws its first frame.")};
    QCommandLineOption exitOnFrame{QStringLiteral("exit-on-frame"),
                                   QStringLiteral("Quit after the first frame of this screen (launch, bind, offline, "
                                                  "station, assembly, board)."),
                                   QStringLiteral("screen")};
    QCommandLineOption directoryOption{QStringLiteral("directory"),
                                       QStringLiteral("Address of the network directory (stored as the setting)."),
                                       QStringLiteral("url")};
    QCommandLineOption probeOption{QStringLiteral("probe"),
                                   QStringLiteral("Address of the internet connectivity probe (stored as the setting)."),
                                   QStringLiteral("url")};
    QCommandLineOption driveOption{QStringLiteral("drive"),
                                   QStringLiteral("For end-to-end tests: go through the screens as the script in this "
                                                  "file says (wait, type, tap, shot, quit)."),
                                   QStringLiteral("file")};
    QCommandLineOption manifestOption{QStringLiteral("manifest"),
                                      QStringLiteral("Address of the release manifest (stored as the setting)."),
                                      QStringLiteral("url")};
    QCommandLineOption bundleOption{QStringLiteral("support-bundle"),
                                    QStringLiteral("Write a support bundle (a zip with the logs, the crash reports, the "
                                                   "plain settings and a summary, no secret) to this file and quit. "
                                                   "Needs no display; works while the program runs."),
                                    QStringLiteral("file")};
#ifdef KDS_TEST_SWITCHES
    QCommandLineOption crashOption{QStringLiteral("crash-for-test"),
                                   QStringLiteral("Test builds: crash this way after the first frame (segv, abort, fpe, "
                                                  "exception)."),
                                   QStringLiteral("how")};
#endif
    QCommandLineOption helpOption{QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and quit.")};
    QCommandLineOption versionOption{QStringList{QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version with its build and quit.")};

    // Why the command line is refused (empty: it is not).
    QString refusal;
    // The server address given, normalised (empty: none given).
    QString server;

    KdsCommandLine(int argc, char **argv)
    {
        parser.setApplicationDescription(QStringLiteral("Vemba kitchen display"));
        for (const QCommandLineOption *option :
             {&helpOption, &versionOption, &serverOption, &directoryOption, &manifestOption, &probeOption, &selfTest,
              &reportFrames, &exitOnFrame, &driveOption, &bundleOption})
            parser.addOption(*option);
#ifdef KDS_TEST_SWITCHES
        parser.addOption(crashOption);
#endif
        QStringList arguments;
        // The Windows host hands the arguments in as UTF-8 (from the wide command line).
        for (int i = 0; i < argc; ++i)
#ifdef Q_OS_WIN
            arguments.append(QString::fromUtf8(argv[i]));
#else
            arguments.append(QString::fromLocal8Bit(argv[i]));
#endif
        if (!parser.parse(arguments)) {
            refusal = parser.errorText();
            return;
        }
        if (!parser.positionalArguments().isEmpty()) {
            refusal = QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first());
            return;
        }
        if (parser.isSet(serverOption)) {
            const QString given = parser.value(serverOption);
            try {
                server = normalizeServerUrl(given);
            } catch (const ServerAddressError &e) {
                const char *why = e.problem() == ServerAddressProblem::empty ? "it is empty"
                                  : e.problem() == ServerAddressProblem::cleartext
                                      ? "plain http is only for a server on the local network; use https"
                                      : "it is not an http or https address with a host";
                refusal = QStringLiteral("--server '%1' is not a server address: %2.").arg(given, QLatin1String(why));
            }
        }
    }

    bool consoleOnly() const
    {
        return !refusal.isEmpty() || parser.isSet(helpOption) || parser.isSet(versionOption) || parser.isSet(bundleOption);
    }
};

// The program's settings (QSettings on the application's names) and names, before any application object.
void nameApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Vemba"));
    QCoreApplication::setApplicationName(QStringLiteral("kds"));
    QCoreApplication::setApplicationVersion(versionWithBuild());
}

std::unique_ptr<SecureStore> platformStore(const KdsPlatform &platform)
{
    if (platform.secureStore)
        return platform.secureStore();
    return SecureStore::platform();
}

int runSupportBundle(int argc, char **argv, const KdsCommandLine &line, const KdsPlatform &platform)
{
    QCoreApplication app(argc, argv);
    nameApplication();
    const QString path = QFileInfo(line.parser.value(line.bundleOption)).absoluteFilePath();
    std::unique_ptr<SecureStore> secure = platformStore(platform);
    SupportBundleSources sources;
    sources.logFolder = DiagLog::defaultFolder();
    sources.secure = secure.get();
    sources.defaultServer = line.server.isEmpty() ? KdsControllerOptions().defaultServer : line.server;
    int code = 1;
    QCoro::Task<void> task = [](QString path, SupportBundleSources sources, int *code) -> QCoro::Task<void> {
        const QString error = co_await writeSupportBundle(path, sources);
        if (error.isEmpty()) {
            printOut(QStringLiteral("Support bundle written: %1\n").arg(QDir::toNativeSeparators(path)));
            *code = 0;
        } else {
            printError(QStringLiteral("KDS: the support bundle was not written: %1").arg(error));
        }
        // Queued: with a store that answers at once the bundle is done before the loop runs.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    }(path, sources, &code);
    app.exec();
    return code;
}

// Crash reports beyond this many go, the oldest first.
constexpr int keptCrashReports = 10;

// Names the crash reports not seen before in the log (the list of those seen is kept beside them)
// and removes the oldest beyond the number kept.
void noteCrashReports(const QString &folder)
{
    QDir dir(folder);
    const QStringList reports = dir.entryList({QLatin1String(kds::diag::crashReportPrefix) + u'*'
                                               + QLatin1String(kds::diag::crashReportSuffix)},
                                              QDir::Files, QDir::Name);
    QFile seenFile(dir.filePath(QStringLiteral("crash-seen.list")));
    QStringList seen;
    if (seenFile.open(QIODevice::ReadOnly))
        seen = QString::fromUtf8(seenFile.read(64 * 1024)).split(u'\n', Qt::SkipEmptyParts);
    seenFile.close();
    QStringList now;
    for (const QString &name : reports) {
        if (!seen.contains(name)) {
            // What the crashed copy did after it (Windows: whether it started a fresh copy).
            QString after;
            QFile report(dir.filePath(name));
            if (report.open(QIODevice::ReadOnly)) {
                const QString text = QString::fromUtf8(report.read(64 * 1024));
                const qsizetype at = text.indexOf(QLatin1String("\nRestart: "));
                if (at >= 0)
                    after = QStringLiteral("; restart: ") + text.mid(at + 10, text.indexOf(u'\n', at + 1) - at - 10).left(200);
            }
            DiagLog::line(QtWarningMsg, QStringLiteral("KDS: found the report of an earlier crash: %1%2")
                                            .arg(QDir::toNativeSeparators(dir.filePath(name)), after));
        }
        now.append(name);
    }
    for (qsizetype i = 0; i + keptCrashReports < now.size(); ++i)
        dir.remove(now[i]);
    if (now.size() > keptCrashReports)
        now = now.mid(now.size() - keptCrashReports);
    if (now != seen)
        DiagLog::putFile(QStringLiteral("crash-seen.list"), now.join(u'\n').toUtf8() + '\n');
}

// How the screens are drawn, as a crash report and the support bundle name it.
QString rendererText(const SceneBackendChoice &choice, const QQuickWindow *window)
{
    QString text = choice.backend == SceneBackend::software ? QStringLiteral("software renderer")
                                                            : QStringLiteral("hardware path");
    if (window && window->rendererInterface()) {
        switch (window->rendererInterface()->graphicsApi()) {
        case QSGRendererInterface::Software: text += QStringLiteral(", Qt Quick software"); break;
        case QSGRendererInterface::OpenGL: text += QStringLiteral(", OpenGL"); break;
        case QSGRendererInterface::Direct3D11: text += QStringLiteral(", Direct3D 11"); break;
        case QSGRendererInterface::Vulkan: text += QStringLiteral(", Vulkan"); break;
        case QSGRendererInterface::Metal: text += QStringLiteral(", Metal"); break;
        case QSGRendererInterface::OpenVG: text += QStringLiteral(", OpenVG"); break;
        default: text += QStringLiteral(", unknown graphics interface"); break;
        }
    }
    if (!choice.reason.isEmpty())
        text += QStringLiteral(" (") + choice.reason + u')';
    return text;
}

// The address given on the command line wins over the stored one and over the joined network's:
// it is taken as an address typed on the connection screen (stored; the joined network, when its
// server is another one, and that server's branch edge are forgotten). The network's own server
// given again changes nothing, so a device on its branch edge stays there.
void takeServer(PrefsStore &prefs, std::optional<NetworkLink> &link, const QString &server)
{
    if (link && link->serverUrl() == server)
        return;
    if (prefs.read(storedKey::coreUrl) != server) {
        prefs.write(storedKey::coreUrl, server);
        prefs.write(storedKey::edgeFingerprint, std::nullopt);
        prefs.write(storedKey::edgeAway, std::nullopt);
    }
    if (link) {
        link.reset();
        prefs.write(storedKey::networkLink, std::nullopt);
    }
}

} // namespace

bool kdsIsConsoleCommand(int argc, char **argv)
{
    nameApplication();
    return KdsCommandLine(argc, argv).consoleOnly();
}

int kdsConsoleCommand(int argc, char **argv, const KdsPlatform &platform)
{
    nameApplication();
    const KdsCommandLine line(argc, argv);
    if (!line.refusal.isEmpty()) {
        printError(QStringLiteral("vemba_kds: %1\nvemba_kds --help lists the options.").arg(line.refusal));
        return 2;
    }
    if (line.parser.isSet(line.helpOption)) {
        printOut(line.parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("vemba_kds")));
        return 0;
    }
    if (line.parser.isSet(line.versionOption)) {
        printOut(QStringLiteral("vemba_kds %1\n").arg(versionWithBuild()));
        return 0;
    }
    if (line.parser.isSet(line.bundleOption))
        return runSupportBundle(argc, argv, line, platform);
    return 0;
}

int kdsMain(int argc, char **argv, const KdsPlatform &platform)
{
    if (kdsIsConsoleCommand(argc, argv))
        return kdsConsoleCommand(argc, argv, platform);

    QElapsedTimer sinceStart;
    sinceStart.start();

    // The log on disk and the crash report, before anything else can fail.
    const QString logFolder = DiagLog::defaultFolder();
    const DiagLogSession log;
    kds::diag::installCrashHandler(QDir::toNativeSeparators(logFolder).toStdString(),
                                   QStringLiteral("vemba_kds %1").arg(versionWithBuild()).toStdString());
    DiagLog::info(QStringLiteral("KDS: vemba_kds %1 starts, process %2; log %3")
                      .arg(versionWithBuild())
                      .arg(QCoreApplication::applicationPid())
                      .arg(QDir::toNativeSeparators(logFolder)));
    noteCrashReports(logFolder);

    // 1. The interface toolkit.
    nameApplication();
    QGuiApplication app(argc, argv);
    KdsUi::prepareApplication();

    const KdsCommandLine line(argc, argv);
    const QCommandLineParser &parser = line.parser;
    const QCommandLineOption &serverOption = line.serverOption;
    const QCommandLineOption &selfTest = line.selfTest;
    const QCommandLineOption &reportFrames = line.reportFrames;
    const QCommandLineOption &exitOnFrame = line.exitOnFrame;
    const QCommandLineOption &directoryOption = line.directoryOption;
    const QCommandLineOption &probeOption = line.probeOption;
    const QCommandLineOption &driveOption = line.driveOption;
    const QCommandLineOption &manifestOption = line.manifestOption;
    // With --report-frames the start's steps are timed too ("KDS: start <step> at <ms> ms").
    const bool timed = parser.isSet(reportFrames);
    const auto step = [timed, &sinceStart](const char *name) {
        if (timed)
            DiagLog::info(QStringLiteral("KDS: start %1 at %2 ms").arg(QLatin1String(name)).arg(sinceStart.elapsed()));
    };
    step("application");
    std::optional<QStringList> driveSteps;
    if (parser.isSet(driveOption)) {
        QString error;
        driveSteps = DriveScript::read(parser.value(driveOption), &error);
        if (!driveSteps) {
            DiagLog::line(QtCriticalMsg, QStringLiteral("KDS: the drive script cannot be read: %1").arg(error));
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
    if (parser.isSet(serverOption))
        takeServer(prefs, link, line.server);
    NetworkDirectory directory(prefs.read(storedKey::directoryUrl).value_or(NetworkDirectory::defaultBaseUrl()),
                               prefs.read(storedKey::probeUrl).value_or(NetworkDirectory::defaultProbeUrl()));
    NetworkJoin join(directory, write, std::move(link));
    const std::unique_ptr<KelmarLanguage> language = KelmarLanguage::restore(read, write);
    const std::unique_ptr<KelmarThemeChoice> themeChoice = KelmarThemeChoice::restore(read, write);
    // How the screens are drawn, decided before any window exists.
    const SceneBackendChoice drawing = applySceneBackend(prefs.read(QString::fromLatin1(sceneBackendKey)));
    QString renderer = rendererText(drawing, nullptr);
    kds::diag::setCrashRenderer(renderer.toStdString());

    // 7. The screen controller.
    KdsControllerOptions options;
    options.defaultServer = line.server.isEmpty() ? parser.value(serverOption) : line.server;
    options.secure = std::make_unique<MaskedSecureStore>(platformStore(platform));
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
            DiagLog::line(QtCriticalMsg, error);
        return 1;
    }

    // Never a blank window: when the hardware path this program chose cannot draw, the software
    // renderer becomes the setting and the program starts again with it, at once.
    bool restarting = false;
    if (drawing.apply && drawing.backend == SceneBackend::platform)
        watchHardwareDrawing(*ui.window(), [&prefs, &restarting](const QString &reason) {
            prefs.write(QString::fromLatin1(sceneBackendKey), QStringLiteral("software"));
            const QString first = reason.section(u'\n', 0, 0).trimmed().left(200);
            DiagLog::line(QtWarningMsg,
                          QStringLiteral("KDS: the hardware path cannot draw (%1): the screens are drawn by the software "
                                         "renderer from now on (setting %2=software); the program starts again")
                              .arg(first, QLatin1String(sceneBackendKey)));
            restarting = true;
            QCoreApplication::exit(kdsRestartExitCode);
        });
    const auto exitCode = [&restarting](int code) { return restarting ? kdsRestartExitCode : code; };

    // The support bundle for the about sheet; what the running program knows goes in a note
    // beside the log (status.txt) that a bundle made by another copy reads.
    KdsSupport support([&renderer, server = parser.value(serverOption)] {
        SupportBundleSources sources;
        sources.logFolder = DiagLog::defaultFolder();
        sources.defaultServer = server;
        sources.renderer = renderer;
        return sources;
    });
    // The about sheet's button: a bundle in the documents folder.
    ui.screen().support()->setMaker([&support](std::function<void(bool, const QString &)> done) {
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = QObject::connect(&support, &KdsSupport::bundleMade, &support,
                                 [once, done = std::move(done)](bool ok, const QString &pathOrReason) {
                                     QObject::disconnect(*once);
                                     done(ok, pathOrReason);
                                 });
        support.makeBundle();
    });
    QTimer statusTimer;
    statusTimer.setSingleShot(true);
    statusTimer.setInterval(2000);
    QByteArray lastStatus;
    QObject::connect(&statusTimer, &QTimer::timeout, &app, [&] {
        QByteArray status = runStatus(controller, renderer, QDateTime::currentDateTime());
        // Only when something but the time of the note changed.
        const QByteArray body = status.mid(status.indexOf('\n'));
        if (body == lastStatus)
            return;
        lastStatus = body;
        DiagLog::putFile(QStringLiteral("status.txt"), status);
    });
    QObject::connect(&controller, &KdsController::changed, &statusTimer, [&statusTimer] {
        if (!statusTimer.isActive())
            statusTimer.start();
    });
    // Once the first frame is drawn the graphics interface in use is known.
    QObject::connect(&ui, &KdsUi::firstFrame, &app, [&renderer, &drawing, &ui, &statusTimer, named = false]() mutable {
        if (named)
            return;
        named = true;
        renderer = rendererText(drawing, ui.window());
        kds::diag::setCrashRenderer(renderer.toStdString());
        DiagLog::info(QStringLiteral("KDS: drawing with the %1").arg(renderer));
        statusTimer.start();
    });
#ifdef KDS_TEST_SWITCHES
    if (parser.isSet(line.crashOption))
        QObject::connect(&ui, &KdsUi::firstFrame, &app, [how = parser.value(line.crashOption).toStdString()] {
            QTimer::singleShot(0, [how] { kds::diag::crashForTest(how); });
        });
#endif

    // The frame lines are written from the thread that drew the frame, at once, so their times are
    // those of the frames themselves (the state they name was noted when the frame took it). Frames
    // drawn by a hardware path that failed show nothing sure and are not reported.
    const bool report = parser.isSet(reportFrames);
    const QString exitScreen = parser.value(exitOnFrame);
    if (report)
        QObject::connect(&ui, &KdsUi::firstFrame, &app, [&sinceStart](int screen, qsizetype tasks) {
            if (hardwareDrawingFailed())
                return;
            DiagLog::info(QStringLiteral("KDS: first frame %1 at %2 ms, tasks %3")
                              .arg(screenName(screen))
                              .arg(sinceStart.elapsed())
                              .arg(tasks));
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
            DiagLog::info(QStringLiteral("KDS: station frame with %1 tasks at %2 ms").arg(tasks).arg(sinceStart.elapsed()));
        }, Qt::DirectConnection);

    if (selfTesting) {
        QObject::connect(ui.window(), &QQuickWindow::frameSwapped, &app, [&] {
            // A hardware path that failed: the program starts again and tests itself then.
            if (hardwareDrawingFailed())
                return;
            const QStringList pages = ui.checkPages();
            for (const QString &failure : pages)
                DiagLog::line(QtCriticalMsg, failure);
            const bool clean = ui.errors().isEmpty() && pages.isEmpty();
            for (const QString &error : ui.errors())
                DiagLog::line(QtCriticalMsg, error);
            DiagLog::info(clean ? QStringLiteral("KDS: self-test passed") : QStringLiteral("KDS: self-test failed"));
            QCoreApplication::exit(clean ? 0 : 1);
        }, Qt::SingleShotConnection);
        ui.show();
        return exitCode(app.exec());
    }

    ui.showPlaced();
    step("shown");
    if (timed) {
        QObject::connect(ui.window(), &QQuickWindow::beforeRendering, &app, [step] { step("render"); },
                         static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
        QObject::connect(ui.window(), &QQuickWindow::afterRendering, &app, [step] { step("rendered"); },
                         static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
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
