/*
 * Takes Qt's messages and direct lines, masks and stamps them on the calling thread, and queues
 * them for one writer thread that does the file work. Whole-file replacements pass through the
 * same queue, so they keep their order with the log lines. Starting and stopping are serialised by
 * g_startLock, while logging threads and the crash hook find the writer through the atomic g_live.
 * A pending count lets fatal messages and the crash handler wait briefly for the queue to drain.
 */
#include "kit/diag/diag_log.h"

#include "kit/diag/crash_handler.h"
#include "kit/diag/log_redactor.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace {

struct Job
{
    QByteArray bytes;
    QString file; // empty: a log line
};

// Between open() and close() only the writer thread touches m_file. m_lock guards the queue and
// the stop flag.
class Writer
{
public:
    bool open(const DiagLog::Options &options)
    {
        m_options = options;
        // At least one file is needed: rotate() uses files - 1 as the index of the oldest.
        if (m_options.files < 1)
            m_options.files = 1;
        QDir().mkpath(m_options.folder);
        m_file.setFileName(QDir(m_options.folder).filePath(DiagLog::fileName(0)));
        // Appending keeps the lines of earlier runs; unbuffered writes reach the system at once,
        // so they survive a crash of the process.
        const bool opened = m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
        m_stopping = false;
        // Started even if the log file did not open, so that replacement files are still written
        // and the pending count still drains.
        m_thread = std::thread([this] { run(); });
        return opened;
    }

    void close()
    {
        {
            const std::lock_guard guard(m_lock);
            m_stopping = true;
        }
        m_wake.notify_all();
        // The thread leaves only once the queue is empty, so everything pushed before is handled
        // before the file closes.
        if (m_thread.joinable())
            m_thread.join();
        m_file.close();
    }

    void push(Job job)
    {
        {
            const std::lock_guard guard(m_lock);
            m_jobs.push_back(std::move(job));
            // Raised under the lock together with the push, so the writer cannot count a job down
            // before it was counted up.
            ++m_waiting;
        }
        m_wake.notify_one();
    }

    // Polls an atomic instead of taking the lock, because a crashed thread might be holding it.
    // False means that work was still pending when the time ran out.
    bool waitWritten(int ms)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (m_waiting.load() > 0) {
            if (std::chrono::steady_clock::now() >= until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    const DiagLog::Options &options() const { return m_options; }

private:
    void run()
    {
        std::unique_lock lock(m_lock);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty() && m_stopping)
                return;
            std::deque<Job> jobs;
            // Takes the whole batch and releases the lock, so pushing threads do not wait for the
            // disk.
            jobs.swap(m_jobs);
            lock.unlock();
            for (Job &job : jobs) {
                if (job.file.isEmpty())
                    append(job.bytes);
                else
                    replace(job.file, job.bytes);
                // Lowered after the job is done, so zero means nothing is queued or half written.
                --m_waiting;
            }
            lock.lock();
        }
    }

    void append(const QByteArray &bytes)
    {
        if (!m_file.isOpen())
            return;
        // With a limit of 1000, a 900-byte file and a 150-byte line rotate first. An empty file
        // takes even an oversized line, since rotating would gain nothing.
        if (m_file.size() > 0 && m_file.size() + bytes.size() > m_options.fileBytes)
            rotate();
        m_file.write(bytes);
    }

    void rotate()
    {
        // Closed first because Windows does not rename an open file.
        m_file.close();
        QDir dir(m_options.folder);
        // The oldest goes first, as a rename does not replace an existing file. With three files,
        // kds.2.log is removed, kds.1.log becomes kds.2.log and kds.log becomes kds.1.log.
        dir.remove(DiagLog::fileName(m_options.files - 1));
        for (int i = m_options.files - 2; i >= 0; --i)
            dir.rename(DiagLog::fileName(i), DiagLog::fileName(i + 1));
        m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
    }

    void replace(const QString &name, const QByteArray &bytes)
    {
        // Writes a temporary file and swaps it in on commit, so a reader never sees half the
        // content.
        QSaveFile file(QDir(m_options.folder).filePath(name));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(bytes);
            file.commit();
        }
    }

    DiagLog::Options m_options;
    QFile m_file;
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    std::atomic<int> m_waiting{0};
    bool m_stopping = false;
};

std::mutex g_startLock;
Writer *g_writer = nullptr;
std::atomic<Writer *> g_live{nullptr};
std::atomic<bool> g_echo{true};
QtMessageHandler g_previous = nullptr;

