#include "app/voice/system_speaker.h"

#include "app/voice/speech_worker.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <utility>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QApplication>

#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

QSet<QString> voiceLanguagesOf(const QStringList &engineLanguages)
{
    QSet<QString> result;
    for (const QString &entry : engineLanguages) {
        const QString code = entry.toLower();
        if (code.startsWith(u"kk"))
            result.insert(u"kk"_s);
        else if (code.startsWith(u"ru"))
            result.insert(u"ru"_s);
    }
    return result;
}

namespace {

// One engine's thread. Besides Qt's own wait for the end of run(), it can wait for the thread to be
// really gone: after run() the system still runs the thread's own clean-up (thread-local data, on
// Windows every library's thread detach, under the loader lock), and a process that ends while a
// thread is in there can hang in its own exit.
class EngineThread : public QThread
{
public:
    explicit EngineThread(SpeechWorker *worker)
        : m_worker(worker)
    {
        setObjectName(u"speech"_s);
        m_worker->moveToThread(this);
    }

    ~EngineThread() override
    {
#ifdef Q_OS_WIN
        if (m_handle)
            CloseHandle(m_handle);
#endif
    }

    SpeechWorker *worker() const { return m_worker; }

    // Waits until run() has ended and the thread is gone, at most until the deadline.
    bool waitGone(QDeadlineTimer deadline)
    {
        if (!wait(deadline))
            return false;
        // run() set the handle (or id) before anything else; wait() has ordered it before this read.
#ifdef Q_OS_WIN
        if (!m_handle)
            return true;
        const qint64 left = deadline.remainingTime();
        return WaitForSingleObject(m_handle, left < 0 ? INFINITE : DWORD(left)) == WAIT_OBJECT_0;
#elif defined(Q_OS_LINUX)
        if (m_tid == 0)
            return true;
        const QByteArray task = "/proc/self/task/" + QByteArray::number(qint64(m_tid));
        while (::access(task.constData(), F_OK) == 0) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(1);
        }
        return true;
#else
        return true;
#endif
    }

protected:
    void run() override
    {
#ifdef Q_OS_WIN
        DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &m_handle, SYNCHRONIZE, FALSE,
                        0);
#elif defined(Q_OS_LINUX)
        m_tid = ::gettid();
#endif
        exec();
        // The engine goes on the thread it was made on.
        delete m_worker;
    }

private:
    SpeechWorker *m_worker;
#ifdef Q_OS_WIN
    HANDLE m_handle = nullptr;
#elif defined(Q_OS_LINUX)
    pid_t m_tid = 0;
#endif
};

// The engines' threads, by engine name; made on first use, stopped when the application object goes.
QHash<QString, EngineThread *> &engineThreads()
{
    static QHash<QString, EngineThread *> threads;
    return threads;
}

// A thread that did not end when asked (stuck in the engine); see SystemSpeaker::stopEngines.
std::atomic<bool> engineLeft{false};
// An engine's thread was started in this process.
std::atomic<bool> engineStarted{false};

// What the application's end leaves the engines to stop.
constexpr std::chrono::milliseconds stopLimit{2000};

void stopEnginesAtExit()
{
    SystemSpeaker::stopEngines(stopLimit);
}

SpeechWorker *engineWorker(const QString &engine)
{
    QHash<QString, EngineThread *> &threads = engineThreads();
    if (const auto found = threads.constFind(engine); found != threads.constEnd())
        return (*found)->worker();
    static bool routineAdded = false;
    if (!std::exchange(routineAdded, true))
        qAddPostRoutine(stopEnginesAtExit);
    engineStarted = true;
    auto *thread = new EngineThread(new SpeechWorker(engine));
    thread->start();
    threads.insert(engine, thread);
    return thread->worker();
}

} // namespace

bool SystemSpeaker::stopEngines(std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    QHash<QString, EngineThread *> threads = std::exchange(engineThreads(), {});
    for (EngineThread *thread : std::as_const(threads))
        thread->quit();
    bool all = true;
    for (EngineThread *thread : std::as_const(threads)) {
        if (thread->waitGone(deadline)) {
            delete thread;
            continue;
        }
        // A call into the engine that does not come back (its start, say): the thread, its worker
        // and its engine are left as they are, untouched, and the process should end without
        // running its exit clean-up around them (see engineLeftRunning).
        all = false;
        engineLeft = true;
        qDebug().noquote() << "KDS voice: the speech engine did not stop; it is left to the end of the process";
    }
    return all;
}

