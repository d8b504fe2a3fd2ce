/*
 * Turns the command line into the server's configuration and, once the server runs, describes it
 * in the lines shown at start. parse() declares the options, reads them, and checks them one after
 * another, stopping at the first problem with a text in result.error. It prints nothing and does
 * not exit; the caller acts on error, help and helpText. startLines() reads the running server
 * instead, because a port picked at start, a generated password or a restored network is known
 * only then.
 */
#include "devserver/command_line.h"

#include "devserver/totp.h"

#include <QCommandLineParser>
#include <QFile>
#include <QHostAddress>
#include <QProcessEnvironment>

namespace devserver {

namespace {

// Groups a stored number for reading: "+77010000001" has 12 characters and becomes "+7 701 000 00
// 01". Other lengths and country codes are given back unchanged.
QString shownPhone(const QString &phone)
{
    if (phone.size() == 12 && phone.startsWith(QLatin1String("+7")))
        return QStringLiteral("+7 %1 %2 %3 %4").arg(phone.mid(2, 3), phone.mid(5, 3), phone.mid(8, 2), phone.mid(10, 2));
    return phone;
}

} // namespace

// The first argument has to be the program's name, since QCommandLineParser skips it. When error
// is set, config is filled only up to the option that failed and must not be used.
CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine result;
    Config &config = result.config;
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "The local network server of the kitchen display: a demo restaurant network with its kitchen, devices,\n"
        "sign-in, live channel, directory service and fault switches for tests."));
    // An ordinary option, not the parser's built-in one, so that asking for help is reported in
    // result.help and leaves the exit to the caller.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
    // Config's initial value is passed as the option's default, so parser.value() gives it back
    // when the option is absent. The help text repeats the default by hand, so a change in Config
    // has to be made here too.
    const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("Address to listen on (default 127.0.0.1; "
                                                                         "anything beyond loopback only when given)."),
                                  QStringLiteral("address"), config.host);
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port (default 3000; 0 picks a free one and prints it)."),
                                  QStringLiteral("port"), QString::number(config.port));
    const QCommandLineOption basePath(QStringLiteral("base-path"), QStringLiteral("API base path (default /api/v1)."),
                                      QStringLiteral("path"), config.basePath);
    const QCommandLineOption adminPhone(QStringLiteral("admin-phone"), QStringLiteral("The demo administrator's phone."),
                                        QStringLiteral("phone"), config.adminPhone);
    // Has no default value, because a password left out and an empty one given on purpose are
    // treated differently below.
    const QCommandLineOption adminPassword(QStringLiteral("admin-password"),
                                           QStringLiteral("The demo administrator's password (default: the environment "
                                                          "variable VEMBA_ADMIN_PASSWORD, else random, printed at start)."),
                                           QStringLiteral("password"));
    const QCommandLineOption adminTotp(QStringLiteral("admin-totp"),
                                       QStringLiteral("The administrator needs a second factor (the authenticator is set "
                                                      "up at the first sign-in)."));
    const QCommandLineOption adminTotpSecret(QStringLiteral("admin-totp-secret"),
                                             QStringLiteral("The administrator's authenticator secret in Base32 (already set up)."),
                                             QStringLiteral("base32"));
    const QCommandLineOption testAccounts(QStringLiteral("test-accounts"),
                                          QStringLiteral("Add accounts for the other sign-in paths (second factor, set-up, "
                                                         "temporary password, no right to bind, locked, two networks)."));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed of the scenario (default 1)."),
                                  QStringLiteral("n"), QString::number(config.seed));
    const QCommandLineOption rate(QStringLiteral("orders-per-minute"),
                                  QStringLiteral("New orders per minute (default 2; 0 for none)."), QStringLiteral("n"),
                                  QString::number(config.ordersPerMinute));
    const QCommandLineOption quiet(QStringLiteral("quiet"), QStringLiteral("No orders at all (same as --orders-per-minute 0)."));
    const QCommandLineOption tlsCert(QStringLiteral("tls-cert"), QStringLiteral("PEM certificate: serve HTTPS and WSS."),
                                     QStringLiteral("file"));
    const QCommandLineOption tlsKey(QStringLiteral("tls-key"), QStringLiteral("PEM private key of the certificate."),
                                    QStringLiteral("file"));
    // Declared without a default: whether it was given decides if an edge server is started, and
    // Config keeps its own port otherwise.
    const QCommandLineOption edgePort(QStringLiteral("edge-port"),
                                      QStringLiteral("Also serve the branch edge server on this port (0: a free one); needs "
                                                     "--edge-tls-cert and --edge-tls-key."),
                                      QStringLiteral("port"));
    const QCommandLineOption edgeCert(QStringLiteral("edge-tls-cert"), QStringLiteral("PEM certificate of the edge server."),
                                      QStringLiteral("file"));
    const QCommandLineOption edgeKey(QStringLiteral("edge-tls-key"), QStringLiteral("PEM key of the edge server."),
                                     QStringLiteral("file"));
    const QCommandLineOption edgeUrl(QStringLiteral("edge-url"),
                                     QStringLiteral("Announce an edge server run elsewhere (with --edge-fingerprint)."),
                                     QStringLiteral("url"));
    const QCommandLineOption edgeFingerprint(QStringLiteral("edge-fingerprint"),
                                             QStringLiteral("SHA-256 of that edge server's certificate (64 hex digits)."),
                                             QStringLiteral("hex"));
    const QCommandLineOption networkCode(QStringLiteral("network-code"),
                                         QStringLiteral("The demo network's code (default K7M4PX)."), QStringLiteral("code"),
                                         config.networkCode);
    const QCommandLineOption minVersion(QStringLiteral("min-kds-version"),
                                        QStringLiteral("Oldest program version \"/version\" accepts."), QStringLiteral("version"));
    const QCommandLineOption environment(QStringLiteral("environment"),
                                         QStringLiteral("Word of \"/.well-known/kelmar-environment\" (default development; "
                                                        "empty answers 404)."),
                                         QStringLiteral("word"), config.environment);
    const QCommandLineOption brandColor(QStringLiteral("brand-color"),
                                        QStringLiteral("Brand colour of \"/network-theme\" and of the logo the server draws (default "
                                                       "#C2410C)."),
                                        QStringLiteral("#rrggbb"), config.brandColor);
    const QCommandLineOption logoUrl(QStringLiteral("logo-url"), QStringLiteral("Logo address of the network theme (default: the logo the server draws, "
                                                   "at <base>/network-logo.png)."),
                                     QStringLiteral("url"));
    const QCommandLineOption noDirectory(QStringLiteral("no-directory"), QStringLiteral("Do not play the directory service."));
    const QCommandLineOption noProbe(QStringLiteral("no-probe"), QStringLiteral("Do not answer the connectivity probe."));
    const QCommandLineOption noControl(QStringLiteral("no-control"), QStringLiteral("Turn the /_control endpoint off."));
    const QCommandLineOption log(QStringLiteral("log"), QStringLiteral("Print a line per request: method, path, status, time."));
    // The folder in the help text is for information only. When the option is absent
    // config.dataDir is left as Config has it.
    const QCommandLineOption dataDir(QStringLiteral("data-dir"),
                                     QStringLiteral("Folder of the database that keeps the network across runs (default: "
                                                    "%1).").arg(Store::defaultFolder()),
                                     QStringLiteral("folder"));
    const QCommandLineOption inMemory(QStringLiteral("in-memory"),
                                      QStringLiteral("Keep the network in memory only: nothing is kept after the run."));
    const QCommandLineOption resetData(QStringLiteral("reset-data"),
                                       QStringLiteral("Throw the saved network away and begin with the demo afresh."));
    const QCommandLineOption releaseVersion(QStringLiteral("release-version"),
                                            QStringLiteral("Version of the release in /manifest.json (default 0.1.0: the "
                                                           "program itself)."),
                                            QStringLiteral("version"));
    const QCommandLineOption releaseBuild(QStringLiteral("release-build"),
                                          QStringLiteral("Build of that release (default 17)."), QStringLiteral("n"));
    const QCommandLineOption releaseNewer(QStringLiteral("release-newer"),
                                          QStringLiteral("Offer a newer release: 0.1.1 build 18."));
    const QCommandLineOption releaseSize(QStringLiteral("release-size"),
                                         QStringLiteral("Bytes of the installer (default 262144)."), QStringLiteral("bytes"));
    const QCommandLineOption releaseLarge(QStringLiteral("release-large"),
                                          QStringLiteral("A 200 MB installer (made while it is sent)."));
    const QCommandLineOption releaseWrongDigest(QStringLiteral("release-wrong-digest"),
                                                QStringLiteral("The manifest's sha256 does not match the installer."));
    const QCommandLineOption releaseRate(QStringLiteral("release-rate"),
                                         QStringLiteral("Send the installer at most this many bytes a second."),
                                         QStringLiteral("bytes"));
    const QCommandLineOption releaseFile(QStringLiteral("release-file"),
                                         QStringLiteral("Serve this file as the release's installer (a real one made by "
                                                        "scripts/build-windows.sh; give its --release-version and "
                                                        "--release-build)."),
                                         QStringLiteral("file"));
    const QCommandLineOption releaseFail(QStringLiteral("release-fail"),
                                         QStringLiteral("The installer download fails: status (503) or cut (the "
                                                        "connection drops halfway)."),
                                         QStringLiteral("how"));
    // A new option has to be added to this list as well; the parser reports one it was not given
    // as undefined, and its value reads as empty.
    parser.addOptions({help, host, port, basePath, adminPhone, adminPassword, adminTotp, adminTotpSecret, testAccounts,
                       seed, rate, quiet, tlsCert, tlsKey, edgePort, edgeCert, edgeKey, edgeUrl, edgeFingerprint,
                       networkCode, minVersion, environment, brandColor, logoUrl, noDirectory, noProbe, noControl, log,
                       dataDir, inMemory, resetData, releaseVersion, releaseBuild, releaseNewer, releaseSize,
                       releaseLarge, releaseWrongDigest, releaseRate, releaseFile, releaseFail});
    // Made before parsing so that the text is there on every way out, errors included.
    result.helpText = parser.helpText();

    if (!parser.parse(arguments)) {
        result.error = parser.errorText();
        return result;
    }
    // Besides stray words this catches a value given to a switch: in "--quiet true" the word
    // "true" is a positional argument.
    if (!parser.positionalArguments().isEmpty()) {
        result.error = QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().first());
        return result;
    }
    // Comes before the values are checked, so "--help --port 99999" still shows the help. An
    // unknown option or a stray word has already been reported as an error by then.
    if (parser.isSet(help)) {
        result.help = true;
        return result;
    }
    // Reads a whole number within inclusive limits. On failure it sets result.error and leaves
    // *out alone, so the caller only has to return result. It works in 64 bits so that the seed's
    // and the installer's limits fit.
    auto number = [&](const QCommandLineOption &option, qint64 min, qint64 max, qint64 *out) {
        bool ok = false;
        const qint64 value = parser.value(option).toLongLong(&ok);
        if (!ok || value < min || value > max) {
            // "--port 70000" gives "--port wants a whole number from 0 to 65535". The last of an
            // option's names is used, which is the long one where a short one is listed first.
            result.error = QStringLiteral("--%1 wants a whole number from %2 to %3").arg(option.names().constLast()).arg(min).arg(max);
            return false;
        }
        *out = value;
        return true;
    };
    // Shared by the number checks below, so it has to be copied into the configuration before the
    // next check overwrites it.
    qint64 value = 0;
    config.host = parser.value(host).trimmed();
    // QHostAddress reads addresses and does not resolve names, so "localhost" needs its own
    // exception; other host names are refused.
    if (config.host != QLatin1String("localhost") && QHostAddress(config.host).isNull()) {
        result.error = QStringLiteral("--host wants an IP address or localhost");
        return result;
    }
    // The limits match quint16, so the conversion below loses nothing. 0 is allowed and asks for a
    // free port.
    if (!number(port, 0, 65535, &value))
        return result;
    config.port = quint16(value);
    config.basePath = parser.value(basePath);
    // "/api/v1" passes. An empty path, "api/v1" and "/api/v1/" do not, and neither does "/" alone,
    // because it ends with a slash. Route paths begin with their own slash, so one at the end here
    // would be doubled.
    if (!config.basePath.startsWith(QLatin1Char('/')) || config.basePath.endsWith(QLatin1Char('/'))) {
        result.error = QStringLiteral("--base-path wants a path such as /api/v1");
        return result;
    }
    config.adminPhone = parser.value(adminPhone);
    // The option wins over the environment variable. If neither gives a password the field stays
    // empty, which startLines() takes as the sign that the server made one up.
    config.adminPassword = parser.isSet(adminPassword)
                               ? parser.value(adminPassword)
                               : QProcessEnvironment::systemEnvironment().value(QStringLiteral("VEMBA_ADMIN_PASSWORD"));
    // An empty password given on purpose would look the same as none and lead to a random one, so
    // it is refused. An empty environment variable counts as not set.
    if (parser.isSet(adminPassword) && config.adminPassword.isEmpty()) {
        result.error = QStringLiteral("--admin-password may not be empty");
        return result;
    }
    config.adminTotp = parser.isSet(adminTotp);
    if (parser.isSet(adminTotpSecret)) {
        const auto secret = Totp::fromBase32(parser.value(adminTotpSecret));
        // The length is that of the decoded bytes: Base32 carries 5 bits a character, so 10 bytes
        // are 80 bits, or 16 characters.
        if (!secret || secret->size() < 10) {
            result.error = QStringLiteral("--admin-totp-secret wants Base32 of at least 10 bytes");
            return result;
        }
        config.adminTotpSecret = *secret;
    }
    config.testAccounts = parser.isSet(testAccounts);
    // The upper limit is 4294967295, the largest quint32, so different seeds are not folded into
    // one by the conversion.
    if (!number(seed, 0, 0xffffffffLL, &value))
        return result;
    config.seed = quint32(value);
    bool ok = false;
    // Not read through number(), because fractions are allowed: 0.5 means one order every two
    // minutes.
    config.ordersPerMinute = parser.value(rate).toDouble(&ok);
    if (!ok || config.ordersPerMinute < 0 || config.ordersPerMinute > 600) {
        result.error = QStringLiteral("--orders-per-minute wants a number from 0 to 600");
        return result;
    }
    // Applied after the rate, so --quiet wins when both are given. A rate that cannot be read is
    // still an error.
    if (parser.isSet(quiet))
        config.ordersPerMinute = 0;
    config.tlsCertFile = parser.value(tlsCert);
    config.tlsKeyFile = parser.value(tlsKey);
    // The two tests differ exactly when one file is given without the other. Both empty means
    // plain HTTP, both given means HTTPS.
    if (config.tlsCertFile.isEmpty() != config.tlsKeyFile.isEmpty()) {
        result.error = QStringLiteral("--tls-cert and --tls-key go together");
        return result;
    }
    // One edge option is enough to ask for the edge server, and then both files are required:
    // --edge-port alone is refused, while a certificate and key without a port keep Config's port.
    if (parser.isSet(edgePort) || parser.isSet(edgeCert) || parser.isSet(edgeKey)) {
        if (parser.value(edgeCert).isEmpty() || parser.value(edgeKey).isEmpty()) {
            result.error = QStringLiteral("the edge server needs --edge-tls-cert and --edge-tls-key");
            return result;
        }
        config.edge = true;
        config.edgeCertFile = parser.value(edgeCert);
        config.edgeKeyFile = parser.value(edgeKey);
        if (parser.isSet(edgePort)) {
            if (!number(edgePort, 0, 65535, &value))
                return result;
            config.edgePort = quint16(value);
        }
    }
    config.edgeUrl = parser.value(edgeUrl);
    // Lower-cased so that the digits have one spelling whichever way they were typed.
    config.edgeFingerprint = parser.value(edgeFingerprint).toLower();
    // A SHA-256 digest is 32 bytes, written as two hexadecimal digits each, hence 64. The length
    // matters only when an edge address is announced.
    if (!config.edgeUrl.isEmpty() && config.edgeFingerprint.size() != 64) {
        result.error = QStringLiteral("--edge-url needs --edge-fingerprint (64 hex digits)");
        return result;
    }
    // Codes are kept in upper case, so "k7m4px" on the command line becomes "K7M4PX".
    config.networkCode = parser.value(networkCode).toUpper();
    config.minKdsVersion = parser.value(minVersion);
    config.environment = parser.value(environment);
    config.brandColor = parser.value(brandColor);
    config.logoUrl = parser.value(logoUrl);
    // These three services are on unless switched off, so the options are negated into the
    // configuration.
    config.directory = !parser.isSet(noDirectory);
    config.probe = !parser.isSet(noProbe);
    config.control = !parser.isSet(noControl);
    config.log = parser.isSet(log);
    config.inMemory = parser.isSet(inMemory);
    config.resetData = parser.isSet(resetData);
    if (parser.isSet(dataDir)) {
        // A folder would have no use in a run that stores nothing, so the contradiction is
        // reported instead of one option quietly winning.
        if (config.inMemory) {
            result.error = QStringLiteral("--data-dir and --in-memory exclude each other");
            return result;
        }
        config.dataDir = parser.value(dataDir);
        if (config.dataDir.trimmed().isEmpty()) {
            result.error = QStringLiteral("--data-dir wants a folder");
            return result;
        }
    }
    ReleaseSettings &release = config.release;
    // Has to run before the version and build are read, so that explicit values replace the ones
    // it sets. With "--release-newer --release-build 20" the build is 20 and the version is the
    // newer one.
    if (parser.isSet(releaseNewer))
        release.makeNewer();
    if (parser.isSet(releaseVersion))
        release.version = parser.value(releaseVersion);
    if (parser.isSet(releaseBuild)) {
        // Negative builds are accepted, and both limits fit in an int, so the conversion below is
        // exact.
        if (!number(releaseBuild, -1000000, 1000000000, &value))
            return result;
        release.build = int(value);
    }
    // Set before --release-size is read, so an exact size wins when both are given.
    if (parser.isSet(releaseLarge))
        release.size = ReleaseSettings::largeSize;
    if (parser.isSet(releaseSize)) {
        if (!number(releaseSize, 1, ReleaseSettings::maxSize, &value))
            return result;
        release.size = value;
    }
    if (parser.isSet(releaseFile)) {
        // The size is taken from the file's bytes further down, so a second size from another
        // option would contradict it.
        if (parser.isSet(releaseSize) || parser.isSet(releaseLarge)) {
            result.error = QStringLiteral("--release-file gives the installer's size: no --release-size or --release-large");
            return result;
        }
        QFile file(parser.value(releaseFile));
        // The size is checked before reading because the file is held in memory as a whole; one
        // above maxFileSize is turned away without being loaded.
        if (!file.open(QIODevice::ReadOnly) || file.size() < 1 || file.size() > ReleaseSettings::maxFileSize) {
            result.error = QStringLiteral("--release-file: %1 cannot be read, is empty or larger than %2 bytes")
                               .arg(file.fileName())
                               .arg(ReleaseSettings::maxFileSize);
            return result;
        }
        const QByteArray bytes = file.readAll();
        // readAll() gives back what it got when reading breaks off, without a separate error, so a
        // short result is recognised by comparing lengths.
        if (bytes.size() != file.size()) {
            result.error = QStringLiteral("--release-file: %1 could not be read whole").arg(file.fileName());
            return result;
        }
        // Held through a shared pointer to constant bytes, so copies of the settings refer to one
        // installer in memory.
        release.file = std::make_shared<const QByteArray>(bytes);
        release.size = bytes.size();
    }
    release.wrongDigest = parser.isSet(releaseWrongDigest);
    if (parser.isSet(releaseRate)) {
        // The upper limit is 2 to the power of 40, that is 1099511627776 bytes a second. Without
        // the option the rate stays as ReleaseSettings has it.
        if (!number(releaseRate, 1, 1LL << 40, &value))
            return result;
        release.bytesPerSecond = value;
    }
    release.failure = parser.value(releaseFail);
    // Asked last, when version, build, size, file and failure are in place, because it judges the
    // release settings together. Its text becomes the error as it stands.
    if (const auto problem = release.problem()) {
        result.error = *problem;
        return result;
    }
    return result;
}

