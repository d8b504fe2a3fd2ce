/*
 * Puts the voice settings on a sheet. Values are read from the shared voice object each time, and
 * each setter sends it a changed copy of the current settings. Changes of the voice, the
 * controller or the language are all relayed as the form's one signal, so texts and values are
 * read again together.
 */
#include "app/ui/sheets/voice_form.h"

#include "app/kitchen/clock.h"
#include "app/state/kds_controller.h"
#include "app/state/shared_run.h"
#include "app/ui/core/kds_screen.h"
#include "app/voice/kds_voice.h"
#include "app/i18n/strings.h"
#include "kit/i18n/kelmar_language.h"

#include <cmath>

VoiceForm::VoiceForm(KdsScreen &screen, QObject *parent)
    : QObject(parent)
    , m_screen(screen)
{
    connect(&voice(), &KdsVoice::changed, this, &VoiceForm::changed);
    connect(&screen.controller(), &KdsController::changed, this, &VoiceForm::changed);
    connect(&screen.controller().language(), &KelmarLanguage::changed, this, &VoiceForm::changed);
}

KdsVoice &VoiceForm::voice() const
{
    return m_screen.controller().voice();
}

QString VoiceForm::language() const
{
    return m_screen.controller().language().code();
}

QString VoiceForm::title() const
{
    return stringsFor(language()).voiceTitle();
}

QString VoiceForm::branchLine() const
{
    const Strings &s = stringsFor(language());
    const auto &device = m_screen.controller().device();
    // A paired device's own phrases decide, even when it has none; the voice's phrases count only
    // without a device. An empty set that is present still reads as on, with a count of 0.
    const auto &phrases = device ? device->voice : voice().phrases();
    return phrases ? s.voiceBranchOn(phrases->size()) : s.voiceBranchOff();
}

QString VoiceForm::onHereText() const
{
    return stringsFor(language()).voiceOnHere();
}

bool VoiceForm::on() const
{
    return voice().settings().on;
}

QString VoiceForm::wayLine() const
{
    const QString code = language();
    return stringsFor(code).voiceWay(code, voiceWayCode(voice().wayFor(code)));
}

QString VoiceForm::volumeText() const
{
    return stringsFor(language()).voiceVolume();
}

double VoiceForm::volume() const
{
    return voice().settings().volume;
}

QString VoiceForm::volumeLabel() const
{
    // Rounding hides floating-point error: 0.29 times 100 is slightly below 29, and cutting it off
    // would show 28 %.
    return QString::number(std::lround(volume() * 100)) + QStringLiteral(" %");
}

QString VoiceForm::quietText() const
{
    return stringsFor(language()).voiceQuiet();
}

QString VoiceForm::quietNote() const
{
    return stringsFor(language()).voiceQuietNote();
}

bool VoiceForm::quiet() const
{
    return voice().settings().quietHours();
}

QString VoiceForm::fromText() const
{
    return stringsFor(language()).voiceFrom();
}

QString VoiceForm::toText() const
{
    return stringsFor(language()).voiceTo();
}

int VoiceForm::quietFrom() const
{
    // An hour that is not set comes out as -1, which lies outside 0 to 23 and so cannot be
    // confused with midnight.
    return voice().settings().quietFrom.value_or(-1);
}

int VoiceForm::quietTo() const
{
    return voice().settings().quietTo.value_or(-1);
}

QStringList VoiceForm::hours() const
{
    QStringList out;
    // The position in the list equals the hour, so entry 8 is "08:00" and an index can serve
    // directly as the quiet hour.
    for (int h = 0; h < 24; ++h)
        out.append(QStringLiteral("%1:00").arg(h, 2, 10, QLatin1Char('0')));
    return out;
}

bool VoiceForm::canListen() const
{
    const auto &device = m_screen.controller().device();
    // Stricter than the branch line: an empty set of phrases is not enough, as there would be
    // nothing to play.
    return device && device->voice && !device->voice->isEmpty();
}

QString VoiceForm::listenText() const
{
    return stringsFor(language()).voiceListen();
}

void VoiceForm::setOn(bool on)
{
    voice().update(voice().settings().copyWith({.on = on}));
}

void VoiceForm::setVolume(double volume)
{
    voice().update(voice().settings().copyWith({.volume = VoiceSettings::clampVolume(volume)}));
}

void VoiceForm::setQuiet(bool quiet)
{
    // Switching on writes 23 and 8, replacing hours chosen before. Switching off clears both
    // through a flag of its own, so earlier hours do not return later.
    if (quiet)
        voice().update(voice().settings().copyWith({.quietFrom = 23, .quietTo = 8}));
    else
        voice().update(voice().settings().copyWith({.clearQuiet = true}));
}

void VoiceForm::setQuietFrom(int hour)
{
    // Values outside 0 to 23 are ignored, among them the -1 that the getter gives for an unset
    // hour.
    if (hour >= 0 && hour < 24)
        voice().update(voice().settings().copyWith({.quietFrom = hour}));
}

void VoiceForm::setQuietTo(int hour)
{
    if (hour >= 0 && hour < 24)
        voice().update(voice().settings().copyWith({.quietTo = hour}));
}

void VoiceForm::listen()
{
    const auto &device = m_screen.controller().device();
    if (!device || !device->voice)
        return;
    KdsVoice &v = voice();
    // The device's phrases are put in place before the sample is requested. The sample may still
    // be absent, and then nothing is said.
    v.setPhrases(device->voice);
    const std::optional<Announcement> sample = v.sample(kdsNow());
    if (sample)
        detach(v.sayOne(*sample, language()), "voice sample");
}
