#pragma once

#include "app/voice/announcement.h"
#include "app/voice/speaker.h"
#include "app/voice/voice_settings.h"
#include "app/voice/voice_watch.h"

#include "app/kitchen/device_info.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The announcer: speaks the branch's phrases for the events its watcher finds, in the language the
// device can speak, within this screen's settings. The controller owns one for the program's life,
// gives it the device record's phrase list before each hand-off and asks watch() for the events of
// fresh data. Speaking never waits on the caller: say() queues its phrases with the speaker, which
// speaks them one after another.
class KdsVoice : public QObject
{
    Q_OBJECT

public:
    using Phrases = std::optional<QList<VoicePhrase>>;
    // Reads the stored settings text (none when absent); may throw when the store fails.
    using ReadFn = std::function<std::optional<QString>()>;
    // Stores the settings text; may throw when the store fails.
    using WriteFn = std::function<void(const QString &text)>;

    // Settings read and written through read and write (each may be empty: nothing stored), speech
    // through speaker (a SystemSpeaker when none is given).
    KdsVoice(ReadFn read, WriteFn write, std::unique_ptr<Speaker> speaker = {}, QObject *parent = nullptr);
    // Nothing stored, speech through a SystemSpeaker.
    explicit KdsVoice(QObject *parent = nullptr);
    ~KdsVoice() override;

    // Reads the stored settings and notifies; then learns the device's languages in the background
    // and notifies again when they are known. Called once at start-up.
    QCoro::Task<void> start();

    const VoiceSettings &settings() const { return m_settings; }
    // Takes the new settings (the volume limited to 0-1), notifies, then stores them.
    void update(const VoiceSettings &settings);

    // The device record's phrase list (none: the branch has the voice off).
    void setPhrases(const Phrases &phrases);
    const Phrases &phrases() const { return m_phrases; }

    // The languages the device can speak; none until learned.
    const std::optional<QSet<QString>> &languages() const { return m_languages; }
    // How the screen speaks with this interface language: asShown when the device speaks it,
    // russian when it speaks Russian, soundOnly otherwise (also until the languages are known).
    VoiceWay wayFor(const QString &language) const;

    // The filled phrase of the announcement in "ru" or "kk", or none.
    std::optional<QString> text(const Announcement &announcement, const QString &language) const;

    // Speaks the announcements one after another; nothing without a phrase list, when switched off or
    // in quiet hours at `now`.
    QCoro::Task<void> say(QList<Announcement> announcements, QString language, QDateTime now);
    // Speaks one announcement in the way wayFor(language) gives; the alert sound when speaking fails
    // or the device has no voice; nothing at all when the announcement has no phrase. Ignores the on
    // switch and quiet hours (the settings sheet's test uses it).
    QCoro::Task<void> sayOne(Announcement announcement, QString language);

    // The settings sheet's sample: the first phrase's event, order 101, "PICKUP", `now` plus 30
    // minutes; none when there is no phrase.
    std::optional<Announcement> sample(const QDateTime &now) const;

    // The watcher that finds the events of fresh data.
    VoiceWatch &watch() { return m_watch; }

signals:
    // Settings, languages or phrases changed.
    void changed();

private:
    QCoro::Task<void> _learnLanguages();

    ReadFn m_read;
    WriteFn m_write;
    std::unique_ptr<Speaker> m_speaker;
    VoiceSettings m_settings;
    Phrases m_phrases;
    std::optional<QSet<QString>> m_languages;
    VoiceWatch m_watch;
    // In the destructor: the speaker is going, and what waited on it must not go on.
    bool m_closing = false;
};
