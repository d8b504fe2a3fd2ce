#pragma once

#include "app/voice/announcement.h"
#include "app/voice/speaker.h"

#include "app/kitchen/local_time.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <coroutine>
#include <stdexcept>

#include <time.h>

// Test main with local time fixed to Asia/Almaty (UTC+5), set before Qt reads the zone, so the
// spoken times and quiet hours read the same on every machine.
#define KDS_VOICE_TEST_MAIN(TestObject)                                                            \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        qputenv("TZ", "Asia/Almaty");                                                              \
        tzset();                                                                                   \
        QCoreApplication app(argc, argv);                                                          \
        TestObject tc;                                                                             \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

namespace voicetest {

// A local wall-clock time on 1 June 2025, as the program clock gives it.
inline QDateTime localAt(int hour, int minute, int second = 0)
{
    return kdsLocal(QDateTime(QDate(2025, 6, 1), QTime(hour, minute, second)));
}

// An announcement as one line: event, number, order type (or "-"), time as HH:mm (or "-").
inline QString line(const Announcement &a)
{
    return QStringLiteral("%1 %2 %3 %4")
        .arg(a.event)
        .arg(a.number)
        .arg(a.orderType.isEmpty() ? QStringLiteral("-") : a.orderType,
             a.at ? kdsLocal(*a.at).toString(QStringLiteral("HH:mm")) : QStringLiteral("-"));
}

inline QStringList lines(const QList<Announcement> &list)
{
    QStringList out;
    for (const Announcement &a : list)
        out.append(line(a));
    return out;
}

// A speaker that writes down what it is asked: "ru: text @0.50", "beep". With `later` each phrase
// ends on a later turn of the event loop, and its start and end are both written down.
class RecordingSpeaker : public Speaker
{
public:
    enum class Outcome { spoken, failed, throws };

    QSet<QString> voices;
    Outcome outcome = Outcome::spoken;
    bool later = false;
    QStringList *log;

    explicit RecordingSpeaker(QStringList *log, QSet<QString> voices = {})
        : voices(std::move(voices))
        , log(log)
    {
    }

    QCoro::Task<QSet<QString>> languages() override { co_return voices; }

    QCoro::Task<bool> speak(QString text, QString language, double volume) override
    {
        const QString said = QStringLiteral("%1: %2 @%3").arg(language, text, QString::number(volume, 'f', 2));
        if (outcome == Outcome::throws)
            throw std::runtime_error("engine gone");
        if (later) {
            log->append(QStringLiteral("start ") + said);
            co_await NextTurn{};
            log->append(QStringLiteral("end ") + said);
        } else {
            log->append(said);
        }
        co_return outcome == Outcome::spoken;
    }

    void beep() override { log->append(QStringLiteral("beep")); }

private:
    // Resumes on a later turn of the event loop.
    struct NextTurn
    {
        bool await_ready() const { return false; }
        void await_suspend(std::coroutine_handle<> h) { QTimer::singleShot(5, [h] { h.resume(); }); }
        void await_resume() const {}
    };
};

} // namespace voicetest
