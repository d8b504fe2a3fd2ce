#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The program's log: every diagnostic line (Qt's messages of every level, through its message
// handler, and the lines written with DiagLog::line) masked by LogRedactor, written to standard
// error as before and, with its local time to the millisecond and its level, to "kds.log" in the
// log folder. A thread of its own writes the file, line by line as they come (each line reaches the
// system at once, so a killed program loses none); at `fileBytes` the file moves to "kds.1.log"
// (the older ones one number up) and `files` files are kept in all.
class DiagLog
{
public:
    struct Options
    {
        QString folder = defaultFolder();
        qint64 fileBytes = 1024 * 1024;
        int files = 4;
        // Also to standard error (the message alone, as Qt writes it).
        bool echo = true;
    };

    // Opens the log and takes Qt's messages. False when the file cannot be opened: the lines still
    // go to standard error.
    static bool start(const Options &options);
    static bool start() { return start(Options()); }
    // Writes what is waiting, closes the file and gives Qt's messages back to its own handler.
    static void stop();
    static bool running();

    // One diagnostic line at this level (QtDebugMsg ... QtFatalMsg; a fatal one does not end the
    // program). Written as is otherwise: no category.
    static void line(QtMsgType level, const QString &text);
    static void info(const QString &text) { line(QtInfoMsg, text); }

    // Waits until every line given so far is in the file, at most `ms`. True when it is.
    static bool waitWritten(int ms);

    // Replaces the small file `name` of the log folder with `bytes` (from the writer thread, so it
    // never holds up the caller; written whole or not at all).
    static void putFile(const QString &name, const QByteArray &bytes);

    // Where the log lives: %LOCALAPPDATA%\Vemba\logs on Windows; elsewhere $XDG_STATE_HOME/Vemba/logs
    // (~/.local/state/Vemba/logs).
    static QString defaultFolder();
    // "kds.log", "kds.1.log", ...
    static QString fileName(int index);
    // The log files in the folder, newest first.
    static QStringList files(const QString &folder);

    // The text of a level in the file: DEBUG, INFO, WARNING, ERROR, FATAL.
    static const char *levelName(QtMsgType level);
};

// Starts the log for a scope and stops it at its end.
class DiagLogSession
{
public:
    explicit DiagLogSession(const DiagLog::Options &options = {}) { DiagLog::start(options); }
    ~DiagLogSession() { DiagLog::stop(); }
    DiagLogSession(const DiagLogSession &) = delete;
    DiagLogSession &operator=(const DiagLogSession &) = delete;
};
