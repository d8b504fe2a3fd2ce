/*
 * Handles speech requests one at a time on an engine made for the first of them. A request waits
 * in the queue until _next takes it and hands it to _languages or _say; _finish then emits the
 * answer and schedules _next again. A phrase ends by the engine's state, its error or the time
 * limit, and all three paths meet in _finish. An active m_limit marks the stretch in which engine
 * signals may end the phrase.
 */
#include "app/voice/speech_worker.h"

#include <QDebug>
#include <QLocale>

#include <algorithm>

SpeechWorker::SpeechWorker(QString engine)
    : m_engineName(std::move(engine))
{
    m_limit.setSingleShot(true);
    connect(&m_limit, &QTimer::timeout, this, [this] {
        qDebug().noquote() << "KDS voice: the speech engine did not finish in time";
        // A single-shot timer is already inactive when it fires, so a Ready state caused by stop()
        // is ignored and the phrase still counts as failed.
        if (m_tts)
            m_tts->stop();
        _finish(false);
    });
}

void SpeechWorker::request(const SpeechRequest &request)
{
    m_queue.push_back(request);
    if (!m_busy)
        _next();
}

QTextToSpeech *SpeechWorker::_engine()
{
    // A failed start is not tried again: m_tts stays null, so later phrases fail at once and
    // language questions get an empty list.
    if (m_engineTried)
        return m_tts;
    m_engineTried = true;
    auto *tts = m_engineName.isEmpty() ? new QTextToSpeech(this) : new QTextToSpeech(m_engineName, this);
    if (tts->engine().isEmpty()
        || (tts->state() == QTextToSpeech::Error && tts->errorReason() == QTextToSpeech::ErrorReason::Initialization)) {
        qDebug().noquote() << "KDS voice: no speech engine:" << tts->errorString();
        delete tts;
        return nullptr;
    }
    m_tts = tts;
    connect(m_tts, &QTextToSpeech::stateChanged, this, &SpeechWorker::_stateChanged);
    connect(m_tts, &QTextToSpeech::errorOccurred, this,
            [this](QTextToSpeech::ErrorReason, const QString &text) { _failed(text); });
    return m_tts;
}

void SpeechWorker::_next()
{
    // Nobody waits for the requests of a speaker that has gone: they are never begun.
    while (!m_queue.empty() && m_queue.front().wanted && !m_queue.front().wanted->load())
        m_queue.pop_front();
    // A request arriving after _finish may start the front entry before the queued _next runs;
    // that call then finds m_busy set and leaves.
    if (m_busy || m_queue.empty())
        return;
    m_current = std::move(m_queue.front());
    m_queue.pop_front();
    m_busy = true;
    m_error = false;
    m_speaking = false;
    if (m_current.kind == askLanguages)
        _languages();
    else
        _say();
}

void SpeechWorker::_languages()
{
    QStringList names;
    if (QTextToSpeech *tts = _engine()) {
        const QList<QLocale> locales = tts->availableLocales();
        for (const QLocale &locale : locales)
            names.append(locale.name());
    }
    _finish(true, names);
}

void SpeechWorker::_say()
{
    QTextToSpeech *tts = _engine();
    if (!tts)
        return _finish(false);
    const bool kazakh = m_current.language == u"kk";
    const QLocale wanted(kazakh ? QLocale::Kazakh : QLocale::Russian, kazakh ? QLocale::Kazakhstan : QLocale::Russia);
    if (tts->locale() != wanted)
        tts->setLocale(wanted);
    // Only the language is compared, so a voice of another territory will do.
    if (m_error || tts->locale().language() != wanted.language())
        return _finish(false);
    tts->setVolume(std::clamp(m_current.volume, 0.0, 1.0));
    if (m_error)
        return _finish(false);
    // With 10 s and 150 ms per character, 100 characters get 25 s; from 334 characters on, the
    // one-minute cap applies.
    const auto limit = m_current.replyLimit + m_current.perCharacter * m_current.text.size();
    // Started before say(), because signals emitted inside that call count only while the timer is
    // active.
    m_limit.start(std::min<std::chrono::milliseconds>(limit, std::chrono::minutes(1)));
    tts->say(m_current.text);
    if (m_error)
        _finish(false);
}

void SpeechWorker::_stateChanged(QTextToSpeech::State state)
{
    // Only while a phrase is being spoken: setting the language may pass through states too.
    if (!m_busy || m_current.kind != sayText || !m_limit.isActive())
        return;
    // A Ready that comes before Speaking does not end the phrase.
    if (state == QTextToSpeech::Speaking)
        m_speaking = true;
    else if (state == QTextToSpeech::Ready && m_speaking)
        _finish(true);
    else if (state == QTextToSpeech::Error)
        _failed(m_tts->errorString());
}

void SpeechWorker::_failed(const QString &text)
{
    if (!m_busy)
        return;
    qDebug().noquote() << "KDS voice: speech engine error:" << text;
    m_error = true;
    // While a phrase is being set up, _say looks at m_error; once it is being spoken, this ends it.
    if (m_limit.isActive())
        _finish(false);
}

void SpeechWorker::_finish(bool ok, const QStringList &languages)
{
    // An error inside say() finishes the request through _failed and again in _say; the second
    // call stops here, so one answer goes out.
    if (!m_busy)
        return;
    m_limit.stop();
    m_busy = false;
    emit answered(m_current.id, ok, languages);
    // The next request starts on a later turn, so a long queue never deepens the stack.
    QMetaObject::invokeMethod(this, &SpeechWorker::_next, Qt::QueuedConnection);
}
