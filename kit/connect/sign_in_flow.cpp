/*
 * Runs a sign-in as a chain of replies: a step ends with nothing when the sign-in is done, or with
 * a reply whose stored functions start the next step. kelmarSignIn() handles an attempt that may
 * ask for a second factor; kelmarPhoneSignIn() takes steps from the engine and feeds a code step
 * into kelmarSignIn(). The flow and run objects are shared, constant and captured by value, so
 * they live as long as a reply that can still use them. Errors of the operations become failure
 * replies, or on several paths a new-password reply when a password change is demanded.
 */
#include "kit/connect/sign_in_flow.h"

#include "kit/connect/phone_sign_in.h"
#include "kit/i18n/kelmar_strings.h"
#include "kit/net/api_exception.h"

#include <QJsonArray>

#include <memory>
#include <stdexcept>

namespace {

using Flow = std::shared_ptr<const KelmarSecondFactorFlow>;
using Failed = std::function<KelmarSignInFailed(std::exception_ptr)>;
using SetNewPassword = std::function<QCoro::Task<void>(QString, std::optional<QString>)>;

std::optional<QString> nameOf(const std::optional<KelmarLoginNetwork> &network)
{
    return network ? std::optional<QString>(network->name()) : std::nullopt;
}

// The field messages of a "VALIDATION_FAILED" error: each field's reasons joined by ". ".
QMap<QString, QString> fieldMessages(const std::exception_ptr &error)
{
    QMap<QString, QString> fields;
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &api) {
        // Any other error leaves the map empty, which saveNewPassword() takes as the sign to show
        // a general message instead.
        if (api.code() != u"VALIDATION_FAILED")
            return fields;
        const QJsonValue list = api.details().value(QStringLiteral("fields"));
        for (const QJsonValue &entry : list.toArray()) {
            const QJsonObject field = entry.toObject();
            const QJsonArray reasons = field.value(QStringLiteral("reasons")).toArray();
            const QJsonValue name = field.value(QStringLiteral("field"));
            if (!name.isString() || reasons.isEmpty())
                continue;
            QStringList texts;
            for (const QJsonValue &reason : reasons) {
                const QJsonValue message = reason.toObject().value(QStringLiteral("message"));
                if (message.isString())
                    texts.append(message.toString());
            }
            if (texts.isEmpty())
                continue;
            // operator[] creates an empty text for a new field. A field listed twice gathers its
            // reasons: "Too short" and then "Too common" give "Too short. Too common".
            QString &text = fields[name.toString()];
            text = text.isEmpty() ? texts.join(QStringLiteral(". "))
                                  : text + QStringLiteral(". ") + texts.join(QStringLiteral(". "));
        }
    } catch (...) {
    }
    return fields;
}

// Gives none once the password is saved, and otherwise the problem to show. The parameters are
// taken by value so that the coroutine owns them while it is suspended.
QCoro::Task<std::optional<KelmarNewPasswordProblem>>
saveNewPassword(SetNewPassword setNewPassword, Failed failed, QString newPassword,
                std::optional<QString> code)
{
    std::exception_ptr error;
    try {
        co_await setNewPassword(std::move(newPassword), std::move(code));
        co_return std::nullopt;
    } catch (...) {
        error = std::current_exception();
    }
    KelmarNewPasswordProblem problem;
    problem.fields = fieldMessages(error);
    // Messages tied to fields replace the general one; failed() is asked only when no field can be
    // marked.
    if (problem.fields.isEmpty())
        problem.message = failed(error).message;
    co_return problem;
}

KelmarSignInNewPassword newPasswordReply(SetNewPassword setNewPassword, Failed failed,
                                         bool needsCode, std::optional<QString> networkName)
{
    KelmarSignInNewPassword reply;
    // The closure holds its own copies of both functions and passes copies on, so saving can be
    // tried again after a problem.
    reply.save = [setNewPassword, failed](QString newPassword, std::optional<QString> code) {
        return saveNewPassword(setNewPassword, failed, std::move(newPassword), std::move(code));
    };
    reply.needsCode = needsCode;
    reply.networkName = std::move(networkName);
    return reply;
}

// Runs an action; a failure becomes the new-password step when the password must be changed
// (with a code: a second factor is under way), else the caller's failure reply.
KelmarSignInNext guarded(std::function<KelmarSignInNext()> action, Flow flow)
{
    std::exception_ptr error;
    try {
        // Awaiting inside the try matters: handing the task on without awaiting it would let its
        // exception pass this handler by. `action` is a by-value parameter, so its captures stay
        // alive until the awaited step ends.
        co_return co_await action();
    } catch (...) {
        error = std::current_exception();
    }
    if (kelmarMustChangePassword(error))
        co_return newPasswordReply(flow->setNewPassword, flow->failed, true, flow->networkName);
    co_return flow->failed(error);
}

KelmarSignInNext finishStep(Flow flow)
{
    co_await flow->finish();
    co_return std::nullopt;
}

