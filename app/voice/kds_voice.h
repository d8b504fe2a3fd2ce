#pragma once

#include "app/kitchen/device_info.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <optional>

// The announcer. For now it keeps the branch's phrase list; speaking arrives with the voice work.
class KdsVoice : public QObject
{
    Q_OBJECT

public:
    using Phrases = std::optional<QList<VoicePhrase>>;

    explicit KdsVoice(QObject *parent = nullptr);

    // Prepares the speech engine and the stored settings.
    QCoro::Task<void> start();
    // The device record's phrase list (none: the branch has the voice off).
    void setPhrases(const Phrases &phrases);
    const Phrases &phrases() const { return m_phrases; }

signals:
    void changed();

private:
    Phrases m_phrases;
};
