#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTextToSpeech>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>

// Inside SystemSpeaker: the speech engine's side, living on the speaker's thread.

enum SpeechRequestKind { askLanguages, sayText };

// One request to the engine's thread.
struct SpeechRequest
{
    quint64 id = 0;
    int kind = askLanguages;
    QString text;
    QString language;
    double volume = 1.0;
    // How long the engine may take for the phrase: replyLimit plus perCharacter for each character.
    std::chrono::milliseconds replyLimit{0};
    std::chrono::milliseconds perCharacter{0};
    // False once the speaker that asked has gone: a request not yet begun is then dropped unanswered.
    std::shared_ptr<const std::atomic<bool>> wanted;
};

// Owns the engine (made on the first request) and handles one request at a time, in the order they
// came, whichever speaker sent it; answers each with `answered`. A request whose speaker has gone
// before its turn is dropped; the one being handled when its speaker goes is finished.
class SpeechWorker : public QObject
{
    Q_OBJECT

public:
    explicit SpeechWorker(QString engine);

    void request(const SpeechRequest &request);

signals:
    // ok: the phrase was spoken to its end (for a language question: always true); languages: the
    // engine's language names (ru_RU, kk_KZ, ...).
    void answered(quint64 id, bool ok, const QStringList &languages);

private:
    QTextToSpeech *_engine();
    void _next();
    void _languages();
    void _say();
    void _stateChanged(QTextToSpeech::State state);
    void _failed(const QString &text);
    void _finish(bool ok, const QStringList &languages = {});

    const QString m_engineName;
    QTextToSpeech *m_tts = nullptr;
    bool m_engineTried = false;
    std::deque<SpeechRequest> m_queue;
    SpeechRequest m_current;
    bool m_busy = false;
    // The engine reported an error during the current request.
    bool m_error = false;
    // The engine has started speaking the current phrase.
    bool m_speaking = false;
    // Runs while a phrase is being spoken.
    QTimer m_limit{this};
};