KelmarSignInNext proceedStep(Flow flow)
{
    std::function<KelmarSignInNext()> finish = [flow] { return finishStep(flow); };
    std::optional<KelmarSignInReply> reply = co_await guarded(std::move(finish), flow);
    // The set-up challenge is used up: a failure now starts the sign-in again.
    if (reply) {
        // Only a failure is rewritten, keeping its message and retelling but not its flags. A
        // new-password reply from guarded() passes through unchanged.
        if (const auto *failed = std::get_if<KelmarSignInFailed>(&*reply))
        {
            KelmarSignInFailed again{failed->message, false, false, true, failed->retell};
            co_return again;
        }
    }
    co_return reply;
}

KelmarSignInNext confirmStep(Flow flow, QString challenge, QString code)
{
    KelmarSignInBackupCodes reply;
    // An exception here reaches guarded(), which enrolStep() wraps around this step. finish() is
    // not run yet: it waits for `proceed`, after the backup codes have been handed over.
    reply.codes = co_await flow->confirmEnrol(std::move(challenge), std::move(code));
    reply.proceed = [flow] { return proceedStep(flow); };
    co_return reply;
}

KelmarSignInNext enrolStep(Flow flow, QString challenge)
{
    KelmarSignInEnrol reply;
    // The challenge is copied, not moved, because the confirm closure below needs it again for
    // each code entered.
    reply.setup = co_await flow->setup(challenge);
    reply.confirm = [flow, challenge](QString code) {
        return guarded([flow, challenge, code] { return confirmStep(flow, challenge, code); }, flow);
    };
    reply.networkName = flow->networkName;
    co_return reply;
}

KelmarSignInNext sendCodeStep(Flow flow, QString challenge, QString code)
{
    co_await flow->sendCode(std::move(challenge), std::move(code));
    co_return std::nullopt;
}

// ---------------------------------------------------------------- the phone flow

struct PhoneRun
{
    // Phone and password are kept for the whole run because choosing a network passes them to the
    // engine again.
    QString phone;
    QString password;
    // The engine and the strings are not owned: both must outlive every reply that can still
    // continue this run.
    const KelmarPhoneSignIn *engine;
    const KelmarStrings *strings;
    KelmarPhoneOperations operations;
};
using Run = std::shared_ptr<const PhoneRun>;

// Declared ahead because chooseStep() and nextReply() lead to each other: a choice can end in
// another choice.
KelmarSignInNext nextReply(Run run, KelmarPhoneStep step);

// Replays a code step the engine has already reached as the exception that kelmarSignIn() gets
// from an attempt, so the phone flow shares its code and enrolment steps.
QCoro::Task<void> askForCode(KelmarPhoneCode step)
{
    throw KelmarCodeAsked(std::move(step));
    // Never reached, but it makes this function a coroutine, so the exception is stored in the
    // task and rises when the task is awaited.
    co_return;
}

