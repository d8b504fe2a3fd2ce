#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <exception>
#include <optional>

// Runs a coroutine to its end on a local event loop; its exception is rethrown here. A task that
// does not end within the limit fails the test run.
template<typename T>
T awaitTask(QCoro::Task<T> task, int limitMs = 30000)
{
    QEventLoop loop;
    bool done = false;
    std::optional<T> result;
    std::exception_ptr failure;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            result.emplace(co_await std::move(task));
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = runner();
    if (!done) {
        QTimer::singleShot(limitMs, &loop, [&] { loop.quit(); });
        loop.exec();
    }
    if (!done)
        qFatal("a task did not end in time");
    if (failure)
        std::rethrow_exception(failure);
    return std::move(*result);
}