// Needs a server whose demo network is already set up, since ids, accounts and the company are
// looked up in it. It returns the lines and leaves the printing to the caller.
QStringList startLines(DevServer &server)
{
    QStringList lines;
    lines.append(QStringLiteral("vemba_devserver serving %1").arg(server.base()));
    const DemoIds &demo = server.demo();
    // The password is shown only when this server made it up; one the operator gave is not echoed into logs.
    if (server.config().adminPassword.isEmpty())
        lines.append(QStringLiteral("administrator: phone %1, password %2").arg(shownPhone(demo.adminPhone), demo.adminPassword));
    else
        lines.append(QStringLiteral("administrator: phone %1, the password given at start (not shown)").arg(shownPhone(demo.adminPhone)));
    // The account is looked up in the network, not taken from the options, so a restored network
    // shows its own second factor. It may be gone from there, in which case the line is left out.
    const Account *admin = server.network().accounts().account(demo.adminId);
    if (admin && admin->totpRequired)
        lines.append(admin->totpSecret.isEmpty()
                         ? QStringLiteral("administrator: second factor on, the authenticator is set up at the first sign-in")
                         : QStringLiteral("administrator: second factor on, secret %1").arg(Totp::base32(admin->totpSecret)));
    // Fixes the order of the lines whatever order the demo keeps its accounts in. A new kind of
    // test account has to be named here to be shown; those the demo lacks are skipped.
    const QStringList order{QStringLiteral("totp"), QStringLiteral("enrol"), QStringLiteral("temporary"),
                            QStringLiteral("noBind"), QStringLiteral("locked"), QStringLiteral("twoNetworks"),
                            QStringLiteral("totpTemporary")};
    for (const QString &key : order) {
        if (!demo.accounts.contains(key))
            continue;
        const DemoAccount &account = demo.accounts.value(key);
        QString line = QStringLiteral("test account %1: phone %2, same password").arg(key, shownPhone(account.phone));
        // The backup codes are shown together with the secret, so an account without an
        // authenticator gets the short line.
        if (!account.totpSecret.isEmpty())
            line += QStringLiteral(", secret %1, backup codes %2").arg(Totp::base32(account.totpSecret), account.backupCodes.join(QLatin1Char(' ')));
        lines.append(line);
    }
    // Null when this process runs no edge server. One announced through --edge-url is run
    // elsewhere and is not what this line reports.
    if (HttpFront *edge = server.edge())
        lines.append(QStringLiteral("branch edge server: %1 (certificate SHA-256 %2)")
                         .arg(edge->baseUrlText(), edge->certificateFingerprint()));
    // An empty file name stands for a network kept in memory. With a file, restored() tells
    // whether an earlier run's network was found or a new demo was made.
    if (server.dataFile().isEmpty())
        lines.append(QStringLiteral("data: in memory, nothing is kept after this run"));
    else
        lines.append(QStringLiteral("data: %1 (%2)").arg(server.dataFile(), server.restored()
                                                                               ? QStringLiteral("the network of the last run")
                                                                               : QStringLiteral("a new demo network")));
    const Company *company = server.network().kitchen().company(demo.companyId);
    lines.append(QStringLiteral("network \"%1\", code %2; directory %3").arg(company->name, company->code,
                                server.config().directory ? server.base() : QStringLiteral("off")));
    const QHostAddress host(server.config().host);
    if (server.config().host != QLatin1String("localhost") && !host.isLoopback())
        lines.append(QStringLiteral("warning: listening beyond loopback on %1").arg(server.config().host));
    return lines;
}

} // namespace devserver
