// The phone sign-in engine against a directory, network servers and a logo host on 127.0.0.1.
#include "kit/connect/network_directory.h"
#include "kit/connect/phone_sign_in.h"
#include "kit/i18n/kelmar_strings.h"

#include "task_wait.h"
#include "test_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

// Returns bytes, since reply bodies are sent as they are. Every apostrophe is replaced, while
// ordinary quotation marks pass through, so real JSON can be given as well.
QByteArray json(const char *utf8)
{
    return QByteArray(utf8).replace('\'', '"');
}

// Text that does not parse, or is not an object, gives an empty object, so a typing slip in an
// expectation shows up as a failed comparison.
QJsonObject object(const char *utf8)
{
    return QJsonDocument::fromJson(json(utf8)).object();
}

// The number as a person types it. The engine must turn it into the form below: spaces dropped and
// the leading 8 replaced by +7.
const QString phone = QStringLiteral("8 707 123 45 67");
const QString number = QStringLiteral("+77071234567");

// A short description of an answer, to compare in tables.
QString describe(const KelmarPhoneSignIn::Answer &answer)
{
    // The alternatives are tried one after another, and whatever is left at the end must be a Fit.
    if (std::holds_alternative<KelmarPhoneSignIn::Silent>(answer))
        return QStringLiteral("silent");
    if (const auto *refused = std::get_if<KelmarPhoneSignIn::Refused>(&answer)) {
        // Flags are added in a fixed order and the message comes last, so a lock with a waiting
        // time reads "refused locked wait: ...". The expected strings in the tables depend on this
        // order.
        QString text = QStringLiteral("refused");
        if (refused->locked)
            text += QStringLiteral(" locked");
        if (refused->wrongCredentials)
            text += QStringLiteral(" wrong");
        // Separate from "locked": this shows that the server also said how long to wait.
        if (refused->lock)
            text += QStringLiteral(" wait");
        if (refused->message)
            text += QStringLiteral(": ") + *refused->message;
        return text;
    }
    if (const auto *choose = std::get_if<KelmarPhoneSignIn::Choose>(&answer)) {
        QStringList names;
        for (const auto &network : choose->networks)
            names.append(network.name());
        return QStringLiteral("choose ") + names.join(u',');
    }
    // std::get throws if the answer is another alternative, so a new kind of answer fails the test
    // loudly instead of being described wrongly.
    const auto &fit = std::get<KelmarPhoneSignIn::Fit>(answer);
    if (const auto *code = std::get_if<KelmarPhoneCode>(&fit.step))
        return QStringLiteral("code ") + code->challenge + (code->enrol ? QStringLiteral(" enrol") : QString())
            + (code->network ? QStringLiteral(" in ") + code->network->name() : QString());
    const auto &signedIn = std::get<KelmarPhoneSigned>(fit.step);
    // A missing token is printed as nothing, leaving "signed " with a space at the end.
    return QStringLiteral("signed ") + signedIn.accessToken().value_or(QString())
        + (signedIn.network ? QStringLiteral(" in ") + signedIn.network->name() : QString());
}

// The counterpart for the result of signIn() and choose(). It is shorter than the one for answers:
// enrol and the network of a code or a sign-in are not printed, so tests that care about them must
// look at the step itself.
QString describe(const KelmarPhoneStep &step)
{
    if (const auto *failed = std::get_if<KelmarPhoneFailed>(&step)) {
        // Indexed by the numeric value of the problem, so the names must keep the order of the
        // enum, and a new value needs a name here to avoid reading past the end.
        static const char *names[] = {"wrong", "notPhone", "limited", "offline", "unreachable", "other"};
        return QStringLiteral("failed ") + QLatin1String(names[int(failed->problem)])
            + (failed->message ? QStringLiteral(": ") + *failed->message : QString());
    }
    if (const auto *choice = std::get_if<KelmarPhoneChoice>(&step)) {
        QStringList names;
        // The star marks an option that already carries a step, reached during signIn(). An option
        // without one needs another login when it is chosen.
        for (const auto &option : choice->options)
            names.append(option.network.name() + (option.step ? QStringLiteral("*") : QString()));
        return QStringLiteral("choice ") + names.join(u',');
    }
    if (const auto *code = std::get_if<KelmarPhoneCode>(&step))
        return QStringLiteral("code ") + code->challenge;
    const auto &signedIn = std::get<KelmarPhoneSigned>(step);
    return QStringLiteral("signed ") + signedIn.accessToken().value_or(QString());
}

} // namespace

