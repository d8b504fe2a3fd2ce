#include "devserver/command_line.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

// SIGINT and SIGTERM end the event loop, so the server closes its listeners and its database as it should.
void quitOnSignals(QCoreApplication &app)
{
    // End 0 is read by the loop and end 1 written by the handler. Without a pair the handlers are
    // not installed, and both signals keep their default action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char byte;
        [[maybe_unused]] const ssize_t read = ::read(signalPipe[0], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// A listener holds a descriptor per connection (and per turned-away one for a moment): the soft limit on open files
// is raised to what the system allows, at most 65536.
void raiseFileLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return;
    const rlim_t wanted = limit.rlim_max == RLIM_INFINITY ? rlim_t(65536) : std::min<rlim_t>(limit.rlim_max, 65536);
    if (limit.rlim_cur < wanted) {
        limit.rlim_cur = wanted;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vemba_devserver"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1.0"));

    const devserver::CommandLine commandLine = devserver::CommandLine::parse(QCoreApplication::arguments());
    if (commandLine.help) {
        fprintf(stdout, "%s", commandLine.helpText.toUtf8().constData());
        return 0;
    }
    if (!commandLine.error.isEmpty()) {
        fprintf(stderr, "vemba_devserver: %s\n\n%s", commandLine.error.toUtf8().constData(),
                commandLine.helpText.toUtf8().constData());
        return 2;
    }
    raiseFileLimit();
    devserver::DevServer server(commandLine.config);
    QString error;
    if (!server.start(&error)) {
        fprintf(stderr, "vemba_devserver: %s\n", error.toUtf8().constData());
        return 1;
    }
    for (const QString &line : devserver::startLines(server))
        fprintf(stdout, "%s\n", line.toUtf8().constData());
    fflush(stdout);
    quitOnSignals(app);
    return app.exec();
}
