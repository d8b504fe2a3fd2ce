#pragma once

#include "app/voice/voice_settings.h"

#include <QString>

// The texts of the voice settings sheet, in Russian and Kazakh. One constant table per language
// (voiceStringsFor); the entries keep the names they have in the kitchen table's key list.
class VoiceStrings
{
public:
    VoiceStrings(const VoiceStrings &) = delete;
    VoiceStrings &operator=(const VoiceStrings &) = delete;

    // "ru" or "kk".
    QString code() const;

    QString voiceTitle() const;
    // The branch has the voice off (the device record has no phrase list).
    QString voiceBranchOff() const;
    // The branch has the voice on with `count` phrases.
    QString voiceBranchOn(qsizetype count) const;
    QString voiceOnHere() const;
    // How the screen speaks, for the interface language `language` ("kk" or another).
    QString voiceWay(const QString &language, VoiceWay way) const;
    QString voiceVolume() const;
    QString voiceQuiet() const;
    QString voiceQuietNote() const;
    QString voiceFrom() const;
    QString voiceTo() const;
    QString voiceListen() const;

private:
    explicit VoiceStrings(bool kazakh) : m_kazakh(kazakh) {}
    friend const VoiceStrings &voiceStringsFor(const QString &code);

    bool m_kazakh;
};

// The table of the language: Kazakh for exactly "kk", Russian for any other code.
const VoiceStrings &voiceStringsFor(const QString &code);
