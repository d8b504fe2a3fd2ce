// The second-factor flow and the new-password step, driven by operations that answer as a test
// wants them to.
#include "kit/connect/sign_in_flow.h"
#include "kit/net/api_exception.h"
#include "kit/net/offline_exception.h"

#include "task_wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

// Runs kelmarSignIn and the replies it returns against operations that log their calls and fail on
// demand. A test fills a Script, flowOf turns it into a flow, and waitForTask drives the task to
// its reply, which as() unpacks; no reply means signed in. The Script is shared with the flow's
// functions, so a test can change an error between two calls on the same reply and see the new
// outcome. The errors are made as exceptions, since the flow learns from their type and details
// which step comes next.
QJsonObject object(const char *utf8)
{
    // Single quotes become double ones to keep the JSON readable inside C++ strings, so no text in
    // it may hold an apostrophe. Input that does not parse gives an empty object.
    return QJsonDocument::fromJson(QByteArray(utf8).replace('\'', '"')).object();
}

ApiException mustChange()
{
    // The rule in the details marks the forced password change; the error code is the general
    // FORBIDDEN. mustChangePassword below checks that the same word given as the code is not
    // enough.
    return ApiException(403, QStringLiteral("FORBIDDEN"), QStringLiteral("Смените пароль"),
                        object("{'rule': 'PASSWORD_CHANGE_REQUIRED'}"));
}

// What the operations were asked, and how they are to answer.
struct Script
{
    // One line for each operation in the order they ran, with its arguments, so that a test can
    // check both the order and the values passed on.
    QStringList calls;
    // A null pointer here and in the fields below means that the operation succeeds. The flow's
    // functions read the field at each call, not when the flow is built.
    std::exception_ptr attemptError;
    std::exception_ptr setupError;
    std::exception_ptr confirmError;
    std::exception_ptr finishError;
    std::exception_ptr sendError;
    std::exception_ptr passwordError;
};

// The error is taken by value, so the coroutine frame owns it and a later change to the Script
// does not touch a task already made. The exception reaches the caller when the task is awaited.
QCoro::Task<void> fail(std::exception_ptr error)
{
    // Rethrowing a null exception_ptr is undefined behaviour, so success has to be told apart
    // first.
    if (error)
        std::rethrow_exception(error);
    co_return;
}

QCoro::Task<KelmarTotpSetup> setupReply(std::exception_ptr error)
{
    // With an error set this await throws, and the reply below is never made.
    co_await fail(error);
    // The key carries a blank between its groups; enrolSteps expects keyToCopy() to give it
    // without one.
    co_return KelmarTotpSetup{QStringLiteral("otpauth://totp/x"), QStringLiteral("ABCD EFGH"), QStringLiteral("+7 701")};
}

QCoro::Task<QStringList> codesReply(std::exception_ptr error)
{
    co_await fail(error);
    co_return QStringList{QStringLiteral("AAAA-BBBB"), QStringLiteral("CCCC-DDDD")};
}

// Thrown by the attempt when a second factor is wanted. With enrol false the flow asks for a code;
// with enrol true it goes through the set-up first.
struct CodeAsked : std::exception
{
    bool enrol;
    explicit CodeAsked(bool e) : enrol(e) {}
};

