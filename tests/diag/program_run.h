#pragma once

// Runs the real program (build/host/vemba_kds) in a folder of its own: HOME, the XDG folders and
// LOCALAPPDATA under one temporary folder, no display unless the test gives one.

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

struct ProgramRun
{
    QTemporaryDir root;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();

    ProgramRun()
    {
        for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "LOCALAPPDATA"}) {
            const QString folder = root.filePath(QString::fromLatin1(name).toLower());
            QDir().mkpath(folder);
            env.insert(QLatin1String(name), folder);
        }
        // No display: the commands that need none must work so.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        // No speech: a speech server that is not there, so none is started for the run (the
        // machine's own may hang without a sound card; the voice has tests of its own).
        env.insert(QStringLiteral("SPEECHD_ADDRESS"), QStringLiteral("unix_socket:") + root.filePath(QStringLiteral("no-speech")));
    }

    static QString program() { return qEnvironmentVariable("KDS_BINARY_DIR") + QStringLiteral("/host/vemba_kds"); }
    QString logFolder() const { return env.value(QStringLiteral("XDG_STATE_HOME")) + QStringLiteral("/Vemba/logs"); }
    QString settingsFile() const { return env.value(QStringLiteral("XDG_CONFIG_HOME")) + QStringLiteral("/Vemba/kds.conf"); }
    void withScreen() { env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")); }

    // Runs with its output merged while this test's event loop goes on (the local servers the
    // program talks to run in it), at most `ms`, then ends it; whether it ended by itself with
    // exit code 0, and what it printed.
    struct Driven
    {
        bool clean = false;
        QByteArray output;
    };
    Driven drive(const QStringList &arguments, int ms)
    {
        QProcess kds;
        kds.setProcessEnvironment(env);
        kds.setProcessChannelMode(QProcess::MergedChannels);
        kds.start(program(), arguments);
        Driven driven;
        if (!kds.waitForStarted())
            return driven;
        QElapsedTimer clock;
        clock.start();
        while (kds.state() != QProcess::NotRunning && clock.elapsed() < ms)
            QTest::qWait(50);
        driven.output = kds.readAll();
        if (kds.state() != QProcess::NotRunning) {
            kds.kill();
            kds.waitForFinished();
            return driven;
        }
        driven.clean = kds.exitStatus() == QProcess::NormalExit && kds.exitCode() == 0;
        return driven;
    }

    // Runs to its end (at most `ms`); the exit code, or -1 when it crashed or did not end.
    struct Result
    {
        int code = -1;
        bool crashed = false;
        QByteArray out;
        QByteArray err;
    };
    Result run(const QStringList &arguments, int ms = 60000)
    {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(program(), arguments);
        Result result;
        if (!process.waitForStarted() || !process.waitForFinished(ms)) {
            process.kill();
            process.waitForFinished();
            result.err = process.readAllStandardError();
            return result;
        }
        result.crashed = process.exitStatus() == QProcess::CrashExit;
        result.code = result.crashed ? -1 : process.exitCode();
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
        return result;
    }
};
