#include "app/voice/system_speaker.h"

#include "app/voice/speech_worker.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QThread>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QApplication>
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

// The engines' threads, by engine name; made on first use, stopped when the application object goes.
struct EngineThread
{
    QThread *thread = nullptr;
    SpeechWorker *worker = nullptr;
};

QHash<QString, EngineThread> &engineThreads()
{
    static QHash<QString, EngineThread> threads;
    return threads;
}

void stopEngineThreads()
{
    QHash<QString, EngineThread> &threads = engineThreads();
    for (const EngineThread &e : std::as_const(threads))
        e.thread->quit();
    for (const EngineThread &e : std::as_const(threads)) {
        if (e.thread->wait(3000)) {
            delete e.thread;
            continue;
        }
        // A slow or stuck engine call (speech-dispatcher reading its voices, say): leave the thread
        // to the end of the process rather than hang here, and keep its engine, so nothing of the
        // engine is torn down while the process ends around it.
        QObject::disconnect(e.thread, &QThread::finished, e.worker, &QObject::deleteLater);
        qDebug().noquote() << "KDS voice: the speech engine did not stop";
    }
    threads.clear();
}

SpeechWorker *engineWorker(const QString &engine)
{
    QHash<QString, EngineThread> &threads = engineThreads();
    if (const auto found = threads.constFind(engine); found != threads.constEnd())
        return found->worker;
    if (threads.isEmpty())
        qAddPostRoutine(stopEngineThreads);
    EngineThread e{new QThread, new SpeechWorker(engine)};
    e.thread->setObjectName(u"speech"_s);
    e.worker->moveToThread(e.thread);
    QObject::connect(e.thread, &QThread::finished, e.worker, &QObject::deleteLater);
    e.thread->start();
    threads.insert(engine, e);
    return e.worker;
}

} // namespace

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

SystemSpeaker::~SystemSpeaker() = default;

quint64 SystemSpeaker::_post(int kind, const QString &text, const QString &language, double volume)
{
    if (!m_worker) {
        m_worker = engineWorker(m_options.engine);
        connect(m_worker, &SpeechWorker::answered, this, &SystemSpeaker::_answered, Qt::QueuedConnection);
    }
    static quint64 lastId = 0;
    const SpeechRequest request{++lastId, kind, text, language, volume, m_options.replyLimit, m_options.perCharacter};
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
