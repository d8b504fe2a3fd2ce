#pragma once

#include <QCoroTask>
#include <QObject>

#include <exception>
#include <functional>
#include <memory>

// A running operation that several callers may wait for. It starts at once; every waiter sees its
// end and, when it failed, the same failure.
class SharedRun : public QObject, public std::enable_shared_from_this<SharedRun>
{
    Q_OBJECT

public:
    static std::shared_ptr<SharedRun> start(std::function<QCoro::Task<void>()> body);

    bool done() const { return m_done; }
    // Waits for the end; rethrows the run's failure. The run stays alive while anybody waits.
    QCoro::Task<void> wait();
    // Waits for the end and never fails.
    QCoro::Task<void> settle();

signals:
    void finished();

private:
    static QCoro::Task<void> run(std::shared_ptr<SharedRun> self, std::function<QCoro::Task<void>()> body);

    bool m_done = false;
    std::exception_ptr m_error;
};

// Starts a coroutine that nobody waits for; a failure is written as a diagnostic line.
void detach(QCoro::Task<void> task, const char *what);
