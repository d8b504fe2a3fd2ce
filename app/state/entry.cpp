/*
 * Runs the kitchen screen as a console program that writes a line to standard output when the
 * summary of the controller's state changes. kdsMain builds the objects from the stored
 * preferences upwards; later ones hold references to earlier ones, so the order of declaration is
 * also the order of lifetime. The controller comes last, its changed signal drives summary, and
 * the event loop carries the work on after the start.
 */
#include "state/entry.h"

#include "connect/network_directory.h"
#include "connect/network_join.h"
#include "i18n/kelmar_language.h"
#include "state/kds_controller.h"
#include "state/prefs_store.h"
#include "state/stored_keys.h"
#include "theme/theme_choice.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDebug>
#include <QTextStream>

namespace {

// One line about what the screen would show, written whenever it changes.
QString summary(const KdsController &c)
{
    // The cases are tried in order: a screen with a client but no device record counts as offline,
    // and one with neither stays unbound.
    QString role = QStringLiteral("unbound");
    if (c.starting())
        role = QStringLiteral("starting");
    else if (c.api() && !c.device())
        role = QStringLiteral("offline screen");
    else if (const auto &d = c.device())
        role = d->kind + QLatin1Char(' ') + d->name;
    QString line = QStringLiteral("screen: %1 · online %2 · live %3")
                       .arg(role, c.online() ? u"yes" : u"no", c.live() ? u"yes" : u"no");
    if (const auto &d = c.device()) {
        if (d->kind == u"KDS_STATION")
            line += QStringLiteral(" · tasks %1, recently ready %2, cooks %3")
                        .arg(c.queue().active.size())
                        .arg(c.queue().recentlyReady.size())
                        .arg(c.staff().size());
        else if (d->kind == u"ASSEMBLY")
            line += QStringLiteral(" · orders %1").arg(c.assembly().size());
        else
            line += QStringLiteral(" · preparing %1, ready %2").arg(c.board().preparing.size()).arg(c.board().ready.size());
    }
    if (!c.pending().isEmpty())
        line += QStringLiteral(" · waiting to send %1").arg(c.pending().size());
    if (c.message())
        line += QStringLiteral(" · ") + *c.message();
    return line;
}

} // namespace

int kdsMain(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vemba"));
    QCoreApplication::setApplicationName(QStringLiteral("kds"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1.0"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Kitchen display"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption serverOption(QStringLiteral("server"),
                                          QStringLiteral("Server address used while none is stored."),
                                          QStringLiteral("url"), QStringLiteral("http://localhost:3000/api/v1"));
    parser.addOption(serverOption);
    // Ends the program here for --help, --version or an unknown option, before anything stored is
    // read.
    parser.process(app);

    PrefsStore prefs;
    // Both functions capture prefs by reference and are handed to the objects below, so prefs has
    // to be declared before them and outlive them.
    const auto read = [&prefs](const QString &key) { return prefs.read(key); };
    const auto write = [&prefs](const QString &key, const std::optional<QString> &value) { prefs.write(key, value); };

    std::optional<NetworkLink> link = NetworkJoin::restore(read);
    // A stored address takes the place of the built-in one.
    NetworkDirectory directory(prefs.read(storedKey::directoryUrl).value_or(NetworkDirectory::defaultBaseUrl()),
                               prefs.read(storedKey::probeUrl).value_or(NetworkDirectory::defaultProbeUrl()));
    NetworkJoin join(directory, write, std::move(link));
    const std::unique_ptr<KelmarLanguage> language = KelmarLanguage::restore(read, write);
    const std::unique_ptr<KelmarThemeChoice> themeChoice = KelmarThemeChoice::restore(read, write);

    KdsControllerOptions options;
    options.defaultServer = parser.value(serverOption);
    KdsController controller(*language, join, prefs, *themeChoice, std::move(options));

    QTextStream out(stdout);
    QString last;
    QObject::connect(&controller, &KdsController::changed, &app, [&] {
        const QString line = summary(controller);
        // The signal can come without a visible difference; the comparison keeps equal lines from
        // being repeated.
        if (line != last) {
            last = line;
            out << line << Qt::endl;
        }
    });
    // Started after the connection above, so that the first changes are written too; what start
    // awaits is resumed by app.exec().
    detach(controller.start(), "start");
    return app.exec();
}