// Drives the engine over real connections. A test scripts replies on m_plain, calls attempt(),
// signIn() or choose(), waits for the task and compares the described result with a short string.
// signIn() asks a known server first if there is one, turns to the directory when that server is
// silent, and combines the answers of the servers listed there. The requests recorded by m_plain
// then show what was sent and, just as important, what was not.
class PhoneSignInTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestServer> m_plain; // the directory, the servers "a" and "b", the probe
    std::unique_ptr<TestServer> m_tls;   // logos
    // The engine works on this very object: directoryProblems() changes its addresses after the
    // engine is built and expects the change to take effect. It must therefore outlive m_engine.
    std::unique_ptr<NetworkDirectory> m_directory;
    std::unique_ptr<KelmarPhoneSignIn> m_engine;

    // Both servers live on one TestServer and differ by the first part of the path: "a" is at
    // /a/api/v1. They therefore share one list of requests.
    QString server(const char *name) const
    {
        return m_plain->url() + QLatin1Char('/') + QLatin1String(name) + QStringLiteral("/api/v1");
    }
    // The path that the engine reaches by adding /auth/login to the address from server(). The two
    // must be kept in step, or the scripted reply is not found.
    QString loginPath(const char *name) const
    {
        return QLatin1Char('/') + QLatin1String(name) + QStringLiteral("/api/v1/auth/login");
    }
    // The base path given to NetworkDirectory in init(), followed by the call that looks up a
    // number.
    QString directoryPath() const { return QStringLiteral("/dir/api/v1/directory/sign-in"); }

    // The body is sent raw, so a test can answer with HTML, nothing or malformed JSON. Calling it
    // again for the same name replaces the earlier reply, which chooseSignsOutElsewhere() relies
    // on.
    void answerLogin(const char *name, int status, const QByteArray &body)
    {
        m_plain->on("POST", loginPath(name), TestReply::raw(status, body, "application/json"));
    }
    // Makes the directory answer with these servers in the given order; that order shows again in
    // the options of a choice.
    void listServers(const QStringList &servers)
    {
        QJsonArray list;
        for (const QString &url : servers)
            list.append(QJsonObject{{QStringLiteral("serverUrl"), url}});
        m_plain->on("POST", directoryPath(), TestReply::json(200, QJsonObject{{QStringLiteral("servers"), list}}));
    }
    // The body of a successful login. Without networkJson the key is left out altogether, which is
    // how a nameless sign-in is produced.
    QByteArray signedBody(const char *token, const char *networkJson = nullptr) const
    {
        QJsonObject body{{QStringLiteral("accessToken"), QLatin1String(token)}};
        if (networkJson)
            body.insert(QStringLiteral("network"), object(networkJson));
        return QJsonDocument(body).toJson(QJsonDocument::Compact);
    }
    QString logoUrl(const char *name) const { return m_tls->url() + QStringLiteral("/logo-") + QLatin1String(name); }

