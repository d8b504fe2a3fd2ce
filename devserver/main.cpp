#include "devserver/command_line.h"

#include <QCoreApplication>

#include <cstdio>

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
    devserver::DevServer server(commandLine.config);
    QString error;
    if (!server.start(&error)) {
        fprintf(stderr, "vemba_devserver: %s\n", error.toUtf8().constData());
        return 1;
    }
    for (const QString &line : devserver::startLines(server))
        fprintf(stdout, "%s\n", line.toUtf8().constData());
    fflush(stdout);
    return app.exec();
}
