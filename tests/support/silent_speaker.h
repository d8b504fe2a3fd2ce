#pragma once

// A speaker that says nothing and knows no voice, for every test that builds a controller: no test
// speaks aloud or waits on the machine's speech engine.

#include "app/voice/speaker.h"

#include <memory>

class SilentSpeaker : public Speaker
{
public:
    QCoro::Task<QSet<QString>> languages() override { co_return QSet<QString>(); }
    QCoro::Task<bool> speak(QString, QString, double) override { co_return true; }
    void beep() override {}

    static std::unique_ptr<Speaker> make() { return std::make_unique<SilentSpeaker>(); }
};