QByteArray stamp()
{
    const QDateTime now = QDateTime::currentDateTime();
    const int offset = now.offsetFromUtc();
    // The sign is handled separately, so -12600 seconds become 210 minutes and print as -03:30.
    const int minutes = (offset < 0 ? -offset : offset) / 60;
    return now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1()
           + QStringLiteral(" %1%2:%3")
                 .arg(QChar(offset < 0 ? u'-' : u'+'))
                 .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                 .arg(minutes % 60, 2, 10, QLatin1Char('0'))
                 .toLatin1();
}

void writeLine(QtMsgType level, const QString &text, const char *category)
{
    // Masked before either output, so the file and standard error get the same redacted text.
    const QString masked = LogRedactor::redact(text);
    const QByteArray utf8 = masked.toUtf8();
    // To the file's writer first, so it is on its way while standard error is written.
    Writer *writer = g_live.load();
    if (writer) {
        QByteArray line = stamp() + ' ' + DiagLog::levelName(level) + ' ';
        // Qt gives messages without a category of their own the name "default", which would only
        // add noise.
        if (category && *category && std::strcmp(category, "default") != 0)
            line += QByteArray("[") + category + "] ";
        // One entry per line: the lines of a message after its first are indented.
        QByteArray body = utf8;
        body.replace('\r', "");
        body.replace('\n', "\n    ");
        line += body + '\n';
        writer->push({std::move(line), {}});
    }
    if (g_echo.load()) {
        std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stderr);
        std::fputc('\n', stderr);
        std::fflush(stderr);
    }
    // Qt ends the program after a fatal message is handled, so the writer gets up to a second to
    // finish.
    if (writer && level == QtFatalMsg)
        writer->waitWritten(1000);
}

void handler(QtMsgType level, const QMessageLogContext &context, const QString &text)
{
    writeLine(level, text, context.category);
}

void flushForCrash(int ms)
{
    if (Writer *writer = g_live.load())
        writer->waitWritten(ms);
}

} // namespace

bool DiagLog::start(const Options &options)
{
    const std::lock_guard guard(g_startLock);
    if (g_writer)
        return true;
    g_writer = new Writer;
    const bool opened = g_writer->open(options);
    g_echo = options.echo;
    // Set before the message handler is installed, so the first message already finds the writer.
    g_live = g_writer;
    kds::diag::setCrashFlush(flushForCrash);
    g_previous = qInstallMessageHandler(handler);
    return opened;
}

void DiagLog::stop()
{
    const std::lock_guard guard(g_startLock);
    if (!g_writer)
        return;
    // New messages and the crash hook are cut off before the queue is drained and the writer
    // deleted.
    qInstallMessageHandler(g_previous);
    g_previous = nullptr;
    kds::diag::setCrashFlush(nullptr);
    g_live = nullptr;
    g_writer->close();
    delete g_writer;
    g_writer = nullptr;
    // Lines sent after stopping still reach standard error.
    g_echo = true;
}

bool DiagLog::running()
{
    return g_live.load() != nullptr;
}

void DiagLog::line(QtMsgType level, const QString &text)
{
    writeLine(level, text, nullptr);
}

bool DiagLog::waitWritten(int ms)
{
    Writer *writer = g_live.load();
    return !writer || writer->waitWritten(ms);
}

// Without a running log the content is dropped. The name is relative to the log folder and must
// not be empty, which would mark the bytes as a log line.
void DiagLog::putFile(const QString &name, const QByteArray &bytes)
{
    if (Writer *writer = g_live.load())
        writer->push({bytes, name});
}

QString DiagLog::defaultFolder()
{
#ifdef Q_OS_WIN
    QString base = qEnvironmentVariable("LOCALAPPDATA");
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir::cleanPath(QDir::fromNativeSeparators(base) + QStringLiteral("/Vemba/logs"));
#else
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative path is ignored, as the XDG rules ask.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(base + QStringLiteral("/Vemba/logs"));
#endif
}

QString DiagLog::fileName(int index)
{
    return index == 0 ? QStringLiteral("kds.log") : QStringLiteral("kds.%1.log").arg(index);
}

QStringList DiagLog::files(const QString &folder)
{
    QStringList found;
    const QDir dir(folder);
    // Newest first, ending at the first missing number.
    for (int i = 0; i < 100; ++i) {
        const QString name = fileName(i);
        if (!dir.exists(name))
            break;
        found.append(dir.filePath(name));
    }
    return found;
}

const char *DiagLog::levelName(QtMsgType level)
{
    switch (level) {
    case QtDebugMsg: return "DEBUG";
    case QtInfoMsg: return "INFO";
    case QtWarningMsg: return "WARNING";
    case QtCriticalMsg: return "ERROR";
    case QtFatalMsg: return "FATAL";
    }
    return "INFO";
}