bool SystemSpeaker::engineLeftRunning()
{
    return engineLeft;
}

bool SystemSpeaker::endAtOnce()
{
#ifdef Q_OS_WIN
    // SAPI brings COM and the audio stack into the process, with threads of their own that are
    // still there at the end; the library detach of the process exit has been seen to wait for
    // ever after it (on a lock one of those threads held when the exit ended it).
    return engineLeft || engineStarted;
#else
    return engineLeft;
#endif
}

struct SystemSpeaker::AnswerAwaiter
{
    SystemSpeaker *speaker;
    quint64 id;

    bool await_ready() const { return speaker->m_answers.contains(id); }
    void await_suspend(std::coroutine_handle<> waiter) { speaker->m_waiters.insert(id, waiter); }
    Answer await_resume() { return speaker->m_answers.take(id); }
};

SystemSpeaker::SystemSpeaker(QObject *parent)
    : SystemSpeaker(Options{}, parent)
{
}

SystemSpeaker::SystemSpeaker(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
}

SystemSpeaker::~SystemSpeaker()
{
    // The phrases still waiting end here, as not spoken, so whoever waits for them goes on (and
    // must not count on this speaker from then on). Anything they ask of it now fails at once, and
    // the engine drops what it has not begun.
    m_closing = true;
    m_wanted->store(false);
    if (m_worker)
        disconnect(m_worker, nullptr, this, nullptr);
    QList<quint64> ids = m_waiters.keys();
    std::sort(ids.begin(), ids.end());
    for (const quint64 id : std::as_const(ids)) {
        const std::coroutine_handle<> waiter = m_waiters.take(id);
        if (!waiter)
            continue;
        m_outstanding.remove(id);
        m_answers.insert(id, Answer{});
        waiter.resume();
    }
}

quint64 SystemSpeaker::_post(int kind, const QString &text, const QString &language, double volume)
{
    static quint64 lastId = 0;
    if (m_closing) {
        // Going away: answered at once, as failed.
        m_answers.insert(++lastId, Answer{});
        return lastId;
    }
    if (!m_worker) {
        m_worker = engineWorker(m_options.engine);
        connect(m_worker, &SpeechWorker::answered, this, &SystemSpeaker::_answered, Qt::QueuedConnection);
    }
    const SpeechRequest request{++lastId, kind, text, language, volume, m_options.replyLimit, m_options.perCharacter,
                                m_wanted};
    m_outstanding.insert(request.id);
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, request] { worker->request(request); },
                              Qt::QueuedConnection);
    return request.id;
}

SystemSpeaker::AnswerAwaiter SystemSpeaker::_answer(quint64 id)
{
    return AnswerAwaiter{this, id};
}

void SystemSpeaker::_answered(quint64 id, bool ok, const QStringList &languages)
{
    // Every speaker of the engine hears every answer.
    if (!m_outstanding.remove(id))
        return;
    m_answers.insert(id, Answer{ok, languages});
    if (const auto waiter = m_waiters.take(id))
        waiter.resume();
}

QCoro::Task<QSet<QString>> SystemSpeaker::languages()
{
    const quint64 id = _post(askLanguages, {}, {}, 0);
    const Answer answer = co_await _answer(id);
    co_return voiceLanguagesOf(answer.languages);
}

QCoro::Task<bool> SystemSpeaker::speak(QString text, QString language, double volume)
{
    if (m_outstanding.size() >= maxWaiting) {
        qDebug().noquote() << "KDS voice: too many phrases waiting, one is dropped";
        co_return false;
    }
    if (text.trimmed().isEmpty())
        co_return true; // nothing to be heard (the engine would not even start)
    if (text.size() > maxText)
        text.truncate(maxText);
    const quint64 id = _post(sayText, text, language, volume);
    const Answer answer = co_await _answer(id);
    co_return answer.ok;
}

void SystemSpeaker::beep()
{
    if (m_options.beep)
        m_options.beep();
    else
        systemBeep();
}

void SystemSpeaker::systemBeep()
{
    const QCoreApplication *app = QCoreApplication::instance();
    if (!qobject_cast<const QGuiApplication *>(app) || QThread::currentThread() != app->thread())
        return;
#ifdef Q_OS_WIN
    // The Windows default sound.
    MessageBeep(MB_OK);
#else
    // Asks the platform plug-in (the X bell; nothing on the offscreen platform), which exists only in
    // a GUI application.
    QApplication::beep();
#endif
}