KelmarSignInNext chooseStep(Run run, KelmarPhoneChoice choice, int index)
{
    std::optional<KelmarPhoneStep> step;
    std::exception_ptr error;
    try {
        // The index comes from whoever holds the reply. With three options 0 to 2 are valid; -1 or
        // 3 throws inside the try and so ends as a failure reply.
        if (index < 0 || index >= choice.options.size())
            throw std::out_of_range("no such network in the choice");
        const KelmarNetworkOption option = choice.options.at(index);
        step = co_await run->engine->choose(choice, option, run->phone, run->password);
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        co_return run->operations.failed(error);
    co_return co_await nextReply(run, std::move(*step));
}

KelmarSignInNext signedStep(Run run, KelmarPhoneSigned step)
{
    // Read before the step is moved away below; the new-password reply still needs the name
    // afterwards.
    const std::optional<QString> networkName = nameOf(step.network);
    std::exception_ptr error;
    try {
        co_await run->operations.signedIn(std::move(step));
        co_return std::nullopt;
    } catch (...) {
        error = std::current_exception();
    }
    // No second factor is under way on this path, so the new password is asked for without a code.
    if (kelmarMustChangePassword(error))
        co_return newPasswordReply(run->operations.setNewPassword, run->operations.failed, false,
                                   networkName);
    co_return run->operations.failed(error);
}

KelmarSignInNext codeStep(Run run, KelmarPhoneCode step)
{
    try {
        // The caller's operation hears of the code step before any code is asked for; if it
        // throws, the sign-in ends here with a failure.
        run->operations.codeStep(step);
    } catch (...) {
        co_return run->operations.failed(std::current_exception());
    }
    const KelmarPhoneOperations &ops = run->operations;
    KelmarSecondFactorFlow flow;
    flow.attempt = [step] { return askForCode(step); };
    // Recognises only the exception thrown by askForCode(). For any other error it gives none, and
    // kelmarSignIn() then treats the error as a failed attempt.
    flow.codeAsked = [](std::exception_ptr error) -> std::optional<KelmarCodeAsk> {
        try {
            std::rethrow_exception(error);
        } catch (const KelmarCodeAsked &asked) {
            return KelmarCodeAsk{asked.step().challenge, asked.step().enrol};
        } catch (...) {
        }
        return std::nullopt;
    };
    flow.failed = ops.failed;
    flow.setup = ops.setup;
    flow.confirmEnrol = ops.confirmEnrol;
    flow.finish = ops.finish;
    flow.sendCode = ops.sendCode;
    flow.setNewPassword = ops.setNewPassword;
    flow.networkName = nameOf(step.network);
    co_return co_await kelmarSignIn(std::move(flow));
}

KelmarSignInNext nextReply(Run run, KelmarPhoneStep step)
{
    if (const auto *failed = std::get_if<KelmarPhoneFailed>(&step)) {
        const KelmarPhoneProblem problem = failed->problem;
        KelmarSignInFailed reply;
        reply.message = failed->messageIn(*run->strings);
        // Keeps a copy of the failure, since `step` ends with this coroutine, so the message can
        // be told again from another language's table.
        reply.retell = [told = *failed](const KelmarStrings &table) { return told.messageIn(table); };
        // At most one of the two flags is set: a wrong password sets `atPassword`, a missing
        // connection sets `canRetry`, and `other` sets neither.
        reply.atPassword = problem == KelmarPhoneProblem::wrong
            || problem == KelmarPhoneProblem::notPhone || problem == KelmarPhoneProblem::limited;
        reply.canRetry = problem == KelmarPhoneProblem::offline
            || problem == KelmarPhoneProblem::unreachable;
        co_return reply;
    }
    if (auto *signedIn = std::get_if<KelmarPhoneSigned>(&step))
        co_return co_await signedStep(run, std::move(*signedIn));
    if (auto *code = std::get_if<KelmarPhoneCode>(&step))
        co_return co_await codeStep(run, std::move(*code));

    // The other three alternatives have returned above, so std::get() cannot throw here.
    const KelmarPhoneChoice choice = std::get<KelmarPhoneChoice>(step);
    KelmarSignInChoose reply;
    // The networks keep the order of the options, because the index passed to `choose` is looked
    // up in `choice.options`.
    for (const KelmarNetworkOption &option : choice.options)
        reply.networks.append(option.network);
    reply.choose = [run, choice](int index) { return chooseStep(run, choice, index); };
    co_return reply;
}

} // namespace

bool kelmarMustChangePassword(const std::exception_ptr &error)
{
    // Rethrowing a null exception pointer is undefined, so it is ruled out first.
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &api) {
        return api.rule() == u"PASSWORD_CHANGE_REQUIRED";
    } catch (...) {
    }
    return false;
}

KelmarSignInNext kelmarSignIn(KelmarSecondFactorFlow flowIn)
{
    const Flow flow = std::make_shared<const KelmarSecondFactorFlow>(std::move(flowIn));
    // The error is carried out of the handler because the enrolment path below awaits, and C++
    // forbids co_await inside a catch block.
    std::exception_ptr error;
    try {
        co_await flow->attempt();
        co_return std::nullopt;
    } catch (...) {
        error = std::current_exception();
    }
    // Asked before anything else, so that a demand for a code is not reported as a failure.
    const std::optional<KelmarCodeAsk> ask = flow->codeAsked(error);
    if (!ask) {
        if (kelmarMustChangePassword(error))
            co_return newPasswordReply(flow->setNewPassword, flow->failed, false, flow->networkName);
        co_return flow->failed(error);
    }
    const QString challenge = ask->challenge;
    if (ask->enrol) {
        std::function<KelmarSignInNext()> enrol = [flow, challenge] { return enrolStep(flow, challenge); };
        co_return co_await guarded(std::move(enrol), flow);
    }
    KelmarSignInCode reply;
    // The closure keeps the challenge, so each code sent from this reply goes with the same one.
    // guarded() turns a refused code into a reply instead of an exception.
    reply.send = [flow, challenge](QString code) {
        return guarded([flow, challenge, code] { return sendCodeStep(flow, challenge, code); }, flow);
    };
    reply.networkName = flow->networkName;
    co_return reply;
}

KelmarSignInNext kelmarPhoneSignIn(QString phone, QString password,
                                   std::optional<QString> networkId,
                                   std::optional<QString> serverUrl, const KelmarPhoneSignIn *engine,
                                   const KelmarStrings *strings, KelmarPhoneOperations operations)
{
    // Phone and password are copied into the run, not moved, because signIn() below still needs
    // them.
    const Run run = std::make_shared<const PhoneRun>(
        PhoneRun{phone, password, engine, strings, std::move(operations)});
    std::optional<KelmarPhoneStep> step;
    std::exception_ptr error;
    try {
        step = co_await engine->signIn(phone, password, std::move(networkId), std::move(serverUrl));
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        co_return run->operations.failed(error);
    co_return co_await nextReply(run, std::move(*step));
}
