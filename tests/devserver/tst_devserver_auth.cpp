// Sign-in, second factor, password change, rights and binding of the local server, over real HTTP.
#include "devserver/dev_server.h"
#include "devserver/totp.h"
#include "peer.h"

#include <QJsonArray>
#include <QTest>
#include <QUrlQuery>

#include <memory>

using namespace devserver;

namespace {

// Steps down error, then details. QJsonValue::toObject gives an empty object for a missing or
// wrongly typed level, so an answer without details leads to a failed comparison in the test and
// not to a crash.
QJsonObject details(const Answer &answer)
{
    return answer.json.value(QStringLiteral("error")).toObject().value(QStringLiteral("details")).toObject();
}

// Keeps the order and any repeats of the server's list. Comparing the result with a one-element
// list therefore proves that this field was complained about and no other was.
QStringList fieldNames(const Answer &answer)
{
    QStringList names;
    for (const QJsonValue &field : details(answer).value(QStringLiteral("fields")).toArray())
        names.append(field.toObject().value(QStringLiteral("field")).toString());
    return names;
}

// Takes the first entry for the field. When the field was not complained about the result is an
// empty array, so a check on its size fails.
QJsonArray reasonsOf(const Answer &answer, const QString &field)
{
    for (const QJsonValue &value : details(answer).value(QStringLiteral("fields")).toArray())
        if (value.toObject().value(QStringLiteral("field")).toString() == field)
            return value.toObject().value(QStringLiteral("reasons")).toArray();
    return {};
}

} // namespace

// Each test, and each data row, gets its own server from init(), because the tests lock accounts,
// spend codes, change passwords and bind devices, and none of that may reach the next one. The
// HTTP answers are the main evidence; the server object supplies the demo accounts, its clock and
// a few direct switches. The state shared within a test is the authorization of peer: login()
// clears it and asPerson() sets it, so the order of calls decides under whose name a bare
// peer->post goes out.
class DevServerAuthTest : public QObject {
    Q_OBJECT

private:
    // Declared before peer so that, should cleanup() not run, the client is still destroyed before
    // the server it talks to.
    std::unique_ptr<DevServer> server;
    std::unique_ptr<Peer> peer;

    // Posts phone and password as typed, with no rewriting on this side. The networkId key is left
    // out when empty, which is how a test asks the server to choose the network or to answer that
    // a choice is needed.
    Answer login(const QString &phone, const QString &password, const QString &networkId = {})
    {
        QJsonObject body{{QStringLiteral("login"), phone}, {QStringLiteral("password"), password}};
        if (!networkId.isEmpty())
            body.insert(QStringLiteral("networkId"), networkId);
        // A token left by an earlier asPerson() must not go along with the sign-in. It also stays
        // out of a second-factor post that directly follows, since those use peer as they find it.
        peer->authorization.clear();
        return peer->post(QStringLiteral("/auth/login"), body);
    }
    // Returns a copy, so a holder taken at the start of a test keeps the old password even after
    // the test has changed it on the server. A key that is not in the demo data gives a
    // default-made account.
    DemoAccount account(const char *key) const { return server->demo().accounts.value(QLatin1String(key)); }
    // Empty when the answer carries no accessToken, as with a refused sign-in, so tests check for
    // emptiness before relying on it.
    QString tokenOf(const Answer &answer) const { return answer.json.value(QStringLiteral("accessToken")).toString(); }
    // Any method other than "GET" is sent as a POST, and the body is ignored for a GET. The token
    // stays set on peer afterwards, until the next login() or asPerson() replaces it.
    Answer asPerson(const QString &token, const QByteArray &method, const QString &path, const QJsonObject &body = {})
    {
        peer->authorization = QStringLiteral("Bearer ") + token;
        return method == "GET" ? peer->get(path) : peer->post(path, body);
    }

private slots:
    // Runs before each test function and each data row, but after the matching _data function. A
    // failed start ends init() here and the test function is then not run.
    void init()
    {
        server = std::make_unique<DevServer>(Config::forTests());
        QString error;
        QVERIFY2(server->start(&error), qPrintable(error));
        // The address is read after the start has succeeded, so the client is bound to a server
        // that is already listening.
        peer = std::make_unique<Peer>(server->baseUrl());
    }

    // The client goes first, so its connections are gone before the server is torn down. Both
    // resets are harmless when init() stopped early and peer was never made.
    void cleanup()
    {
        peer.reset();
        server.reset();
    }