// The flow is a temporary in the tests, while replies such as code.send are called after it is
// gone, so each function that needs the Script holds its own shared pointer to it. These functions
// are plain lambdas that return a task and not coroutines themselves: they read their captures
// before the task runs on, and the task does not depend on the closure's lifetime.
KelmarSecondFactorFlow flowOf(const std::shared_ptr<Script> &script)
{
    KelmarSecondFactorFlow flow;
    flow.attempt = [script] {
        script->calls.append(QStringLiteral("attempt"));
        return fail(script->attemptError);
    };
    // None means that the error does not ask for a code, which is why every other exception is
    // swallowed here instead of being passed on.
    flow.codeAsked = [](std::exception_ptr error) -> std::optional<KelmarCodeAsk> {
        try {
            std::rethrow_exception(error);
        } catch (const CodeAsked &asked) {
            return KelmarCodeAsk{QStringLiteral("ch-1"), asked.enrol};
        } catch (...) {
        }
        return std::nullopt;
    };
    // Each kind of exception gets its own message prefix and flag, so an expected text such as
    // "api Неверный код" also proves that the failure went through this function.
    flow.failed = [script](std::exception_ptr error) {
        KelmarSignInFailed failed;
        try {
            std::rethrow_exception(error);
        } catch (const ApiException &e) {
            failed.message = QStringLiteral("api ") + e.message();
            // Set for each ApiException, which lets enrolSteps see that a failure after the backup
            // codes arrives with this flag cleared.
            failed.atPassword = true;
        } catch (const OfflineException &) {
            failed.message = QStringLiteral("offline");
            failed.canRetry = true;
        } catch (...) {
            failed.message = QStringLiteral("other");
        }
        return failed;
    };
    // The challenge logged here is the "ch-1" that codeAsked gave out, so the log shows that the
    // flow hands it on unchanged.
    flow.setup = [script](QString challenge) {
        script->calls.append(QStringLiteral("setup ") + challenge);
        return setupReply(script->setupError);
    };
    flow.confirmEnrol = [script](QString challenge, QString code) {
        script->calls.append(QStringLiteral("confirm ") + challenge + u' ' + code);
        return codesReply(script->confirmError);
    };
    flow.finish = [script] {
        script->calls.append(QStringLiteral("finish"));
        return fail(script->finishError);
    };
    flow.sendCode = [script](QString challenge, QString code) {
        script->calls.append(QStringLiteral("send ") + challenge + u' ' + code);
        return fail(script->sendError);
    };
    flow.setNewPassword = [script](QString fresh, std::optional<QString> code) {
        // A missing code is logged as "-", which keeps it apart from a code that was passed.
        script->calls.append(QStringLiteral("password ") + fresh + u' ' + code.value_or(QStringLiteral("-")));
        return fail(script->passwordError);
    };
    flow.networkName = QStringLiteral("Дастархан");
    return flow;
}

// Returns a copy, so the result may outlive the temporary optional that waitForTask gives. A wrong
// kind of reply ends the whole run through qFatal, because QVERIFY returns without a value and
// cannot be used in a function that must return one.
template<typename Reply>
Reply as(const std::optional<KelmarSignInReply> &reply)
{
    if (!reply)
        qFatal("signed in where a reply was expected");
    if (!std::holds_alternative<Reply>(*reply))
        qFatal("another reply (%d)", int(reply->index()));
    return std::get<Reply>(*reply);
}

} // namespace

class SignInFlowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void attemptThatSucceedsSignsIn()
    {
        auto script = std::make_shared<Script>();
        QVERIFY(!waitForTask(kelmarSignIn(flowOf(script))));
        // The log holds the attempt alone: without a request for a code no second-factor operation
        // may run.
        QCOMPARE(script->calls, QStringList{QStringLiteral("attempt")});
    }

    void attemptFailures()
    {
        auto script = std::make_shared<Script>();
        script->attemptError = std::make_exception_ptr(OfflineException(QStringLiteral("down")));
        const auto failed = as<KelmarSignInFailed>(waitForTask(kelmarSignIn(flowOf(script))));
        QCOMPARE(failed.message, QStringLiteral("offline"));
        QVERIFY(failed.canRetry);

        script->attemptError = std::make_exception_ptr(mustChange());
        const auto change = as<KelmarSignInNewPassword>(waitForTask(kelmarSignIn(flowOf(script))));
        // No second factor was passed on this path, so the new password is saved without a code.
        // After a code or an enrolment the same step has needsCode set.
        QVERIFY(!change.needsCode);
        QCOMPARE(change.networkName, std::optional<QString>(QStringLiteral("Дастархан")));
    }

    void codeStep()
    {
        auto script = std::make_shared<Script>();
        script->attemptError = std::make_exception_ptr(CodeAsked(false));
        const auto code = as<KelmarSignInCode>(waitForTask(kelmarSignIn(flowOf(script))));
        QCOMPARE(code.networkName, std::optional<QString>(QStringLiteral("Дастархан")));
        // The caller gives only the digits; the reply itself remembers the challenge, as the
        // logged "send ch-1 123456" shows.
        QVERIFY(!waitForTask(code.send(QStringLiteral("123456"))));
        QCOMPARE(script->calls.last(), QStringLiteral("send ch-1 123456"));

        // A wrong code: the caller's failure; the same reply may send again.
        script->sendError = std::make_exception_ptr(
            ApiException(422, QStringLiteral("VALIDATION_FAILED"), QStringLiteral("Неверный код")));
        QCOMPARE(as<KelmarSignInFailed>(waitForTask(code.send(QStringLiteral("000000")))).message,
                 QStringLiteral("api Неверный код"));
        // A temporary password after the code: the change needs a fresh code.
        script->sendError = std::make_exception_ptr(mustChange());
        QVERIFY(as<KelmarSignInNewPassword>(waitForTask(code.send(QStringLiteral("123456")))).needsCode);
    }

    void enrolSteps()
    {
        auto script = std::make_shared<Script>();
        script->attemptError = std::make_exception_ptr(CodeAsked(true));
        const auto enrol = as<KelmarSignInEnrol>(waitForTask(kelmarSignIn(flowOf(script))));
        QCOMPARE(enrol.setup.otpauthUri, QStringLiteral("otpauth://totp/x"));
        QCOMPARE(enrol.setup.keyToCopy(), QStringLiteral("ABCDEFGH"));
        QCOMPARE(enrol.networkName, std::optional<QString>(QStringLiteral("Дастархан")));

        const auto codes = as<KelmarSignInBackupCodes>(waitForTask(enrol.confirm(QStringLiteral("654321"))));
        QCOMPARE(codes.codes.size(), 2);
        QCOMPARE(codes.codesToCopy(), QStringLiteral("AAAA-BBBB\nCCCC-DDDD"));
        QVERIFY(!waitForTask(codes.proceed()));
        // The whole log is compared, so the order counts: the set-up is fetched before the enrol
        // reply is handed out, and finish runs only once proceed() is called, after the backup
        // codes could be shown.
        QCOMPARE(script->calls, (QStringList{QStringLiteral("attempt"), QStringLiteral("setup ch-1"),
                                             QStringLiteral("confirm ch-1 654321"), QStringLiteral("finish")}));

        // After the codes were shown a failure starts the sign-in again.
        script->finishError = std::make_exception_ptr(
            ApiException(401, QStringLiteral("UNAUTHORIZED"), QStringLiteral("Истекло")));
        const auto restart = as<KelmarSignInFailed>(waitForTask(codes.proceed()));
        QCOMPARE(restart.message, QStringLiteral("api Истекло"));
        QVERIFY(restart.restart);
        // flow.failed sets atPassword for this ApiException, so the flow has to clear it when it
        // turns the failure into a restart.
        QVERIFY(!restart.atPassword);
        QVERIFY(!restart.canRetry);
        // ... but a password that must change still leads to its step.
        script->finishError = std::make_exception_ptr(mustChange());
        QVERIFY(as<KelmarSignInNewPassword>(waitForTask(codes.proceed())).needsCode);

        // A wrong first code keeps the set-up (no restart).
        script->confirmError = std::make_exception_ptr(
            ApiException(422, QStringLiteral("VALIDATION_FAILED"), QStringLiteral("Неверный код")));
        QVERIFY(!as<KelmarSignInFailed>(waitForTask(enrol.confirm(QStringLiteral("1")))).restart);
        // A set-up that fails is the caller's failure.
        script->setupError = std::make_exception_ptr(OfflineException(QStringLiteral("down")));
        // The attempt still asks for enrolment, so this sign-in gets as far as the set-up and
        // fails there.
        QCOMPARE(as<KelmarSignInFailed>(waitForTask(kelmarSignIn(flowOf(script)))).message, QStringLiteral("offline"));
    }

    void newPasswordProblems_data()
    {
        QTest::addColumn<QByteArray>("details");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("fields"); // "field=message"
        QTest::addColumn<QString>("message");
        // Several reasons for one field become one text joined with ". ", as a field has room for
        // one message in the result.
        QTest::newRow("two reasons for one field") << QByteArray(
            "{'fields': [{'field': 'newPassword', 'reasons': [{'message': 'Добавьте цифру'}, {'message': 'Добавьте букву'}]}]}")
            << "VALIDATION_FAILED" << QStringList{QStringLiteral("newPassword=Добавьте цифру. Добавьте букву")} << "";
        // One usable entry among four broken ones: an empty reason list, no reason list, an entry
        // that is no object, and reasons without a field name. Only "code" may come through, and
        // the broken ones must not bring in the general message.
        QTest::newRow("fields without reasons are left out") << QByteArray(
            "{'fields': [{'field': 'code', 'reasons': [{'message': 'Неверный код'}]}, {'field': 'x', 'reasons': []},"
            " {'field': 'y'}, 'z', {'reasons': [{'message': 'без поля'}]}]}")
            << "VALIDATION_FAILED" << QStringList{QStringLiteral("code=Неверный код")} << "";
        QTest::newRow("no usable field: the failure's message") << QByteArray("{'fields': [{'field': 'x', 'reasons': []}]}")
            << "VALIDATION_FAILED" << QStringList{} << "api Проверьте поля";
        QTest::newRow("fields that are no list") << QByteArray("{'fields': {}}")
            << "VALIDATION_FAILED" << QStringList{} << "api Проверьте поля";
        // The field entry is well formed, but fields count only under VALIDATION_FAILED. With
        // another error code the message from flow.failed is used.
        QTest::newRow("another error") << QByteArray(
            "{'fields': [{'field': 'newPassword', 'reasons': [{'message': 'x'}]}]}")
            << "BUSINESS_RULE_VIOLATED" << QStringList{} << "api Проверьте поля";
    }
    void newPasswordProblems()
    {
        QFETCH(QByteArray, details);
        QFETCH(QString, code);
        QFETCH(QStringList, fields);
        QFETCH(QString, message);
        auto script = std::make_shared<Script>();
        // The forced change is the way to a KelmarSignInNewPassword reply, whose save() is what
        // the rows test.
        script->attemptError = std::make_exception_ptr(mustChange());
        const auto change = as<KelmarSignInNewPassword>(waitForTask(kelmarSignIn(flowOf(script))));
        script->passwordError = std::make_exception_ptr(
            ApiException(422, code, QStringLiteral("Проверьте поля"), object(details.constData())));
        const auto problem = waitForTask(change.save(QStringLiteral("abcdefghij"), QStringLiteral("123456")));
        QVERIFY(problem);
        QStringList got;
        for (auto it = problem->fields.cbegin(); it != problem->fields.cend(); ++it)
            got.append(it.key() + u'=' + it.value());
        QCOMPARE(got, fields);
        // An absent message is compared as an empty text, which is how the rows write it.
        QCOMPARE(problem->message.value_or(QString()), message);
        QCOMPARE(script->calls.last(), QStringLiteral("password abcdefghij 123456"));

        // The same reply can save again after a problem. With the error cleared no problem comes
        // back, and the missing code shows as "-" in the log.
        script->passwordError = nullptr;
        QVERIFY(!waitForTask(change.save(QStringLiteral("abcdefghij"), std::nullopt)));
        QCOMPARE(script->calls.last(), QStringLiteral("password abcdefghij -"));
    }

    void mustChangePassword()
    {
        QVERIFY(kelmarMustChangePassword(std::make_exception_ptr(mustChange())));
        QVERIFY(!kelmarMustChangePassword(std::make_exception_ptr(
            ApiException(403, QStringLiteral("PASSWORD_CHANGE_REQUIRED"), QStringLiteral("code, not rule")))));
        QVERIFY(!kelmarMustChangePassword(std::make_exception_ptr(OfflineException(QStringLiteral("x")))));
        // A null pointer must be answered before any rethrow, which would be undefined for it.
        QVERIFY(!kelmarMustChangePassword(nullptr));
    }
};

QTEST_GUILESS_MAIN(SignInFlowTest)
#include "sign_in_flow_test.moc"
