#pragma once

#include "devserver/dev_server.h"

#include <QString>
#include <QStringList>

namespace devserver {

// The program's command line read into a Config; help, or the reason it cannot run.
struct CommandLine {
    Config config;
    bool help = false;
    QString helpText;
    QString error;

    static CommandLine parse(const QStringList &arguments);
};

// What the program prints once it listens: the base address first, on a line of its own, then the demo
// administrator's phone and password and the further accounts and listeners.
QStringList startLines(DevServer &server);

} // namespace devserver