    void totpFollowsRfc6238_data()
    {
        QTest::addColumn<qint64>("time");
        QTest::addColumn<QString>("code");
        // RFC 6238 appendix B, HMAC-SHA1 with the 20-byte ASCII secret, eight digits.
        QTest::newRow("59") << qint64(59) << "94287082";
        // This code begins with a zero, which is why codes are kept and compared as text: as a
        // number it would lose a digit.
        QTest::newRow("1111111109") << qint64(1111111109) << "07081804";
        QTest::newRow("1111111111") << qint64(1111111111) << "14050471";
        QTest::newRow("1234567890") << qint64(1234567890) << "89005924";
        QTest::newRow("2000000000") << qint64(2000000000) << "69279037";
        // This time does not fit in 32 bits, so the row fails if the seconds are narrowed anywhere
        // on the way to the counter.
        QTest::newRow("20000000000") << qint64(20000000000) << "65353130";
    }

    // Checks the full code, the six-digit form and the tolerance of match() from one table. For
    // the row 59 the counter is 59 / 30 = 1 and the eight-digit code is 94287082.
    void totpFollowsRfc6238()
    {
        QFETCH(qint64, time);
        QFETCH(QString, code);
        const QByteArray secret("12345678901234567890");
        const QDateTime at = QDateTime::fromSecsSinceEpoch(time, Qt::UTC);
        QCOMPARE(Totp::code(secret, Totp::counterAt(at), 8), code);
        // Both lengths are the same number cut to its last digits, so six digits are the
        // right-hand end of eight: 94287082 gives 287082.
        QCOMPARE(Totp::codeAt(secret, at), code.right(6));
        // Asked at 59 + 30 = 89 seconds, the current counter is 2, yet the code of counter 1 still
        // matches. The result is the counter the code belongs to, not the one of the moment asked.
        QCOMPARE(Totp::match(secret, code.right(6), at.addSecs(30)), std::optional<qint64>(Totp::counterAt(at)));
        // At 59 + 90 = 149 seconds the current counter is 4, three steps on, and the code is
        // refused.
        QCOMPARE(Totp::match(secret, code.right(6), at.addSecs(90)), std::nullopt);
    }

    // Twenty bytes are 160 bits, which makes 32 letters of five bits and needs no padding.
    void base32()
    {
        QCOMPARE(Totp::base32("12345678901234567890"), QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ"));
        // Decoding has to forgive what people type: lower case, spaces, hyphens and trailing
        // padding. Sixteen letters carry 80 bits, hence the ten bytes expected.
        QCOMPARE(Totp::fromBase32(QStringLiteral("gezd gnbv-gy3t qojq====")), std::optional<QByteArray>("1234567890"));
        // The digit 1 is not in the base32 alphabet, and one bad character voids the whole text
        // instead of being skipped.
        QCOMPARE(Totp::fromBase32(QStringLiteral("GEZ1")), std::nullopt);
    }

    // Follows one token from sign-in through the reading requests to sign-out. The administrator
    // has no second factor and belongs to one network, so the first answer already holds the
    // token.
    void plainSignIn()
    {
        const Answer signedIn = login(server->adminPhone(), server->adminPassword());
        QCOMPARE(signedIn.status, 200);
        const QString token = tokenOf(signedIn);
        QVERIFY(!token.isEmpty());
        QCOMPARE(signedIn.json.value(QStringLiteral("network")).toObject().value(QStringLiteral("id")).toString(), server->demo().companyId);

        const Answer me = asPerson(token, "GET", QStringLiteral("/me"));
        QCOMPARE(me.status, 200);
        QVERIFY(me.json.value(QStringLiteral("permissions")).toArray().contains(QStringLiteral("device.manage")));
        QVERIFY(!me.json.value(QStringLiteral("user")).toObject().value(QStringLiteral("displayName")).toString().isEmpty());

        // The demo data has a restaurant of a second network too; exactly one entry here shows
        // that the list is cut to the network of the token.
        const QJsonArray restaurants = asPerson(token, "GET", QStringLiteral("/restaurants")).json.value(QStringLiteral("items")).toArray();
        QCOMPARE(restaurants.size(), 1);
        QCOMPARE(restaurants.first().toObject().value(QStringLiteral("id")).toString(), server->demo().restaurantId);
        const QJsonArray stations = asPerson(token, "GET", QStringLiteral("/production-stations")).json.value(QStringLiteral("items")).toArray();
        // The station that is switched off is listed as well, marked by its active flag, so a
        // client has to look at the flag and not just at the list.
        QCOMPARE(stations.size(), 4);
        int inactive = 0;
        // A station without the flag counts as inactive, because toBool() gives false for a
        // missing value.
        for (const QJsonValue &station : stations)
            inactive += station.toObject().value(QStringLiteral("active")).toBool() ? 0 : 1;
        QCOMPARE(inactive, 1);

        QCOMPARE(asPerson(token, "POST", QStringLiteral("/auth/logout")).status, 200);
        // Signing out ends the token at once: reading with it fails, and so does a second
        // sign-out, which needs a valid token like any other request.
        QCOMPARE(asPerson(token, "GET", QStringLiteral("/me")).status, 401);
        QCOMPARE(asPerson(token, "POST", QStringLiteral("/auth/logout")).status, 401);
    }

    // The rows are one and the same number, written with the country code, with the leading 8 used
    // at home, and as the bare ten digits. They have to stay equal to the administrator's phone in
    // the demo data.
    void phoneForms_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("grouped") << "+7 701 000 00 01";
        QTest::newRow("from 8") << "8 (701) 000-00-01";
        QTest::newRow("ten digits") << "7010000001";
    }