private Q_SLOTS:
    // Runs once, before the first init(), so that the certificate of the logo host is accepted in
    // every test.
    void initTestCase() { TestCertificate::trustShared(); }

    // Runs before every test function and every table row, so each starts with no recorded
    // requests and no scripted logins.
    void init()
    {
        m_plain = std::make_unique<TestServer>();
        QVERIFY(m_plain->listen());
        m_tls = std::make_unique<TestServer>();
        QVERIFY(m_tls->listenTls(TestCertificate::shared()));
        // By default the probe answers, meaning that the internet is up; a test that wants it down
        // points the probe elsewhere.
        m_plain->on("GET", QStringLiteral("/generate_204"), TestReply::empty(204));
        m_directory = std::make_unique<NetworkDirectory>(m_plain->url() + QStringLiteral("/dir/api/v1"),
                                                         m_plain->url() + QStringLiteral("/generate_204"));
        m_directory->setTimeout(2s);
        // Headers come from a function, not a fixed list. attempt() checks that these same values
        // arrive at the server.
        m_engine = std::make_unique<KelmarPhoneSignIn>(*m_directory, [] {
            return KelmarPhoneSignIn::Headers{{"X-Client", "kelmar-kds/0.1.0"}, {"Accept-Language", "kk, ru;q=0.5"}};
        }, 2s);
    }

    void cleanup()
    {
        // The engine goes first because it uses the directory, and both go before the servers they
        // talk to.
        m_engine.reset();
        m_directory.reset();
        m_plain.reset();
        m_tls.reset();
    }

    void defaults()
    {
        // Built from the directory alone, so the default time limit applies instead of the two
        // seconds used in init().
        const KelmarPhoneSignIn engine(*m_directory);
        QCOMPARE(engine.timeout(), 15s);
    }

    // --- one attempt

    void attempt_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("answer");
        // The name is trimmed, and a logoUrl of the wrong type does not cost the network its place
        // in the answer.
        QTest::newRow("signed in with its network") << 200
            << json("{'accessToken': 'tok', 'network': {'id': 'co-1', 'name': ' Дастархан ', 'logoUrl': 5}}")
            << "signed tok in Дастархан";
        // A blank name drops the network but not the sign-in. The status 201 counts as success
        // just like 200.
        QTest::newRow("signed in, network without a name") << 201
            << json("{'accessToken': 'tok', 'network': {'id': 'co-1', 'name': '  '}}") << "signed tok";
        QTest::newRow("200 without a token is a refusal") << 200 << json("{'ok': true}") << "refused";
        // The string 'yes' is not the boolean true, so no "enrol" is expected; the next row has
        // the real boolean.
        QTest::newRow("second factor") << 401
            << json("{'error': {'message': 'Нужен код', 'details': {'rule': 'SECOND_FACTOR_REQUIRED',"
                    " 'challenge': 'ch-1', 'enrol': 'yes', 'network': {'id': 'co-1', 'name': 'Дастархан'}}}}")
            << "code ch-1 in Дастархан";
        QTest::newRow("authenticator to set up") << 401
            << json("{'error': {'details': {'rule': 'SECOND_FACTOR_REQUIRED', 'challenge': 'ch-2', 'enrol': true}}}")
            << "code ch-2 enrol";
        // Without a challenge there is nothing to send a code for, so the 401 is treated like any
        // other refused login.
        QTest::newRow("second factor without a challenge") << 401
            << json("{'error': {'message': 'Нужен код', 'details': {'rule': 'SECOND_FACTOR_REQUIRED'}}}")
            << "refused wrong: Нужен код";
        // Of the five entries a blank name, a missing id and a bare number are dropped, which
        // leaves the first and the last.
        QTest::newRow("network choice drops invalid networks") << 409
            << json("{'error': {'details': {'rule': 'NETWORK_CHOICE_REQUIRED', 'networks': ["
                    "{'id': 'co-1', 'name': 'Первая'}, {'id': 'co-2', 'name': ' '}, {'name': 'Без id'}, 7,"
                    " {'id': 'co-3', 'name': 'Третья'}]}}}")
            << "choose Первая,Третья";
        // When no entry survives there is nothing to choose from, and the answer falls back to a
        // refusal with the server's message.
        QTest::newRow("network choice without a valid network") << 409
            << json("{'error': {'message': 'Выберите', 'details': {'rule': 'NETWORK_CHOICE_REQUIRED',"
                    " 'networks': [{'id': 'co-2'}]}}}")
            << "refused: Выберите";
        QTest::newRow("locked with the wait") << 429
            << json("{'error': {'message': 'Заблокировано', 'details': {'rule': 'ACCOUNT_LOCKED',"
                    " 'retryAfterSeconds': 600}}}")
            << "refused locked wait: Заблокировано";
        // The rule makes this a lock although the status is 403; in the next row the status 429 is
        // enough without any body.
        QTest::newRow("locked without the wait") << 403
            << json("{'error': {'message': 'Заблокировано', 'details': {'rule': 'ACCOUNT_LOCKED'}}}")
            << "refused locked: Заблокировано";
        QTest::newRow("429 without a body") << 429 << QByteArray() << "refused locked";
        QTest::newRow("wrong password") << 401 << json("{'error': {'message': 'Неверно'}}") << "refused wrong: Неверно";
        // A message of spaces counts as none, so no colon follows. A 403 without the lock rule is
        // neither "locked" nor "wrong".
        QTest::newRow("blank message") << 403 << json("{'error': {'message': '  '}}") << "refused";
        QTest::newRow("error that is no object") << 400 << json("{'error': 'bad'}") << "refused";
        // The status decides before the body is considered: even a token does not count with a
        // 500. Silence means that the server said nothing about the login, which the rows for 503,
        // 408 and 302 share.
        QTest::newRow("500") << 500 << json("{'accessToken': 'tok'}") << "silent";
        QTest::newRow("503") << 503 << QByteArray("<html>") << "silent";
        QTest::newRow("408") << 408 << QByteArray() << "silent";
        QTest::newRow("redirect is not followed") << 302 << QByteArray() << "silent";
    }
    void attempt()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, answer);
        answerLogin("a", status, body);
        const auto got = waitForTask(m_engine->attempt(server("a"), QStringLiteral("+77071234567"),
                                                     QStringLiteral("secret"), QStringLiteral("co-1")));
        QCOMPARE(describe(got), answer);
        // Every kind of answer carries the address it came from, so one generic lambda serves all
        // alternatives of the variant.
        const auto serverOf = [](const auto &a) { return a.serverUrl; };
        QCOMPARE(std::visit(serverOf, got), server("a"));

        // One attempt is one request, whatever the status: there is no retry and no second
        // address.
        QCOMPARE(m_plain->requests().size(), 1);
        const TestRequest request = m_plain->requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        // Parsed objects are compared, so the order of keys in the body is free, but an extra or
        // missing key fails.
        QCOMPARE(QJsonDocument::fromJson(request.body).object(),
                 object("{'login': '+77071234567', 'password': 'secret', 'networkId': 'co-1'}"));
        QCOMPARE(request.header("accept"), std::optional<QByteArray>("application/json"));
        QCOMPARE(request.header("content-type"), std::optional<QByteArray>("application/json"));
        QCOMPARE(request.header("x-client"), std::optional<QByteArray>("kelmar-kds/0.1.0"));
        QCOMPARE(request.header("accept-language"), std::optional<QByteArray>("kk, ru;q=0.5"));
        // A login has no token yet, so no authorization may be sent along.
        QVERIFY(!request.header("authorization"));
    }

    void attemptWithoutAnAnswer()
    {
        // Nobody listens.
        const auto closed = waitForTask(m_engine->attempt(TestServer::closedUrl(QStringLiteral("/api/v1")),
                                                        number, QStringLiteral("p"), std::nullopt));
        QCOMPARE(describe(closed), QStringLiteral("silent"));
        // Reads the request and never answers: the time limit ends it.
        m_plain->on("POST", loginPath("a"), TestReply::hang());
        // Changes the limit of the existing engine, so the stalled request ends after 300 ms
        // instead of the two seconds from init().
        m_engine->setTimeout(300ms);
        // QString() gives an optional that holds an empty string, which is not the same as the
        // nullopt passed above.
        const auto stalled = waitForTask(m_engine->attempt(server("a"), number, QStringLiteral("p"), QString()));
        QCOMPARE(describe(stalled), QStringLiteral("silent"));
        // An empty network id is not sent.
        QVERIFY(!QJsonDocument::fromJson(m_plain->requests().last().body).object().contains(QStringLiteral("networkId")));
    }

    // --- the first step

    void knownServerRefuses()
    {
        answerLogin("a", 401, json("{'error': {'message': 'Неверно'}}"));
        // The directory has a server ready, so asking it by mistake would show up in the count of
        // hits below.
        listServers({server("b")});
        const auto step = waitForTask(m_engine->signIn(phone, QStringLiteral("p"), QStringLiteral("co-1"), server("a")));
        // A wrong password carries no message in the step, although the server sent one.
        QCOMPARE(describe(step), QStringLiteral("failed wrong"));
        // A refusal from the known server is final; silence alone leads on to the directory.
        QCOMPARE(m_plain->hits(directoryPath()), 0);
        QCOMPARE(QJsonDocument::fromJson(m_plain->requests().first().body).object().value(QStringLiteral("login")),
                 QJsonValue(number));
    }

    void knownServerSilentAsksTheDirectory()
    {
        // A 503 is silence, so the known server has decided nothing and the search goes on.
        answerLogin("a", 503, {});
        listServers({server("b")});
        answerLogin("b", 200, signedBody("tok-b"));
        const auto step = waitForTask(m_engine->signIn(phone, QStringLiteral("p"), QStringLiteral("co-1"), server("a")));
        QCOMPARE(describe(step), QStringLiteral("signed tok-b"));
        QCOMPARE(m_plain->hits(directoryPath()), 1);
        // On the directory's servers the number is the login and no network is named.
        const TestRequest request = m_plain->requests().last();
        // The last request must be the login on "b". Its whole body is compared, which proves that
        // co-1, meant for the known server, was not passed on.
        QCOMPARE(request.path, loginPath("b"));
        QCOMPARE(QJsonDocument::fromJson(request.body).object(), object("{'login': '+77071234567', 'password': 'p'}"));
    }

    void loginThatIsNoPhone()
    {
        // Tried on the known server as typed (trimmed) ...
        answerLogin("a", 503, {});
        auto step = waitForTask(m_engine->signIn(QStringLiteral(" manager "), QStringLiteral("p"), std::nullopt, server("a")));
        // The known server is silent and the login is no phone number, so the directory cannot be
        // asked and the failure stays "unreachable".
        QCOMPARE(describe(step), QStringLiteral("failed unreachable"));
        QCOMPARE(QJsonDocument::fromJson(m_plain->requests().first().body).object().value(QStringLiteral("login")),
                 QJsonValue(QStringLiteral("manager")));
        // ... and refused at once without one.
        step = waitForTask(m_engine->signIn(QStringLiteral("manager"), QStringLiteral("p"), std::nullopt, std::nullopt));
        QCOMPARE(describe(step), QStringLiteral("failed notPhone"));
        // Counted at the end, so it covers both sign-ins above.
        QCOMPARE(m_plain->hits(directoryPath()), 0);
    }

    void directoryProblems_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("probeAnswers");
        QTest::addColumn<QString>("step");
        // The directory's own limit keeps its message, as a lock on a network server does.
        QTest::newRow("too many tries") << 429 << json("{'error': {'message': 'Подождите 3 минуты'}}") << true
                                        << "failed limited: Подождите 3 минуты";
        QTest::newRow("directory fails") << 500 << QByteArray() << true << "failed unreachable";
        QTest::newRow("bad answer") << 200 << json("{'list': []}") << true << "failed unreachable";
        // Status 0 is this table's sign for a directory that nobody listens on. The probe then
        // tells the cases apart: if it answers, the directory is unreachable; if not, the device
        // is offline.
        QTest::newRow("directory down, internet up") << 0 << QByteArray() << true << "failed unreachable";
        QTest::newRow("no internet") << 0 << QByteArray() << false << "failed offline";
        // An empty list is a valid answer that leaves no server to try, and it is reported the
        // same way as a wrong password.
        QTest::newRow("nobody knows the number") << 200 << json("{'servers': []}") << true << "failed wrong";
    }
    void directoryProblems()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, probeAnswers);
        QFETCH(QString, step);
        if (status != 0)
            m_plain->on("POST", directoryPath(), TestReply::raw(status, body, "application/json"));
        else
            m_directory->setBaseUrl(TestServer::closedUrl(QStringLiteral("/dir/api/v1")));
        // Takes effect in addition to the branch above, so the "no internet" row has both
        // addresses closed.
        if (!probeAnswers)
            m_directory->setProbeUrl(TestServer::closedUrl(QStringLiteral("/generate_204")));
        const auto got = waitForTask(m_engine->signIn(phone, QStringLiteral("p"), std::nullopt, std::nullopt));
        QCOMPARE(describe(got), step);
    }

    void combiningAnswers_data()
    {
        QTest::addColumn<int>("statusA");
        QTest::addColumn<QByteArray>("bodyA");
        QTest::addColumn<int>("statusB");
        QTest::addColumn<QByteArray>("bodyB");
        QTest::addColumn<QString>("step");
        const QByteArray wrong = json("{'error': {'message': 'Неверно'}}");
        QTest::newRow("one accepts, one is silent") << 503 << QByteArray() << 200 << signedBody("tok-b")
                                                    << "signed tok-b";
        // The silent server might have accepted the login, so the password cannot be called wrong
        // yet.
        QTest::newRow("one refuses, one is silent") << 401 << wrong << 504 << QByteArray() << "failed unreachable";
        QTest::newRow("both refuse") << 401 << wrong << 401 << wrong << "failed wrong";
        // The lock and its message outrank the plain refusal from "a"; the next row shows that
        // they outrank silence too.
        QTest::newRow("a lock wins") << 401 << wrong << 429
            << json("{'error': {'message': 'Заблокировано', 'details': {'rule': 'ACCOUNT_LOCKED'}}}")
            << "failed limited: Заблокировано";
        QTest::newRow("a lock wins over silence") << 503 << QByteArray() << 403
            << json("{'error': {'message': 'Заблокировано', 'details': {'rule': 'ACCOUNT_LOCKED'}}}")
            << "failed limited: Заблокировано";
        // A refusal that is not about the credentials says more than "wrong", so it is the one
        // reported, with its message.
        QTest::newRow("another refusal") << 401 << wrong << 403 << json("{'error': {'message': 'Отключён'}}")
                                         << "failed other: Отключён";
        QTest::newRow("200 without a token") << 200 << json("{}") << 401 << wrong << "failed other";
        // "a" sent no network, so its option is named after the host of its address. Both servers
        // reached a step, hence two stars.
        QTest::newRow("two fit: a choice, a nameless one under its host") << 200 << signedBody("tok-a") << 401
            << json("{'error': {'details': {'rule': 'SECOND_FACTOR_REQUIRED', 'challenge': 'ch',"
                    " 'network': {'id': 'co-b', 'name': 'Бэ'}}}}")
            << "choice 127.0.0.1*,Бэ*";
        // The networks offered by "a" have no star because its 409 completed no login, while "b"
        // is already signed in. Options follow the order of the servers in the directory's list.
        QTest::newRow("a fit and a choice") << 409
            << json("{'error': {'details': {'rule': 'NETWORK_CHOICE_REQUIRED', 'networks': [{'id': 'co-1', 'name': 'Один'},"
                    " {'id': 'co-2', 'name': 'Два'}]}}}")
            << 200 << signedBody("tok-b", "{'id': 'co-3', 'name': 'Три'}") << "choice Один,Два,Три*";
    }
    void combiningAnswers()
    {
        QFETCH(int, statusA);
        QFETCH(QByteArray, bodyA);
        QFETCH(int, statusB);
        QFETCH(QByteArray, bodyB);
        QFETCH(QString, step);
        // The order matters: "a" comes first in the expected choices.
        listServers({server("a"), server("b")});
        answerLogin("a", statusA, bodyA);
        answerLogin("b", statusB, bodyB);
        const auto got = waitForTask(m_engine->signIn(phone, QStringLiteral("p"), std::nullopt, std::nullopt));
        QCOMPARE(describe(got), step);
    }

    void attemptsRunAtTheSameTime()
    {
        listServers({server("a"), server("b")});
        // Both answer late; asked one after the other, "b" would hear of it only after "a" answered.
        m_plain->on("POST", loginPath("a"), TestReply::raw(200, signedBody("tok-a"), "application/json").delayed(3s));
        // A 401 with an empty error is a plain refusal, so "a" stays the single fit and no choice
        // is offered.
        m_plain->on("POST", loginPath("b"), TestReply::raw(401, json("{'error': {}}"), "application/json").delayed(3s));
        // The two seconds from init() would run out before the replies, which take three.
        m_engine->setTimeout(10s);
        auto running = m_engine->signIn(phone, QStringLiteral("p"), std::nullopt, std::nullopt);
        // The wait of 2.5 s is shorter than the delay of 3 s. If the servers were asked in turn,
        // "b" would have no hit by then and this would fail.
        QTRY_VERIFY_WITH_TIMEOUT(m_plain->hits(loginPath("a")) == 1 && m_plain->hits(loginPath("b")) == 1, 2500);
        // Neither reply has arrived yet, so both requests were open together.
        QVERIFY(!running.isReady());
        QCOMPARE(describe(waitForTask(std::move(running))), QStringLiteral("signed tok-a"));
    }

    void logosComeWithTheStep()
    {
        m_tls->on("GET", QStringLiteral("/logo-a"), TestReply::raw(200, "logo of a", "image/png"));
        m_tls->on("GET", QStringLiteral("/logo-b"), TestReply::raw(200, "logo of b", "image/png"));
        // Written with real quotation marks; signedBody() passes it through json(), which leaves
        // them alone.
        const QByteArray network = "{\"id\": \"co-1\", \"name\": \"Один\", \"logoUrl\": \"" + logoUrl("a").toUtf8() + "\"}";
        answerLogin("a", 200, signedBody("tok-a", network.constData()));
        const auto single = waitForTask(m_engine->signIn(phone, QStringLiteral("p"), std::nullopt, server("a")));
        const auto &signedIn = std::get<KelmarPhoneSigned>(single);
        QCOMPARE(signedIn.network->logo(), std::optional<QByteArray>("logo of a"));
        // The downloaded logo must also reach the link made from the network, not just the step.
        QCOMPARE(signedIn.network->linkAt(server("a")).logo(), std::optional<QByteArray>("logo of a"));

        // Every network of a choice with its logo; one without an https logo has none.
        const QByteArray choice = "{\"error\": {\"details\": {\"rule\": \"NETWORK_CHOICE_REQUIRED\", \"networks\": ["
                                  "{\"id\": \"co-1\", \"name\": \"Один\", \"logoUrl\": \"" + logoUrl("a").toUtf8() + "\"},"
                                  "{\"id\": \"co-2\", \"name\": \"Два\", \"logoUrl\": \"" + logoUrl("b").toUtf8() + "\"},"
                                  "{\"id\": \"co-3\", \"name\": \"Три\", \"logoUrl\": \"http://127.0.0.1/logo\"}]}}}";
        answerLogin("b", 409, choice);
        const auto step = waitForTask(m_engine->signIn(phone, QStringLiteral("p"), std::nullopt, server("b")));
        // A reference into step, which therefore has to stay alive until the last check.
        const auto &options = std::get<KelmarPhoneChoice>(step).options;
        QCOMPARE(options.size(), 3);
        QCOMPARE(options.at(0).network.logo(), std::optional<QByteArray>("logo of a"));
        QCOMPARE(options.at(1).network.logo(), std::optional<QByteArray>("logo of b"));
        // The address is plain http, so the logo is not loaded, yet the network itself stays in
        // the choice.
        QCOMPARE(options.at(2).network.logo(), std::nullopt);
        // The 409 merely listed the networks, so no option has a step to continue with.
        QVERIFY(!options.at(0).step);
    }

    // --- choosing

    void chooseSignsOutElsewhere()
    {
        listServers({server("a"), server("b")});
        answerLogin("a", 200, signedBody("tok-a", "{'id': 'co-a', 'name': 'А'}"));
        // The first login on "b" asks which of two networks is meant, while "a" signs in at once.
        // This leaves a live token on "a" that has to be ended once another network is chosen.
        answerLogin("b", 409, json("{'error': {'details': {'rule': 'NETWORK_CHOICE_REQUIRED', 'networks': ["
                                   "{'id': 'co-b1', 'name': 'Б1'}, {'id': 'co-b2', 'name': 'Б2'}]}}}"));
        m_plain->on("POST", QStringLiteral("/a/api/v1/auth/logout"), TestReply::json(200, QJsonObject()));
        const auto first = waitForTask(m_engine->signIn(phone, QStringLiteral("p"), std::nullopt, std::nullopt));
        const KelmarPhoneChoice choice = std::get<KelmarPhoneChoice>(first);
        QCOMPARE(describe(first), QStringLiteral("choice А*,Б1,Б2"));

        // The chosen network is asked for on its server, by its id.
        answerLogin("b", 200, signedBody("tok-b2", "{'id': 'co-b2', 'name': 'Б2'}"));
        // Index 2 is Б2, an option without a star, so choose() has to log in again on "b". The
        // reply set above replaces the 409 for that second request.
        const auto chosen = waitForTask(m_engine->choose(choice, choice.options.at(2), phone, QStringLiteral("p")));
        QCOMPARE(describe(chosen), QStringLiteral("signed tok-b2"));
        // "b" was asked twice, first without a network and then with one. The loop keeps
        // overwriting, so the later body remains.
        QByteArray lastToB;
        for (const auto &seen : m_plain->requests()) {
            if (seen.path == loginPath("b"))
                lastToB = seen.body;
        }
        QCOMPARE(QJsonDocument::fromJson(lastToB).object(),
                 object("{'login': '+77071234567', 'password': 'p', 'networkId': 'co-b2'}"));
        // The sign-in on the other server ends, without the choice waiting for it.
        QTRY_COMPARE(m_plain->hits(QStringLiteral("/a/api/v1/auth/logout")), 1);
        // The logout must carry the token from the server that was not chosen; tok-b2 stays valid
        // for the caller.
        for (const auto &seen : m_plain->requests()) {
            if (seen.path.endsWith(QLatin1String("/auth/logout")))
                QCOMPARE(seen.header("authorization"), std::optional<QByteArray>("Bearer tok-a"));
        }
    }

    void chooseAStepAlreadyReached()
    {
        listServers({server("a"), server("b")});
        answerLogin("a", 200, signedBody("tok-a", "{'id': 'co-a', 'name': 'А'}"));
        answerLogin("b", 401, json("{'error': {'details': {'rule': 'SECOND_FACTOR_REQUIRED', 'challenge': 'ch-b',"
                                   " 'network': {'id': 'co-b', 'name': 'Б'}}}}"));
        const auto first = waitForTask(m_engine->signIn(phone, QStringLiteral("p"), std::nullopt, std::nullopt));
        const KelmarPhoneChoice choice = std::get<KelmarPhoneChoice>(first);
        // Counted before choosing, so that the requests caused by choose() can be told from those
        // of signIn().
        const int before = m_plain->requests().size();
        // Index 1 is "b", which already reached its code step. That step is returned as it is, and
        // its challenge ch-b stays in use.
        const auto chosen = waitForTask(m_engine->choose(choice, choice.options.at(1), phone, QStringLiteral("p")));
        QCOMPARE(describe(chosen), QStringLiteral("code ch-b"));
        // Waiting for the logout has to come before the count below, since it may arrive after
        // choose() has finished. It is then the one extra request, which shows that no second
        // login was sent.
        QTRY_COMPARE(m_plain->hits(QStringLiteral("/a/api/v1/auth/logout")), 1);
        QCOMPARE(m_plain->requests().size(), before + 1);
    }

    void lockedTextNamesTheMinutes()
    {
        // 125 seconds are two minutes and five seconds. The text rounds up to 3, so nobody is told
        // to come back too early.
        answerLogin("a", 429, json("{'error': {'message': 'Попробуйте позже', 'details': {'rule': 'ACCOUNT_LOCKED',"
                                   " 'retryAfterSeconds': 125}}}"));
        const auto step = waitForTask(m_engine->signIn(phone, QStringLiteral("p"), std::nullopt, server("a")));
        const auto &failed = std::get<KelmarPhoneFailed>(step);
        QCOMPARE(failed.problem, KelmarPhoneProblem::limited);
        // A known waiting time takes precedence over the server's message, which does not appear
        // in either language.
        QCOMPARE(failed.messageIn(kelmarStringsFor(QStringLiteral("ru"))),
                 QStringLiteral("Слишком много попыток, попробуйте через 3 минуты"));
        // The Kazakh text has a no-break space between the number and its word, so an ordinary
        // space here would fail the comparison.
        QCOMPARE(failed.messageIn(kelmarStringsFor(QStringLiteral("kk"))),
                 QStringLiteral("Әрекет тым көп, 3\u00A0минуттан кейін қайталаңыз"));
        // Without the wait the server's words stand, and without them the table's.
        QCOMPARE((KelmarPhoneFailed{KelmarPhoneProblem::limited, QStringLiteral("Ждите"), std::nullopt})
                     .messageIn(KelmarStrings::instance()),
                 QStringLiteral("Ждите"));
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments. With neither message nor wait, the general text of the chosen language is
        // used.
        QCOMPARE((KelmarPhoneFailed{KelmarPhoneProblem::limited, std::nullopt, std::nullopt})
                     .messageIn(kelmarStringsFor(QStringLiteral("kk"))),
                 QStringLiteral("Әрекет тым көп. 10 минут күтіп, қайталап көріңіз"));
    }
};

QTEST_GUILESS_MAIN(PhoneSignInTest)
#include "phone_sign_in_test.moc"
