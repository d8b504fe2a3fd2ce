#pragma once

#include "app/voice/speaker.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>

class SpeechWorker;

// The device's speech engine (Qt's text-to-speech: speech-dispatcher on Linux, SAPI on Windows) and
// the system alert sound. The engine lives on a thread of its own, made on first use and kept until
// the application object goes (one per engine name for the whole program, shared by every speaker
// of that engine), so a slow or stuck engine never holds up the UI thread: calls only queue their
// request there and wait for its answer. Requests are handled strictly one after another; a phrase
// counts as done when the engine reports the end of that phrase, as failed when it reports an error
// or stays silent past a time limit. Use it on the UI thread only.
//
// At the end: the application object's end stops the engines' threads (stopEngines, two seconds at
// most); a thread stuck inside the engine is left, and the program then ends at once without its
// exit clean-up (endAtOnce), so nothing is torn down under it and the exit cannot hang on it.
class SystemSpeaker : public QObject, public Speaker
{
    Q_OBJECT

public:
    struct Options
    {
        // The engine's name (QTextToSpeech::availableEngines()); empty: the platform's default.
        QString engine = {};
        // Plays the alert sound; empty: systemBeep.
        std::function<void()> beep = {};
        // How long the engine may take for a phrase, plus `perCharacter` for each of its characters.
        std::chrono::milliseconds replyLimit{10'000};
        std::chrono::milliseconds perCharacter{150};
    };

    // Longest text spoken; a longer one is cut.
    static constexpr qsizetype maxText = 1000;
    // Requests waiting at most; beyond that, speak() fails at once.
    static constexpr qsizetype maxWaiting = 32;

    explicit SystemSpeaker(QObject *parent = nullptr);
    explicit SystemSpeaker(Options options, QObject *parent = nullptr);
    // Requests still waiting end at once: speak() with false, languages() with none. The engine
    // finishes a phrase it has begun, unheard, and never begins the others. Their callers go on
    // inside the destructor and must not use the speaker again; if they do, it fails at once.
    ~SystemSpeaker() override;

    QCoro::Task<QSet<QString>> languages() override;
    QCoro::Task<bool> speak(QString text, QString language, double volume) override;
    void beep() override;

    // The platform's alert sound; nothing when the program has no GUI application or when called
    // off the UI thread.
    static void systemBeep();

    // Stops every engine's thread, waiting until each is gone, at most `limit` in all (the engine
    // stops the phrase it speaks); false when a thread stuck inside the engine had to be left. The
    // next request starts an engine afresh. Called by the application object's end; speakers'
    // requests still waiting then are never answered.
    static bool stopEngines(std::chrono::milliseconds limit);
    // An engine's thread was left running by stopEngines: the process should end at once (after
    // flushing its output) rather than run its exit clean-up, which could touch what the thread
    // uses or wait on a lock it holds.
    static bool engineLeftRunning();
    // The program should end at once, once its own objects are gone (after flushing its output),
    // rather than run the process's exit clean-up: an engine's thread was left running, or on
    // Windows an engine ran at all (SAPI leaves COM's and the audio stack's threads behind, and the
    // exit's library detach can wait for ever on a lock one of them held).
    static bool endAtOnce();

private:
    struct Answer
    {
        bool ok = false;
        QStringList languages;
    };
    struct AnswerAwaiter;

    quint64 _post(int kind, const QString &text, const QString &language, double volume);
    AnswerAwaiter _answer(quint64 id);
    void _answered(quint64 id, bool ok, const QStringList &languages);

    Options m_options;
    // The engine's side; gone once the application object has stopped the engines.
    QPointer<SpeechWorker> m_worker;
    // This speaker's requests not yet answered.
    QSet<quint64> m_outstanding;
    QHash<quint64, Answer> m_answers;
    QHash<quint64, std::coroutine_handle<>> m_waiters;
    // In the destructor: requests fail at once.
    bool m_closing = false;
    // Shared with this speaker's requests on the engine's thread; false once the speaker goes.
    std::shared_ptr<std::atomic<bool>> m_wanted = std::make_shared<std::atomic<bool>>(true);
};