    // The sign-in succeeds only if the server brings the typed form to the stored number before it
    // looks for the account.
    void phoneForms()
    {
        QFETCH(QString, typed);
        QCOMPARE(login(typed, server->adminPassword()).status, 200);
    }

    // Five wrong passwords lock an account: the first four are answered 401 and the fifth already
    // 429. The attempt with an unknown login goes first and does not count towards the
    // administrator's five.
    void wrongPasswordsLockTheAccount()
    {
        // Its message is kept as the pattern that the answers for an existing login are compared
        // with below.
        const Answer unknown = login(QStringLiteral("+77015550000"), QStringLiteral("whatever-1"));
        QCOMPARE(unknown.status, 401);
        QCOMPARE(unknown.errorCode(), QStringLiteral("INVALID_CREDENTIALS"));
        for (int i = 0; i < 4; ++i) {
            const Answer wrong = login(server->adminPhone(), QStringLiteral("not-the-password"));
            QCOMPARE(wrong.status, 401);
            QCOMPARE(wrong.errorMessage(), unknown.errorMessage());  // no hint whether the login exists
        }
        // The fifth wrong attempt. The lock shows in the answer to the attempt that causes it, not
        // from the next one on.
        const Answer locked = login(server->adminPhone(), QStringLiteral("not-the-password"));
        QCOMPARE(locked.status, 429);
        QCOMPARE(locked.errorRule(), QStringLiteral("ACCOUNT_LOCKED"));
        const double seconds = details(locked).value(QStringLiteral("retryAfterSeconds")).toDouble();
        // The lock lasts 900 seconds. The lower bound leaves room for a slow run, while still
        // ruling out a much shorter lock.
        QVERIFY(seconds > 800 && seconds <= 900);
        QVERIFY(details(locked).value(QStringLiteral("lockedUntil")).isString());
        // Header and body must tell the same whole number of seconds, since a client may read
        // either one.
        QCOMPARE(locked.header("retry-after").toInt(), int(seconds));
        // Locked means locked, also for the right password.
        QCOMPARE(login(server->adminPhone(), server->adminPassword()).errorRule(), QStringLiteral("ACCOUNT_LOCKED"));

        // This account is locked from the start of the server, so its right password meets the
        // lock with no failed attempts beforehand.
        const Answer seeded = login(account("locked").phone, account("locked").password);
        QCOMPARE(seeded.status, 429);
        QVERIFY(details(seeded).value(QStringLiteral("retryAfterSeconds")).toDouble() > 0);
    }

