/*
 * Keeps the voice settings, phrase list and learned languages in memory and turns announcements
 * into speech or a beep through the Speaker. say() applies the switch and quiet hours, then awaits
 * sayOne() for each announcement, which picks the way, fills the phrase and awaits the speaker.
 * The coroutines that wait on the speaker test m_closing as soon as they resume, because the
 * speaker's destructor can be what resumed them.
 */
#include "app/voice/kds_voice.h"

#include "app/voice/system_speaker.h"
#include "app/voice/voice_phrase.h"

#include <QDebug>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

// Rethrows the exception to reach its text. The pointer must not be null, since rethrowing a null
// one is undefined; callers pass std::current_exception() from inside a catch block.
QString failureText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return u"unknown error"_s;
    }
}

} // namespace

KdsVoice::KdsVoice(ReadFn read, WriteFn write, std::unique_ptr<Speaker> speaker, QObject *parent)
    : QObject(parent)
    , m_read(std::move(read))
    , m_write(std::move(write))
    , m_speaker(speaker ? std::move(speaker) : std::make_unique<SystemSpeaker>())
{
}

KdsVoice::KdsVoice(QObject *parent)
    : KdsVoice({}, {}, {}, parent)
{
}

KdsVoice::~KdsVoice()
{
    // The speaker goes first: what still waits on it (announcements being said, the language
    // question) ends inside its destructor and must then leave this object alone.
    m_closing = true;
    // Done here rather than by member destruction, which would destroy the settings, phrases and
    // languages before the speaker. reset() also nulls the pointer before the speaker's destructor
    // runs, so a resumed coroutine must not touch m_speaker.
    m_speaker.reset();
}

QCoro::Task<void> KdsVoice::start()
{
    std::optional<QString> stored;
    try {
        if (m_read)
            stored = m_read();
    } catch (...) {
        qDebug().noquote() << "KDS voice: settings unreadable:" << failureText(std::current_exception());
    }
    m_settings = VoiceSettings::decode(stored);
    emit changed();
    // Not awaited: a QCoro task starts when called and runs on after its handle is dropped, so
    // start() ends without waiting for the engine.
    _learnLanguages();
    co_return;
}

QCoro::Task<void> KdsVoice::_learnLanguages()
{
    QSet<QString> languages;
    try {
        QSet<QString> learned = co_await m_speaker->languages();
        if (m_closing)
            co_return;
        languages = std::move(learned);
    } catch (...) {
        qDebug().noquote() << "KDS voice: languages unknown:" << failureText(std::current_exception());
    }
    // After a failure this stores an empty set, which counts as known but still gives soundOnly in
    // wayFor().
    m_languages = languages;
    emit changed();
}

void KdsVoice::update(const VoiceSettings &settings)
{
    // The settings take effect before the write, so when the store throws they still hold for this
    // run.
    m_settings = settings;
    m_settings.volume = VoiceSettings::clampVolume(settings.volume);
    emit changed();
    try {
        if (m_write)
            m_write(m_settings.encode());
    } catch (...) {
        qDebug().noquote() << "KDS voice: settings not stored:" << failureText(std::current_exception());
    }
}

void KdsVoice::setPhrases(const Phrases &phrases)
{
    // An unchanged list stops here, so handing over the same one repeatedly causes no redraw.
    if (phrases == m_phrases)
        return;
    m_phrases = phrases;
    emit changed();
}

VoiceWay KdsVoice::wayFor(const QString &language) const
{
    if (!m_languages)
        return VoiceWay::soundOnly;
    // For interface language kk, a learned set of kk and ru gives asShown, ru alone gives russian,
    // and an empty set gives soundOnly.
    if (m_languages->contains(language))
        return VoiceWay::asShown;
    if (m_languages->contains(u"ru"_s))
        return VoiceWay::russian;
    return VoiceWay::soundOnly;
}

std::optional<QString> KdsVoice::text(const Announcement &announcement, const QString &language) const
{
    return voicePhraseText(m_phrases, announcement, language);
}

QCoro::Task<void> KdsVoice::say(QList<Announcement> announcements, QString language, QDateTime now)
{
    // Tested once for the whole batch: switching the voice off midway does not stop announcements
    // already begun here.
    if (!m_phrases || !m_settings.on || m_settings.quietAt(now))
        co_return;
    for (const Announcement &announcement : std::as_const(announcements)) {
        co_await sayOne(announcement, language);
        if (m_closing)
            co_return;
    }
}

QCoro::Task<void> KdsVoice::sayOne(Announcement announcement, QString language)
{
    const VoiceWay way = wayFor(language);
    // For soundOnly the Russian phrase is looked up too, though not spoken: an event without one
    // stays silent instead of beeping.
    const QString spoken = way == VoiceWay::asShown ? language : u"ru"_s;
    const std::optional<QString> phrase = text(announcement, spoken);
    if (!phrase || phrase->isEmpty())
        co_return;
    if (way == VoiceWay::soundOnly) {
        m_speaker->beep();
        co_return;
    }
    bool spokenOk = false;
    try {
        const double volume = VoiceSettings::clampVolume(m_settings.volume);
        const bool done = co_await m_speaker->speak(*phrase, spoken, volume);
        if (m_closing)
            co_return;
        spokenOk = done;
    } catch (...) {
        qDebug().noquote() << "KDS voice: speaking failed:" << failureText(std::current_exception());
    }
    // The flag is still false after a refusal and after an exception, so both end in the beep.
    if (!spokenOk)
        m_speaker->beep();
}

std::optional<Announcement> KdsVoice::sample(const QDateTime &now) const
{
    // An empty list is ruled out as well as a missing one, because first() requires an element.
    if (!m_phrases || m_phrases->isEmpty())
        return std::nullopt;
    return Announcement{now.addSecs(30 * 60), m_phrases->first().event, 101, u"PICKUP"_s};
}
