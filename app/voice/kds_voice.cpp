#include "app/voice/kds_voice.h"

KdsVoice::KdsVoice(QObject *parent)
    : QObject(parent)
{
}

QCoro::Task<void> KdsVoice::start()
{
    co_return;
}

void KdsVoice::setPhrases(const Phrases &phrases)
{
    if (phrases == m_phrases)
        return;
    m_phrases = phrases;
    emit changed();
}