    // With a second factor a right password yields a 401 that carries a challenge, and the token
    // comes only for challenge plus code. The test then shows what is used up by success
    // (challenge, code and backup code) and what survives a wrong code (the challenge).
    void secondFactorWithCodes()
    {
        const DemoAccount holder = account("totp");
        const Answer asked = login(holder.phone, holder.password);
        QCOMPARE(asked.status, 401);
        QCOMPARE(asked.errorRule(), QStringLiteral("SECOND_FACTOR_REQUIRED"));
        const QString challenge = details(asked).value(QStringLiteral("challenge")).toString();
        QVERIFY(!challenge.isEmpty());
        // This account already has an authenticator, so a code is asked for; authenticatorSetUp
        // covers the case where the flag is true.
        QCOMPARE(details(asked).value(QStringLiteral("enrol")).toBool(), false);
        QCOMPARE(details(asked).value(QStringLiteral("network")).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Vemba Demo"));

        const Answer wrong = peer->post(QStringLiteral("/auth/login/second-factor"), {{QStringLiteral("challenge"), challenge}, {QStringLiteral("code"), QStringLiteral("000000")}});
        // A wrong code is a field error and not a 401. The challenge stays usable, which the next
        // post with the right code depends on.
        QCOMPARE(wrong.status, 422);
        QCOMPARE(fieldNames(wrong), QStringList{QStringLiteral("code")});
        // Made from the server's own clock, because the server judges the code by that clock and
        // it can differ from the machine's.
        const QString code = Totp::codeAt(holder.totpSecret, server->network().now());
        const Answer passed = peer->post(QStringLiteral("/auth/login/second-factor"), {{QStringLiteral("challenge"), challenge}, {QStringLiteral("code"), code}});
        QCOMPARE(passed.status, 200);
        QVERIFY(!tokenOf(passed).isEmpty());
        QCOMPARE(asPerson(tokenOf(passed), "GET", QStringLiteral("/me")).status, 200);
        // The challenge is used up, and the same code does not open a second sign-in.
        QCOMPARE(peer->post(QStringLiteral("/auth/login/second-factor"), {{QStringLiteral("challenge"), challenge}, {QStringLiteral("code"), code}}).errorRule(),
                 QStringLiteral("SECOND_FACTOR_CHALLENGE_EXPIRED"));
        // A new challenge is needed here: with the used one the refusal would come from the
        // challenge and would prove nothing about the spent code.
        const QString again = details(login(holder.phone, holder.password)).value(QStringLiteral("challenge")).toString();
        QCOMPARE(peer->post(QStringLiteral("/auth/login/second-factor"), {{QStringLiteral("challenge"), again}, {QStringLiteral("code"), code}}).status, 422);

        // A backup code works once, typed in any case and without its hyphen.
        const QString backup = holder.backupCodes.first().toLower().remove(QLatin1Char('-'));
        // Still the challenge that has just seen one refused code, so a backup code can follow a
        // failed attempt without a new sign-in.
        QCOMPARE(peer->post(QStringLiteral("/auth/login/second-factor"), {{QStringLiteral("challenge"), again}, {QStringLiteral("code"), backup}}).status, 200);
        const QString third = details(login(holder.phone, holder.password)).value(QStringLiteral("challenge")).toString();
        // Again under a fresh challenge, so the 422 can only be due to the backup code having been
        // spent.
        QCOMPARE(peer->post(QStringLiteral("/auth/login/second-factor"), {{QStringLiteral("challenge"), third}, {QStringLiteral("code"), backup}}).status, 422);
    }

    // A challenge ends in two ways besides success, by too many wrong codes and by age, and both
    // are reported with the same rule. A client then has to start again with the password.
    void wrongCodesAndTimeEndTheChallenge()
    {
        const DemoAccount holder = account("totp");
        QString challenge = details(login(holder.phone, holder.password)).value(QStringLiteral("challenge")).toString();
        // The five answers are not looked at. What counts is the next post, where even the right
        // code no longer helps.
        for (int i = 0; i < 5; ++i)
            peer->post(QStringLiteral("/auth/login/second-factor"), {{QStringLiteral("challenge"), challenge}, {QStringLiteral("code"), QStringLiteral("111111")}});
        const QString code = Totp::codeAt(holder.totpSecret, server->network().now());
        QCOMPARE(peer->post(QStringLiteral("/auth/login/second-factor"), {{QStringLiteral("challenge"), challenge}, {QStringLiteral("code"), code}}).errorRule(),
                 QStringLiteral("SECOND_FACTOR_CHALLENGE_EXPIRED"));

        // A new sign-in supplies a new challenge, as the first cannot be revived. The code made
        // above was refused together with its challenge, so it has not been spent by a sign-in.
        challenge = details(login(holder.phone, holder.password)).value(QStringLiteral("challenge")).toString();
        // Ages the open challenges directly, so the test need not wait for their lifetime to pass.
        server->network().accounts().expireChallenges();
        const Answer expired = peer->post(QStringLiteral("/auth/login/second-factor"), {{QStringLiteral("challenge"), challenge}, {QStringLiteral("code"), code}});
        QCOMPARE(expired.status, 401);
        QCOMPARE(expired.errorRule(), QStringLiteral("SECOND_FACTOR_CHALLENGE_EXPIRED"));
    }

    // The path of an account that must have an authenticator and has none yet: password, then
    // setup for the secret, then confirm with a code made from it. The challenge from the password
    // step carries through all of them.
    void authenticatorSetUp()
    {
        const DemoAccount holder = account("enrol");
        const Answer asked = login(holder.phone, holder.password);
        QCOMPARE(asked.errorRule(), QStringLiteral("SECOND_FACTOR_REQUIRED"));
        QCOMPARE(details(asked).value(QStringLiteral("enrol")).toBool(), true);
        const QString challenge = details(asked).value(QStringLiteral("challenge")).toString();
        // Until setup has run there is nothing to check a code against, so both code endpoints
        // answer 409. A 422 would wrongly say that the code had been judged.
        QCOMPARE(peer->post(QStringLiteral("/auth/login/second-factor/confirm"), {{QStringLiteral("challenge"), challenge}, {QStringLiteral("code"), QStringLiteral("123456")}}).status, 409);
        QCOMPARE(peer->post(QStringLiteral("/auth/login/second-factor"), {{QStringLiteral("challenge"), challenge}, {QStringLiteral("code"), QStringLiteral("123456")}}).status, 409);

        const Answer setup = peer->post(QStringLiteral("/auth/login/second-factor/setup"), {{QStringLiteral("challenge"), challenge}});
        QCOMPARE(setup.status, 200);
        // In an otpauth address the kind sits where the host would be and the account label is the
        // path. The path is decoded before the phone is looked for, since characters in it may be
        // percent-encoded.
        const QUrl uri(setup.json.value(QStringLiteral("otpauthUri")).toString());
        QCOMPARE(uri.scheme(), QStringLiteral("otpauth"));
        QCOMPARE(uri.host(), QStringLiteral("totp"));
        QVERIFY(uri.path(QUrl::FullyDecoded).contains(holder.phone));
        const QUrlQuery query(uri);
        const QString secretText = query.queryItemValue(QStringLiteral("secret"));
        // The key is the same secret for typing by hand, grouped with spaces; without them it has
        // to equal the secret of the address.
        QCOMPARE(setup.json.value(QStringLiteral("key")).toString().remove(QLatin1Char(' ')), secretText);
        QCOMPARE(query.queryItemValue(QStringLiteral("digits")), QStringLiteral("6"));
        QCOMPARE(query.queryItemValue(QStringLiteral("period")), QStringLiteral("30"));
        QCOMPARE(setup.json.value(QStringLiteral("account")).toString(), QStringLiteral("+7 701 000 00 03"));
        const QByteArray secret = *Totp::fromBase32(secretText);
        // The 20 bytes appear as 32 base32 letters in the address.
        QCOMPARE(secret.size(), 20);

        // A wrong first code ends neither the challenge nor the set-up: the secret read above is
        // still the one confirmed next.
        QCOMPARE(peer->post(QStringLiteral("/auth/login/second-factor/confirm"), {{QStringLiteral("challenge"), challenge}, {QStringLiteral("code"), QStringLiteral("000000")}}).status, 422);
        const QString code = Totp::codeAt(secret, server->network().now());
        // Confirming also completes the sign-in, so the answer holds a token next to the backup
        // codes and no further login is needed.
        const Answer confirmed = peer->post(QStringLiteral("/auth/login/second-factor/confirm"), {{QStringLiteral("challenge"), challenge}, {QStringLiteral("code"), code}});
        QCOMPARE(confirmed.status, 200);
        QCOMPARE(confirmed.json.value(QStringLiteral("backupCodes")).toArray().size(), 10);
        QVERIFY(!tokenOf(confirmed).isEmpty());

        // From now on the account asks for a code, and a backup code of the set-up works.
        const Answer next = login(holder.phone, holder.password);
        QCOMPARE(details(next).value(QStringLiteral("enrol")).toBool(), false);
        // Taken from the middle of the ten, so the codes do not have to be used in their order.
        const QString backup = confirmed.json.value(QStringLiteral("backupCodes")).toArray().at(3).toString();
        QCOMPARE(peer->post(QStringLiteral("/auth/login/second-factor"),
                            {{QStringLiteral("challenge"), details(next).value(QStringLiteral("challenge"))}, {QStringLiteral("code"), backup}})
                     .status,
                 200);
    }

    // A temporary password signs in with 200 and a real token, but that token is refused for
    // ordinary requests until the password has been changed with it.
    void temporaryPassword()
    {
        const DemoAccount holder = account("temporary");
        const Answer signedIn = login(holder.phone, holder.password);
        QCOMPARE(signedIn.status, 200);
        QCOMPARE(signedIn.json.value(QStringLiteral("passwordChangeRequired")).toBool(), true);
        const QString token = tokenOf(signedIn);
        const Answer me = asPerson(token, "GET", QStringLiteral("/me"));
        QCOMPARE(me.status, 403);
        QCOMPARE(me.errorRule(), QStringLiteral("PASSWORD_CHANGE_REQUIRED"));
        QCOMPARE(asPerson(token, "GET", QStringLiteral("/restaurants")).errorRule(), QStringLiteral("PASSWORD_CHANGE_REQUIRED"));

        // The current password is right here, so the complaint is about the new one alone; the
        // request after it turns this round with a good new password and a wrong current one.
        const Answer weak = asPerson(token, "POST", QStringLiteral("/auth/password"),
                                     {{QStringLiteral("currentPassword"), holder.password}, {QStringLiteral("newPassword"), QStringLiteral("short")}});
        QCOMPARE(weak.status, 422);
        QCOMPARE(fieldNames(weak), QStringList{QStringLiteral("newPassword")});
        QCOMPARE(reasonsOf(weak, QStringLiteral("newPassword")).size(), 2);  // too short, no digit
        const Answer wrongCurrent = asPerson(token, "POST", QStringLiteral("/auth/password"),
                                             {{QStringLiteral("currentPassword"), QStringLiteral("guess")}, {QStringLiteral("newPassword"), QStringLiteral("kitchen-2027")}});
        QCOMPARE(fieldNames(wrongCurrent), QStringList{QStringLiteral("currentPassword")});
        QCOMPARE(asPerson(token, "POST", QStringLiteral("/auth/password"),
                          {{QStringLiteral("currentPassword"), holder.password}, {QStringLiteral("newPassword"), QStringLiteral("kitchen-2027")}})
                     .status,
                 200);
        // The same token as before the change: the block is lifted without a new sign-in.
        QCOMPARE(asPerson(token, "GET", QStringLiteral("/me")).status, 200);
        QCOMPARE(login(holder.phone, holder.password).status, 401);
        QCOMPARE(login(holder.phone, QStringLiteral("kitchen-2027")).json.value(QStringLiteral("passwordChangeRequired")).toBool(), false);
    }

    // Changing a temporary password on an account with an authenticator needs a code as well,
    // although a code was already given to sign in.
    void temporaryPasswordWithSecondFactorNeedsACode()
    {
        const DemoAccount holder = account("totpTemporary");
        const QString challenge = details(login(holder.phone, holder.password)).value(QStringLiteral("challenge")).toString();
        const QString code = Totp::codeAt(holder.totpSecret, server->network().now());
        const Answer signedIn = peer->post(QStringLiteral("/auth/login/second-factor"), {{QStringLiteral("challenge"), challenge}, {QStringLiteral("code"), code}});
        QCOMPARE(signedIn.status, 200);
        const QString token = tokenOf(signedIn);
        QCOMPARE(asPerson(token, "GET", QStringLiteral("/me")).errorRule(), QStringLiteral("PASSWORD_CHANGE_REQUIRED"));
        const QJsonObject change{{QStringLiteral("currentPassword"), holder.password}, {QStringLiteral("newPassword"), QStringLiteral("kitchen-2027")}};
        const Answer withoutCode = asPerson(token, "POST", QStringLiteral("/auth/password"), change);
        // Both passwords in this request are acceptable, so the missing code is the single field
        // named.
        QCOMPARE(fieldNames(withoutCode), QStringList{QStringLiteral("code")});
        QJsonObject withCode = change;
        // Computed anew, but within the same 30-second step it equals the code used for the
        // sign-in. The password change therefore has to accept a code that a second sign-in would
        // refuse.
        withCode.insert(QStringLiteral("code"), Totp::codeAt(holder.totpSecret, server->network().now()));
        QCOMPARE(asPerson(token, "POST", QStringLiteral("/auth/password"), withCode).status, 200);
        QCOMPARE(asPerson(token, "GET", QStringLiteral("/me")).status, 200);
    }

    // Three rules in turn: binding needs a right of its own, a login known in two networks has to
    // choose one, and a network admits its own people only.
    void rightsAndNetworks()
    {
        const Answer manager = login(account("noBind").phone, account("noBind").password);
        QCOMPARE(manager.status, 200);
        const QJsonArray permissions = asPerson(tokenOf(manager), "GET", QStringLiteral("/me")).json.value(QStringLiteral("permissions")).toArray();
        QVERIFY(!permissions.contains(QStringLiteral("device.manage")));
        const Answer bind = asPerson(tokenOf(manager), "POST", QStringLiteral("/devices/bind"),
                                     {{QStringLiteral("restaurantId"), server->demo().restaurantId}, {QStringLiteral("kind"), QStringLiteral("ASSEMBLY")}, {QStringLiteral("name"), QStringLiteral("Сборка")}});
        // 403 is the answer to the missing right; trouble with the fields would be 422, as in
        // bindingChecksItsFields.
        QCOMPARE(bind.status, 403);
        QCOMPARE(login(QStringLiteral("manager"), account("noBind").password).status, 200);  // a short login works too

        const DemoAccount both = account("twoNetworks");
        const Answer choose = login(both.phone, both.password);
        // The password was right, but with two networks the server does not pick one. It issues no
        // token yet and lists the choices instead.
        QCOMPARE(choose.status, 409);
        QCOMPARE(choose.errorRule(), QStringLiteral("NETWORK_CHOICE_REQUIRED"));
        const QJsonArray networks = details(choose).value(QStringLiteral("networks")).toArray();
        QCOMPARE(networks.size(), 2);
        QCOMPARE(networks.at(1).toObject().value(QStringLiteral("id")).toString(), server->demo().secondCompanyId);
        QVERIFY(!networks.at(1).toObject().value(QStringLiteral("name")).toString().isEmpty());
        // The choice is made by sending the whole sign-in again with networkId; nothing from the
        // first answer has to be carried over except that id.
        const Answer second = login(both.phone, both.password, server->demo().secondCompanyId);
        QCOMPARE(second.status, 200);
        const QJsonArray branches = asPerson(tokenOf(second), "GET", QStringLiteral("/restaurants")).json.value(QStringLiteral("items")).toArray();
        QCOMPARE(branches.size(), 1);
        QCOMPARE(branches.first().toObject().value(QStringLiteral("id")).toString(), server->demo().secondRestaurantId);
        // The password is right but the administrator is not in that network, which is answered
        // with the same 401 as wrong credentials.
        QCOMPARE(login(server->adminPhone(), server->adminPassword(), server->demo().secondCompanyId).status, 401);
    }

    // Follows a device from binding through its settings to unbinding. Binding is done with a
    // person's token, and everything afterwards with the device token from the answer.
    void bindingIssuesADeviceToken()
    {
        const QString token = tokenOf(login(server->adminPhone(), server->adminPassword()));
        const Answer bound = asPerson(token, "POST", QStringLiteral("/devices/bind"),
                                      {{QStringLiteral("restaurantId"), server->demo().restaurantId}, {QStringLiteral("kind"), QStringLiteral("KDS_STATION")},
                                       {QStringLiteral("stationId"), server->demo().hotStationId}, {QStringLiteral("name"), QStringLiteral(" Горячий 1 ")}});
        QCOMPARE(bound.status, 201);
        const QString deviceToken = bound.json.value(QStringLiteral("deviceToken")).toString();
        QVERIFY(!deviceToken.isEmpty());

        // A second client, so the device's authorization stays in place while asPerson() keeps
        // changing that of peer.
        Peer device(server->baseUrl());
        device.authorization = QStringLiteral("Device ") + deviceToken;
        const Answer me = device.get(QStringLiteral("/devices/me"));
        QCOMPARE(me.status, 200);
        QCOMPARE(me.json.value(QStringLiteral("kind")).toString(), QStringLiteral("KDS_STATION"));
        // The name was sent with a space at each end, so this shows that it is trimmed before it
        // is stored.
        QCOMPARE(me.json.value(QStringLiteral("name")).toString(), QStringLiteral("Горячий 1"));
        QCOMPARE(me.json.value(QStringLiteral("stationName")).toString(), QStringLiteral("Горячий цех"));
        QCOMPARE(me.json.value(QStringLiteral("restaurantName")).toString(), QStringLiteral("Филиал на Абая"));
        QCOMPARE(me.json.value(QStringLiteral("companyId")).toString(), server->demo().companyId);
        QCOMPARE(me.json.value(QStringLiteral("screenTheme")).toString(), QStringLiteral("DARK"));
        // isNull() is false for a missing key, so the field has to be present with an explicit
        // null. The same holds for voice after the patch below.
        QVERIFY(me.json.value(QStringLiteral("branchEdgeUrl")).isNull());
        QCOMPARE(me.json.value(QStringLiteral("voice")).toObject().value(QStringLiteral("events")).toArray().size(), 5);

        const QString id = me.json.value(QStringLiteral("id")).toString();
        // Changes the settings on the server side. The device sees them at its next read with the
        // same token and is not bound again.
        server->patchDevice(id, {{QStringLiteral("voice"), QJsonValue::Null}, {QStringLiteral("readyUndoSeconds"), 0}});
        const Answer patched = device.get(QStringLiteral("/devices/me"));
        QVERIFY(patched.json.value(QStringLiteral("voice")).isNull());
        QCOMPARE(patched.json.value(QStringLiteral("readyUndoSeconds")).toInt(), 0);

        // The device token is not a person's token, and the other way round.
        QCOMPARE(device.get(QStringLiteral("/me")).status, 401);
        QCOMPARE(asPerson(token, "GET", QStringLiteral("/devices/me")).status, 401);

        // Unbinding voids the token at once. The return value tells whether there was such a
        // device, hence false for the second call with the same id.
        QVERIFY(server->unbindDevice(id));
        const Answer revoked = device.get(QStringLiteral("/devices/me"));
        QCOMPARE(revoked.status, 401);
        QCOMPARE(revoked.errorCode(), QStringLiteral("UNAUTHORIZED"));
        QVERIFY(!server->unbindDevice(id));
    }

    // Runs before init(), when no server exists, so the ids are written out here and cannot be
    // taken from demo(). They have to match the demo data.
    void bindingChecksItsFields_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("field");
        // An acceptable body; each row spoils a single field of it, so the field named in the
        // answer can be traced to that change.
        const QJsonObject good{{QStringLiteral("restaurantId"), QStringLiteral("r-abay")}, {QStringLiteral("kind"), QStringLiteral("KDS_STATION")},
                               {QStringLiteral("stationId"), QStringLiteral("st-cold")}, {QStringLiteral("name"), QStringLiteral("Холодный")}};
        // Works on a copy, so the rows do not affect each other. An undefined value means that the
        // key is left out altogether, which differs from sending it as null.
        auto with = [&](const char *key, QJsonValue value) {
            QJsonObject body = good;
            if (value.isUndefined())
                body.remove(QLatin1String(key));
            else
                body.insert(QLatin1String(key), value);
            return body;
        };
        // Spaces alone count as no name, because the name is trimmed before it is checked.
        QTest::newRow("no name") << with("name", QStringLiteral("   ")) << "name";
        QTest::newRow("unknown kind") << with("kind", QStringLiteral("PRINTER")) << "kind";
        // This kind works for one station, so leaving out stationId is an error for it.
        QTest::newRow("station without station") << with("stationId", QJsonValue::Undefined) << "stationId";
        QTest::newRow("station of another branch") << with("stationId", QStringLiteral("st-dostyk-bar")) << "stationId";
        QTest::newRow("station switched off") << with("stationId", QStringLiteral("st-tandyr")) << "stationId";
        // The body keeps a station of the first branch, so the server may object to stationId too.
        // That is why the test looks for the field among those named and does not demand it alone.
        QTest::newRow("branch of another network") << with("restaurantId", QStringLiteral("r-dostyk")) << "restaurantId";
    }

    void bindingChecksItsFields()
    {
        QFETCH(QJsonObject, body);
        QFETCH(QString, field);
        const QString token = tokenOf(login(server->adminPhone(), server->adminPassword()));
        const Answer refused = asPerson(token, "POST", QStringLiteral("/devices/bind"), body);
        QCOMPARE(refused.status, 422);
        QVERIFY2(fieldNames(refused).contains(field), qPrintable(fieldNames(refused).join(QLatin1Char(','))));
        // A refused request must leave nothing behind. No device exists in a fresh server, so the
        // list has to be still empty.
        QVERIFY(server->network().devices().all().isEmpty());
    }
};

// Supplies main() with a QCoreApplication, which is enough for sockets and timers and needs no
// display. The moc include below is needed because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(DevServerAuthTest)
#include "tst_devserver_auth.moc"
