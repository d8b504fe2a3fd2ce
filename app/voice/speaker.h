#pragma once

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <QStringList>

// What the announcer speaks through: the device's speech engine and its alert sound. SystemSpeaker
// is the real one; tests use their own.
class Speaker
{
public:
    virtual ~Speaker() = default;

    // The languages the device can speak, among "ru" and "kk"; empty when there is no usable voice
    // or the engine fails.
    virtual QCoro::Task<QSet<QString>> languages() = 0;
    // Speaks the text in "kk" (Kazakh) or otherwise Russian at a volume of 0.0 to 1.0. Ends when the
    // engine has finished this text, with true (also at once for a blank text); false when it could
    // not be spoken. Never throws.
    virtual QCoro::Task<bool> speak(QString text, QString language, double volume) = 0;
    // The system alert sound; failures are ignored.
    virtual void beep() = 0;
};

// The device languages of an engine's language list ("ru_RU", "kk-KZ", "en_US", ...): an entry
// starting with "kk" gives "kk", one starting with "ru" gives "ru", in any letter case; others are
// ignored.
QSet<QString> voiceLanguagesOf(const QStringList &engineLanguages);
