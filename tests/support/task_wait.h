#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

// Helpers for tests that call coroutines: run the event loop until a QCoro task ends.
//
//   const QJsonValue v = waitForTask(api.get("/devices/me"));            // value or rethrow
//   const auto e = taskFailure<OfflineException>(api.get("/x"));          // the error, if that
//   QVERIFY(e); QCOMPARE(e->cause(), "HTTP 502");
//
// (QCoro::waitFor never returns when the task throws; these do.)

// Thrown when a task has not ended within the time allowed.
class TaskTimeout : public std::runtime_error
{
public:
    TaskTimeout() : std::runtime_error("the task did not end in time") {}
};

namespace taskwait_detail {

template <typename T>
struct State {
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr error;
    bool done = false;
    QPointer<QEventLoop> loop;
};

template <typename T>
QCoro::Task<> run(std::shared_ptr<State<T>> state, QCoro::Task<T> task)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            state->value.emplace(co_await std::move(task));
        }
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    if (state->loop)
        state->loop->quit();
}

} // namespace taskwait_detail

// Runs the event loop until the task ends; gives its value or rethrows its failure. Throws
// TaskTimeout when it takes longer than timeout (the task then goes on in the background).
template <typename T>
T waitForTask(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(30))
{
    auto state = std::make_shared<taskwait_detail::State<T>>();
    QEventLoop loop;
    state->loop = &loop;
    taskwait_detail::run<T>(state, std::move(task));
    if (!state->done) {
        QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!state->done)
        throw TaskTimeout();
    if (state->error)
        std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*state->value);
}

// Runs the task to its end and gives the failure of type E it ended with; none when it succeeded.
// A failure of another type is rethrown.
template <typename E, typename T>
std::optional<E> taskFailure(QCoro::Task<T> task,
                             std::chrono::milliseconds timeout = std::chrono::seconds(30))
{
    try {
        waitForTask(std::move(task), timeout);
    } catch (const E &e) {
        return e;
    }
    return std::nullopt;
}
