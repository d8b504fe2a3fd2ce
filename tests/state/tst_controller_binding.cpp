// Pairing a screen against the real local server: the administrator's phone sign-in with every
// second-factor path, binding, unpairing, leaving the network and a server address typed by hand.
#include "server_fixture.h"
#include "totp_code.h"

#include "../connect/qr_decode.h"

#include "kit/connect/network_directory.h"
#include "kit/connect/phone_sign_in.h"
#include "kit/connect/qr_code.h"
#include "kit/connect/sign_in_flow.h"
#include "devserver/faults.h"
#include "kit/i18n/kelmar_strings.h"
#include "app/i18n/strings.h"
#include "kit/net/api_exception.h"
#include "kit/net/offline_exception.h"
#include "app/net/server_address.h"
#include "app/state/controller_errors.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QSignalSpy>
#include <QTcpServer>
#include <QUrlQuery>

using devserver::FaultRule;

namespace {

// Gives an address where nothing listens, so a connection is refused at once instead of running
// into a timeout. Port 0 lets the system pick a free port, and it must be read before close(),
// after which serverPort() returns 0.
QString closedOrigin()
{
    QTcpServer listener;
    listener.listen(QHostAddress::LocalHost, 0);
    const quint16 port = listener.serverPort();
    listener.close();
    return QStringLiteral("http://127.0.0.1:") + QString::number(port);
}

// Unwraps the reply a test expects next. An empty optional means the sign-in is complete, so it is
// as wrong here as another reply type. It uses qFatal because QVERIFY returns without a value and
// cannot stand in a function that returns a Reply.
template<typename Reply>
Reply as(const std::optional<KelmarSignInReply> &reply)
{
    if (!reply)
        qFatal("signed in where a reply was expected");
    if (!std::holds_alternative<Reply>(*reply)) {
        // A failure is printed with its message, which says more than the bare index of the
        // variant below.
        if (const auto *failed = std::get_if<KelmarSignInFailed>(&*reply))
            qFatal("failed: %s", qPrintable(failed->message));
        qFatal("another reply (%d)", int(reply->index()));
    }
    return std::get<Reply>(*reply);
}

// A screen to pair: the local server plays the network's server and the directory.
struct Pairing : ServerFixture
{
    // What `failed` was handed, in order: the failure's type.
    QStringList failures;

    // Without a directory the controller gets an empty directory address. A store passed in
    // replaces the fixture's in-memory one, so p.secure then stays empty; the tests that read
    // p.secure->values rely on the default.
    explicit Pairing(bool withDirectory = true, std::unique_ptr<SecureStore> store = {})
    {
        KdsControllerOptions options = quick();
        options.secure = std::move(store);
        build(std::move(options), withDirectory ? server->base() : QString());
        // The internet probe is pointed at the local server before start(), so the verdict about
        // the connection doesn't depend on the network of the machine running the tests.
        directory->setProbeUrl(server->origin().toString() + QStringLiteral("/generate_204"));
        directory->setTimeout(2s);
        start();
        KdsControllerTestSeam::phone(*controller).setTimeout(2s);
    }

    // An unknown key gives a default-made account rather than an error, so a misspelt key shows up
    // later as a failed sign-in.
    devserver::DemoAccount account(const char *key) const
    {
        return server->demo().accounts.value(QLatin1String(key));
    }

    // Turns a failure into a reply the way the bind screen does, and notes its type.
    KelmarSignInFailed failed(std::exception_ptr error)
    {
        // The language is read when the failure happens, so a test has to choose it before signing
        // in.
        const Strings &strings = stringsFor(language->code());
        KelmarSignInFailed reply;
        // Rethrowing is the way to get the real type back out of an exception_ptr. The handler for
        // std::exception stands last, because placed earlier it would catch the more specific
        // types derived from it.
        try {
            std::rethrow_exception(error);
        } catch (const BindNotAllowed &) {
            failures.append(QStringLiteral("BindNotAllowed"));
            reply.message = strings.common().bindNoRight();
        } catch (const OfflineException &) {
            failures.append(QStringLiteral("OfflineException"));
            reply.message = strings.common().cannotReachVemba();
            reply.canRetry = true;
        } catch (const ApiException &e) {
            failures.append(QStringLiteral("ApiException ") + QString::number(e.status()) + u' ' + e.code());
            reply.message = e.userMessage(strings.common());
            // The two flags exclude each other. An expired challenge sends the user back to the
            // start even if its status is 401; a wrong code, 422 with VALIDATION_FAILED, keeps the
            // user on the current step.
            reply.restart = e.rule() == u"SECOND_FACTOR_CHALLENGE_EXPIRED";
            reply.atPassword = !reply.restart
                && (e.status() == 401 || e.rule() == u"ACCOUNT_LOCKED" || e.code() == u"VALIDATION_FAILED");
        } catch (const std::exception &e) {
            failures.append(QString::fromUtf8(e.what()));
            reply.message = strings.common().serverError();
        }
        return reply;
    }

    // An empty result means signed in. The handler also serves the later steps, so a failure of
    // code.send() lands in the same list. It captures this, so the replies must not be used after
    // the Pairing is gone.
    std::optional<KelmarSignInReply> signIn(const QString &phone, const QString &password)
    {
        return waitForTask(controller->signInAdmin(phone, password, [this](std::exception_ptr e) { return failed(e); }));
    }
    std::optional<KelmarSignInReply> signIn(const char *key)
    {
        return signIn(account(key).phone, account(key).password);
    }
    // QVERIFY returns from this helper alone. The failure is recorded, but the calling test
    // carries on with its next line.
    void signInAdmin()
    {
        QVERIFY(!signIn(server->adminPhone(), server->adminPassword()));
        QVERIFY(controller->admin());
    }

    QList<devserver::RecordedRequest> requests(const QByteArray &method, const QString &suffix) const
    {
        QList<devserver::RecordedRequest> found;
        for (const auto &request : server->front().log().recorded()) {
            if (request.method == method && request.path.endsWith(suffix))
                found.append(request);
        }
        return found;
    }

    // Reads the raw file instead of asking PrefsStore for a key, so a token stored under an
    // unexpected name would be found too.
    QString settingsFile() const
    {
        QFile file(prefs->fileName());
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }

    // The option's id joins the kind and the station with a colon; the bind request carries them
    // as two fields, kind and stationId.
    void bindStation()
    {
        waitForTask(controller->bind(server->demo().restaurantId,
                                     {QStringLiteral("KDS_STATION:") + server->demo().hotStationId,
                                      QStringLiteral("Горячий цех")},
                                     QStringLiteral("Горячий цех")));
    }
};

} // namespace

// Every test builds its own Pairing with its own server, so accounts, devices and faults don't
// carry over from one test to the next. A slot ending in _data fills the rows for the test of the
// same name.
class TestControllerBinding : public QObject
{
    Q_OBJECT

private slots:
    // --- sign-in
    void signInWithPhoneAndPassword();
    void wrongPassword();
    void lockedAccount_data();
    void lockedAccount();
    void directoryDownOrNoInternet_data();
    void directoryDownOrNoInternet();
    void secondFactor_data();
    void secondFactor();
    void wrongCode();
    void authenticatorSetUpWithQrAndBackupCodes();
    void temporaryPassword();
    void temporaryPasswordWithSecondFactor();
    void noRightToBind();
    void refusedAfterTheSecondFactor();
    void networkChoice();
    void typedAddressIsTriedFirst();
    void otherAdmin();

    // --- binding
    void bindOptions();
    void bindOptionsOfABranch();
    void bindStation();
    void bindAssemblySendsNoStation();
    void tokenInTheSecretService();
    void unwritableStoreKeepsTheAdministrator();
    void plainLocalAddressStoresNoLink();
    void deviceThatCannotLoadStaysBound();

    // --- binding ends
    void unpairKeepsQueuedTaps();
    void tapOfUnboundDeviceSentWhenBoundAgain();
    void leaveNetworkForgetsAddressThemeAndLink();
    void connectByAddress_data();
    void connectByAddress();
};

void TestControllerBinding::signInWithPhoneAndPassword()
{
    Pairing p;
    QSignalSpy changed(p.controller.get(), &KdsController::changed);
    // No server is known yet, so the address checked below must have come from the directory.
    QVERIFY(!p.controller->signInServer());
    // The number as people type it; the directory knows which server has it.
    QVERIFY(!p.signIn(QStringLiteral("8 (701) 000-00-01"), p.server->adminPassword()));
    const auto &admin = p.controller->admin();
    QVERIFY(admin);
    QCOMPARE(admin->server, p.server->base());
    QCOMPARE(admin->displayName, QStringLiteral("Администратор Демо"));
    QCOMPARE(admin->branches, (QList<KelmarBindBranch>{{p.server->demo().restaurantId, QStringLiteral("Филиал на Абая")}}));
    QVERIFY(admin->network);
    QCOMPARE(admin->network->id(), p.server->demo().companyId);
    QVERIFY(changed.count() >= 1);
    QVERIFY(p.failures.isEmpty());

    // One lookup in the directory, then one login at the server it named: the password is not
    // tried twice.
    QCOMPARE(p.requests("POST", QStringLiteral("/directory/sign-in")).size(), 1);
    const auto logins = p.requests("POST", QStringLiteral("/auth/login"));
    QCOMPARE(logins.size(), 1);
    QCOMPARE(logins.first().header("x-client"), QByteArray("kelmar-kds/0.1.0"));
    QCOMPARE(logins.first().header("accept-language"), QByteArray("ru"));
    // The login goes out in international form: from "8 (701) 000-00-01" the brackets, spaces and
    // dashes are dropped and the leading 8 becomes +7, giving +77010000001.
    QCOMPARE(QJsonDocument::fromJson(logins.first().body).object().value(QStringLiteral("login")),
             QJsonValue(QStringLiteral("+77010000001")));
}

void TestControllerBinding::wrongPassword()
{
    Pairing p;
    const auto failed = as<KelmarSignInFailed>(p.signIn(p.server->adminPhone(), QStringLiteral("not the password")));
    QCOMPARE(failed.message, QStringLiteral("Неверный номер или пароль"));
    // The user stays on the password step to type again. No retry is offered, as sending the same
    // password once more would not help.
    QVERIFY(failed.atPassword);
    QVERIFY(!failed.canRetry);
    QVERIFY(!p.controller->admin());
}

void TestControllerBinding::lockedAccount_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    // The account is locked for 900 seconds.
    QTest::newRow("ru") << "ru" << "Слишком много попыток, попробуйте через 15 минут";
    // 900 seconds are 15 minutes. The Kazakh text has a no-break space between the number and its
    // unit, written as an escape so that it can be seen in the source.
    QTest::newRow("kk") << "kk" << QStringLiteral("Әрекет тым көп, 15\u00A0минуттан кейін қайталаңыз");
}

void TestControllerBinding::lockedAccount()
{
    QFETCH(QString, language);
    QFETCH(QString, text);
    Pairing p;
    // The language must be set before the sign-in, since the message is put together when the
    // failure arrives.
    p.language->choose(language);
    const auto failed = as<KelmarSignInFailed>(p.signIn("locked"));
    QCOMPARE(failed.message, text);
    QVERIFY(failed.atPassword);
    QVERIFY(!p.controller->admin());
}

// Both cases lose the directory; the flag says whether the probe still answers, and so which of
// the two texts the user gets.
void TestControllerBinding::directoryDownOrNoInternet_data()
{
    QTest::addColumn<bool>("internet");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::newRow("directory down") << true << "ru"
        << "Не получилось связаться с Vemba. Проверьте интернет и попробуйте ещё раз, или обратитесь в поддержку";
    QTest::newRow("no internet") << false << "ru"
        << "Для первого подключения нужен интернет. Подключите устройство к интернету или Wi-Fi и нажмите «Повторить»";
    QTest::newRow("no internet, Kazakh") << false << "kk"
        << "Алғаш қосылу үшін интернет керек. Құрылғыны интернетке немесе Wi-Fi-ға қосып, «Қайталау» түймесін басыңыз";
}

void TestControllerBinding::directoryDownOrNoInternet()
{
    QFETCH(bool, internet);
    QFETCH(QString, language);
    QFETCH(QString, text);
    Pairing p;
    p.language->choose(language);
    // The directory moves to a closed port in all rows. The probe alone then tells a directory
    // that is down from a device without internet.
    p.directory->setBaseUrl(closedOrigin() + QStringLiteral("/api/v1"));
    if (!internet)
        p.directory->setProbeUrl(closedOrigin() + QStringLiteral("/generate_204"));
    const auto failed = as<KelmarSignInFailed>(p.signIn(p.server->adminPhone(), p.server->adminPassword()));
    QCOMPARE(failed.message, text);
    QVERIFY(failed.canRetry);
    QVERIFY(!failed.atPassword);
    // The directory could not name a server, so the password must not have been sent anywhere.
    QVERIFY(p.requests("POST", QStringLiteral("/auth/login")).isEmpty());
}

void TestControllerBinding::secondFactor_data()
{
    QTest::addColumn<bool>("backup");
    QTest::newRow("authenticator code") << false;
    QTest::newRow("backup code") << true;
}

void TestControllerBinding::secondFactor()
{
    QFETCH(bool, backup);
    Pairing p;
    const auto account = p.account("totp");
    const auto code = as<KelmarSignInCode>(p.signIn("totp"));
    QCOMPARE(code.networkName, std::optional<QString>(QStringLiteral("Vemba Demo")));
    // Between password and code the controller remembers which server asked, so the code goes to
    // that same server, while admin() stays empty.
    QVERIFY(p.controller->phoneCode());
    QCOMPARE(p.controller->phoneCode()->serverUrl, p.server->base());
    QVERIFY(!p.controller->admin());

    // The backup code is typed in lower case to show that letter case does not matter.
    const QString typed = backup ? account.backupCodes.first().toLower() : totpNow(account.totpSecret);
    QVERIFY(!waitForTask(code.send(typed)));
    QVERIFY(p.controller->admin());
    QCOMPARE(p.controller->admin()->displayName, QStringLiteral("Админ с кодом"));
    const auto sent = p.requests("POST", QStringLiteral("/auth/login/second-factor"));
    QCOMPARE(sent.size(), 1);
    // The code is sent before the administrator is signed in, so the request must carry no bearer
    // token.
    QVERIFY(!sent.first().header("authorization").size());
}

void TestControllerBinding::wrongCode()
{
    Pairing p;
    const auto code = as<KelmarSignInCode>(p.signIn("totp"));
    const auto failed = as<KelmarSignInFailed>(waitForTask(code.send(QStringLiteral("000000"))));
    // The server answers a wrong code with 422 and VALIDATION_FAILED. failed() turns that into
    // atPassword, which keeps the user on the code step.
    QCOMPARE(p.failures, QStringList{QStringLiteral("ApiException 422 VALIDATION_FAILED")});
    QCOMPARE(failed.message, QStringLiteral("Неверный код"));
    QVERIFY(failed.atPassword);
    QVERIFY(!p.controller->admin());
    // The same step takes the right code afterwards.
    QVERIFY(!waitForTask(code.send(totpNow(p.account("totp").totpSecret))));
    QVERIFY(p.controller->admin());
}

void TestControllerBinding::authenticatorSetUpWithQrAndBackupCodes()
{
    Pairing p;
    const auto enrol = as<KelmarSignInEnrol>(p.signIn("enrol"));
    QVERIFY(enrol.setup.otpauthUri.startsWith(QLatin1String("otpauth://totp/")));
    // The account is shown with its number grouped for reading, not in the compact form used to
    // log in.
    QCOMPARE(enrol.setup.account, QStringLiteral("+7 701 000 00 03"));
    QCOMPARE(enrol.networkName, std::optional<QString>(QStringLiteral("Vemba Demo")));

    // The QR code on the set-up step reads back to the server's address.
    const auto qr = KelmarQrCode::encode(enrol.setup.otpauthUri);
    QVERIFY(qr);
    QCOMPARE(decodeQr(*qr), std::optional<QString>(enrol.setup.otpauthUri));

    // The key is the address's secret; the authenticator works it into codes.
    const QString secret = QUrlQuery(QUrl(enrol.setup.otpauthUri)).queryItemValue(QStringLiteral("secret"));
    QCOMPARE(enrol.setup.keyToCopy(), secret);
    // totpNow() works on the raw key bytes, while the address carries them as base32 text.
    const QByteArray raw = fromBase32(secret);
    const auto wrong = as<KelmarSignInFailed>(waitForTask(enrol.confirm(QStringLiteral("000000"))));
    // A wrong code does not throw the set-up away: the next line confirms the same key through the
    // same reply.
    QVERIFY(!wrong.restart);
    const auto codes = as<KelmarSignInBackupCodes>(waitForTask(enrol.confirm(totpNow(raw))));
    QCOMPARE(codes.codes.size(), 10);
    // The code was right, but the administrator is held back until proceed(), so the backup codes
    // cannot be skipped by accident.
    QVERIFY(p.controller->backupPending());
    QVERIFY(!p.controller->admin());

    QVERIFY(!waitForTask(codes.proceed()));
    QVERIFY(p.controller->admin());
    QCOMPARE(p.controller->admin()->displayName, QStringLiteral("Админ без приложения"));
    QVERIFY(!p.controller->backupPending());

    // Next time the account asks for a code, and a saved backup code does.
    waitForTask(p.controller->otherAdmin());
    const auto code = as<KelmarSignInCode>(p.signIn("enrol"));
    // One of the ten codes from the set-up, at index 3, stands in for the authenticator. This
    // proves that the server really stored the codes it handed out.
    QVERIFY(!waitForTask(code.send(codes.codes.at(3))));
    QVERIFY(p.controller->admin());
}

void TestControllerBinding::temporaryPassword()
{
    Pairing p;
    const auto account = p.account("temporary");
    // The password is accepted, yet the sign-in stops at a forced change. This account has no
    // second factor, so no code is asked for.
    const auto change = as<KelmarSignInNewPassword>(p.signIn("temporary"));
    QVERIFY(!change.needsCode);
    QVERIFY(p.controller->passwordPending());
    QVERIFY(!p.controller->admin());
    // Held for the change, not signed out.
    QVERIFY(p.requests("POST", QStringLiteral("/auth/logout")).isEmpty());

    // The server's own rules come back as field messages, two reasons joined.
    const auto problem = waitForTask(change.save(QStringLiteral("----------"), std::nullopt));
    QVERIFY(problem);
    QCOMPARE(problem->fields.value(QStringLiteral("newPassword")),
             QStringLiteral("Добавьте в пароль хотя бы одну цифру. Добавьте в пароль хотя бы одну букву"));
    QVERIFY(!problem->message);

    const QString fresh = QStringLiteral("Kitchen2027x");
    QVERIFY(!waitForTask(change.save(fresh, std::nullopt)));
    QVERIFY(p.controller->admin());
    QVERIFY(!p.controller->passwordPending());
    // The refused attempt was posted too, so the last request is the accepted one. The current
    // password in it comes from the sign-in; the user isn't asked for it again.
    const auto sent = p.requests("POST", QStringLiteral("/auth/password"));
    QCOMPARE(QJsonDocument::fromJson(sent.last().body).object().value(QStringLiteral("currentPassword")),
             QJsonValue(account.password));

    // The new password is the password from now on.
    waitForTask(p.controller->otherAdmin());
    QVERIFY(!p.signIn(account.phone, fresh));
}

void TestControllerBinding::temporaryPasswordWithSecondFactor()
{
    Pairing p;
    const auto account = p.account("totpTemporary");
    const auto code = as<KelmarSignInCode>(p.signIn("totpTemporary"));
    // The code is worked out once and used twice, for the sign-in and for the password change, so
    // the server has to accept it both times.
    const QString first = totpNow(account.totpSecret);
    const auto change = as<KelmarSignInNewPassword>(waitForTask(code.send(first)));
    QVERIFY(change.needsCode);
    // A missing code is reported on its own field, and the same reply can then be saved again with
    // the code filled in.
    const auto problem = waitForTask(change.save(QStringLiteral("Kitchen2027x"), std::nullopt));
    QVERIFY(problem);
    QCOMPARE(problem->fields.value(QStringLiteral("code")), QStringLiteral("Введите код из приложения"));
    QVERIFY(!waitForTask(change.save(QStringLiteral("Kitchen2027x"), first)));
    QVERIFY(p.controller->admin());
}

void TestControllerBinding::noRightToBind()
{
    Pairing p;
    const auto failed = as<KelmarSignInFailed>(p.signIn("noBind"));
    QCOMPARE(p.failures, QStringList{QStringLiteral("BindNotAllowed")});
    QCOMPARE(failed.message, QStringLiteral("У вас нет права подключать устройства. Попросите администратора филиала"));
    QVERIFY(!p.controller->admin());
    // Signed out at once.
    const auto logouts = p.requests("POST", QStringLiteral("/auth/logout"));
    QCOMPARE(logouts.size(), 1);
    // The password was right, so a session was open on the server. Status 200 shows that the
    // logout was accepted and did not just get sent.
    QCOMPARE(logouts.first().status, 200);
}

void TestControllerBinding::refusedAfterTheSecondFactor()
{
    Pairing p;
    const auto code = as<KelmarSignInCode>(p.signIn("totp"));
    // The fault is added after the password step, so it hits the first profile read that follows
    // the code. The anchors keep it from matching /devices/me.
    FaultRule rule = ServerFixture::answer("GET", QStringLiteral("^/me$"), 401, "{\"error\":{\"code\":\"UNAUTHORIZED\",\"message\":\"Войдите снова\"}}");
    p.server->faults().addRule(rule);
    const auto failed = as<KelmarSignInFailed>(waitForTask(code.send(totpNow(p.account("totp").totpSecret))));
    QCOMPARE(failed.message, QStringLiteral("Войдите снова"));
    QCOMPARE(p.failures, QStringList{QStringLiteral("ApiException 401 UNAUTHORIZED")});
    QVERIFY(!p.controller->admin());
    // The code had already opened a session; when the profile read is refused, that session has to
    // be closed as well.
    QCOMPARE(p.requests("POST", QStringLiteral("/auth/logout")).size(), 1);
}

void TestControllerBinding::networkChoice()
{
    Pairing p;
    const auto choose = as<KelmarSignInChoose>(p.signIn("twoNetworks"));
    QCOMPARE(choose.networks.size(), 2);
    QCOMPARE(choose.networks.at(0).name(), QStringLiteral("Vemba Demo"));
    QCOMPARE(choose.networks.at(1).name(), QStringLiteral("Кофейня «Жұлдыз»"));
    // The choice is an index into the list just shown, so 1 is the second network.
    QVERIFY(!waitForTask(choose.choose(1)));
    const auto &admin = p.controller->admin();
    QVERIFY(admin);
    QCOMPARE(admin->network->id(), p.server->demo().secondCompanyId);
    QCOMPARE(admin->branches.size(), 1);
    QCOMPARE(admin->branches.first().id, p.server->demo().secondRestaurantId);
    // Only the last login is read, as it is the one made after the choice. It names the chosen
    // network, which lets the server tell apart two networks with the same number.
    QCOMPARE(QJsonDocument::fromJson(p.requests("POST", QStringLiteral("/auth/login")).last().body)
                 .object().value(QStringLiteral("networkId")),
             QJsonValue(p.server->demo().secondCompanyId));
}

void TestControllerBinding::typedAddressIsTriedFirst()
{
    Pairing p(false);
    // Typed without a scheme or path, as a person would. The next check expects the controller to
    // complete it to the server's full base address.
    const QString typed = QStringLiteral("127.0.0.1:") + QString::number(p.server->port());
    waitForTask(p.controller->connectByAddress(typed));
    QCOMPARE(p.controller->signInServer(), std::optional<QString>(p.server->base()));
    // Without a directory the typed server alone is asked, also for a login that is no number.
    as<KelmarSignInFailed>(p.signIn(QStringLiteral(" manager "), p.account("noBind").password));
    QCOMPARE(p.failures, QStringList{QStringLiteral("BindNotAllowed")});
    p.signInAdmin();
    QCOMPARE(p.controller->admin()->server, p.server->base());
    QVERIFY(p.requests("POST", QStringLiteral("/directory/sign-in")).isEmpty());
}

void TestControllerBinding::otherAdmin()
{
    Pairing p;
    p.signInAdmin();
    // The token is copied first, because otherAdmin() clears the administrator it belongs to.
    const QString token = p.controller->admin()->accessToken;
    QSignalSpy changed(p.controller.get(), &KdsController::changed);
    waitForTask(p.controller->otherAdmin());
    QVERIFY(!p.controller->admin());
    QVERIFY(changed.count() >= 1);
    const auto logouts = p.requests("POST", QStringLiteral("/auth/logout"));
    QCOMPARE(logouts.size(), 1);
    // The logout must carry the leaving administrator's own token, otherwise their session would
    // stay open on the server.
    QCOMPARE(logouts.first().header("authorization"), "Bearer " + token.toUtf8());
}

void TestControllerBinding::bindOptions()
{
    Pairing p;
    p.signInAdmin();
    const auto options = waitForTask(p.controller->bindOptions());
    const QString prefix = QStringLiteral("KDS_STATION:");
    const auto &demo = p.server->demo();
    // The switched-off station is not offered; assembly and board come last, in this order.
    QCOMPARE(options, (QList<KelmarBindOption>{{prefix + demo.hotStationId, QStringLiteral("Горячий цех")},
                                               {prefix + demo.coldStationId, QStringLiteral("Холодный цех")},
                                               {prefix + demo.barStationId, QStringLiteral("Бар")},
                                               {QStringLiteral("ASSEMBLY"), QStringLiteral("Сборка")},
                                               {QStringLiteral("STATUS_BOARD"), QStringLiteral("Экран готовности")}}));
    p.language->choose(QStringLiteral("kk"));
    // The options are asked for again because their names are made at the time of the call. The
    // two checked here come from the app's own texts, so they follow the language.
    const auto kazakh = waitForTask(p.controller->bindOptions());
    QCOMPARE(kazakh.at(kazakh.size() - 2).name, QStringLiteral("Жинау"));
    QCOMPARE(kazakh.last().name, QStringLiteral("Дайындық экраны"));
}

void TestControllerBinding::bindOptionsOfABranch()
{
    Pairing p;
    auto &kitchen = p.server->network().kitchen();
    // The second branch is added before the sign-in, since the administrator's list of branches is
    // read at that moment.
    kitchen.addRestaurant({QStringLiteral("r-second"), p.server->demo().companyId, QStringLiteral("Филиал на Сатпаева"),
                           QStringLiteral("ASSEMBLY"), true, QString(), QString()});
    kitchen.addStation({QStringLiteral("st-grill"), QStringLiteral("r-second"), QStringLiteral("Гриль"),
                        QStringLiteral("DISHES"), true});
    p.signInAdmin();
    QCOMPARE(p.controller->admin()->branches.size(), 2);
    // Of the whole network, every active station; of one branch, only its own.
    QCOMPARE(waitForTask(p.controller->bindOptions()).size(), 6);
    const auto second = waitForTask(p.controller->bindOptions(QStringLiteral("r-second")));
    QCOMPARE(second.size(), 3);
    QCOMPARE(second.first(), (KelmarBindOption{QStringLiteral("KDS_STATION:st-grill"), QStringLiteral("Гриль")}));
}

void TestControllerBinding::bindStation()
{
    Pairing p;
    p.signInAdmin();
    // Copied now, because a successful bind clears the administrator and the token is needed to
    // check the logout.
    const QString adminToken = p.controller->admin()->accessToken;
    p.bindStation();
    KdsController &c = *p.controller;

    QVERIFY(!c.admin());
    QVERIFY(c.api());
    QVERIFY(c.device());
    QCOMPARE(c.device()->stationId, std::optional<QString>(p.server->demo().hotStationId));
    QCOMPARE(c.serverUrl(), p.server->base());
    // The token is in the protected store only.
    const QString token = p.secure->values.value(QStringLiteral("deviceToken"));
    QVERIFY(token.startsWith(QLatin1String("dt_")));
    // The running connection and the store must hold the same token, or the screen would stop
    // working after a restart.
    QCOMPARE(c.api()->deviceToken(), std::optional<QString>(token));
    const QString settings = p.settingsFile();
    QVERIFY(!settings.contains(token));
    QCOMPARE(p.prefs->read(QStringLiteral("coreUrl")), std::optional<QString>(p.server->base()));
    // The sign-in's network is joined at the server it came from.
    QVERIFY(p.join->link());
    QCOMPARE(p.join->link()->networkId(), std::optional<QString>(p.server->demo().companyId));
    QCOMPARE(p.join->link()->serverUrl(), p.server->base());
    QVERIFY(p.prefs->read(QStringLiteral("kelmar.networkLink")));

    const auto binds = p.requests("POST", QStringLiteral("/devices/bind"));
    QCOMPARE(binds.size(), 1);
    // The option's id arrives split into kind and stationId. Comparing the whole object also rules
    // out extra fields.
    QCOMPARE(QJsonDocument::fromJson(binds.first().body).object(),
             (QJsonObject{{QStringLiteral("restaurantId"), p.server->demo().restaurantId},
                          {QStringLiteral("kind"), QStringLiteral("KDS_STATION")},
                          {QStringLiteral("stationId"), p.server->demo().hotStationId},
                          {QStringLiteral("name"), QStringLiteral("Горячий цех")}}));
    // The administrator is signed out as soon as the device is bound.
    const auto logouts = p.requests("POST", QStringLiteral("/auth/logout"));
    QCOMPARE(logouts.size(), 1);
    QCOMPARE(logouts.first().header("authorization"), "Bearer " + adminToken.toUtf8());
    // The first load of the station's tasks is done by the time bind() returns. A poll may already
    // have added another, so the count is a lower bound.
    QVERIFY(p.requestsTo(QStringLiteral("/kds/stations/") + p.server->demo().hotStationId + QStringLiteral("/tasks")) >= 1);
}

void TestControllerBinding::bindAssemblySendsNoStation()
{
    Pairing p;
    p.signInAdmin();
    waitForTask(p.controller->bind(p.server->demo().restaurantId, {QStringLiteral("ASSEMBLY"), QStringLiteral("Сборка")},
                                   QStringLiteral("Сборка")));
    const QJsonObject body = QJsonDocument::fromJson(p.requests("POST", QStringLiteral("/devices/bind")).first().body).object();
    QCOMPARE(body.value(QStringLiteral("kind")), QJsonValue(QStringLiteral("ASSEMBLY")));
    // The key is absent, not null or empty, because the option's id has no station part.
    QVERIFY(!body.contains(QStringLiteral("stationId")));
    QCOMPARE(p.controller->device()->kind, QStringLiteral("ASSEMBLY"));
}

void TestControllerBinding::tokenInTheSecretService()
{
    // The real platform store replaces the in-memory one, so this test needs a running Secret
    // Service.
    Pairing p(true, SecureStore::platform());
    p.signInAdmin();
    p.bindStation();
    const QString token = *p.controller->api()->deviceToken();
    // Another client of the Secret Service finds it there; the settings file does not hold it.
    const auto stored = waitForTask(SecureStore::platform()->read(QStringLiteral("deviceToken")));
    QCOMPARE(stored, std::optional<QString>(token));
    QVERIFY(!p.settingsFile().contains(token));
    // The fixture's own store stayed unused, which proves that the token went through the store
    // that was passed in.
    QVERIFY(p.secure->values.isEmpty());
}

void TestControllerBinding::unwritableStoreKeepsTheAdministrator()
{
    Pairing p;
    p.signInAdmin();
    // Writing fails from here on, after the sign-in, so the binding is the step that meets the
    // fault.
    p.secure->failWrites = true;
    // The log line is expected: QtTest fails the test if it does not appear. The pattern leaves
    // the end open because the store's own words follow.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^KDS: secure store unwritable on binding: ")));
    QVERIFY(taskFailure<SecureStoreUnavailable>(p.controller->bind(
        p.server->demo().restaurantId, {QStringLiteral("STATUS_BOARD"), QStringLiteral("Экран готовности")},
        QStringLiteral("Экран готовности"))));
    // Nothing is left half bound: no connection, no address and no network link. The administrator
    // stays signed in and can try again without a new password.
    QVERIFY(p.controller->admin());
    QVERIFY(!p.controller->api());
    QVERIFY(!p.prefs->read(QStringLiteral("coreUrl")));
    QVERIFY(!p.join->link());
}

void TestControllerBinding::plainLocalAddressStoresNoLink()
{
    // A branch computer on the local network, reached over plain http, is no network server address.
    devserver::Config config = devserver::Config::forTests();
    config.host = QStringLiteral("127.0.0.2");
    // The fixture's first server is replaced before the controller has any address. With no
    // directory set, the controller learns of the second server through the typed address alone.
    Pairing p(false);
    p.server = std::make_unique<devserver::DevServer>(config);
    QString error;
    if (!p.server->start(&error))
        QSKIP(qPrintable(QStringLiteral("no second loopback address here: ") + error));
    waitForTask(p.controller->connectByAddress(QStringLiteral("127.0.0.2:") + QString::number(p.server->port())));
    QCOMPARE(p.controller->serverUrl(), p.server->base());
    p.signInAdmin();
    QVERIFY(p.controller->admin()->network);
    p.bindStation();
    QVERIFY(p.controller->device());
    QVERIFY(!p.join->link());
    QVERIFY(!p.prefs->read(QStringLiteral("kelmar.networkLink")));
    QVERIFY(p.controller->manualServer());
}

void TestControllerBinding::deviceThatCannotLoadStaysBound()
{
    Pairing p;
    p.signInAdmin();
    FaultRule rule = ServerFixture::answer("GET", QStringLiteral("^/devices/me$"), 500, "{\"error\":{\"code\":\"INTERNAL_ERROR\",\"message\":\"Сбой\"}}");
    // The fault answers once: it breaks the load that belongs to the binding and lets the next
    // attempt through.
    rule.times = 1;
    p.server->faults().addRule(rule);
    // bind() reports the failed load although the device is already bound, so a caller must not
    // take this error to mean that nothing was stored.
    QVERIFY(taskFailure<ApiException>(p.controller->bind(
        p.server->demo().restaurantId, {QStringLiteral("ASSEMBLY"), QStringLiteral("Сборка")}, QStringLiteral("Сборка"))));
    // The binding stays; the next poll loads the device record.
    QVERIFY(p.controller->api());
    QVERIFY(!p.controller->admin());
    QVERIFY(p.secure->values.contains(QStringLiteral("deviceToken")));
    // The record arrives from a background loop, so the check runs the event loop and waits up to
    // 10 seconds, well above the 2-second poll period.
    QTRY_VERIFY_WITH_TIMEOUT(p.controller->device().has_value(), 10000);
}

void TestControllerBinding::unpairKeepsQueuedTaps()
{
    Pairing p;
    // The order exists before the screen is bound, so its task is in the first load and no refresh
    // is needed.
    const auto order = p.server->addOrder(p.server->demo().hotStationId, {QStringLiteral("Плов")});
    const QString taskId = order.taskOfStation.value(p.server->demo().hotStationId);
    p.signInAdmin();
    p.bindStation();
    KdsController &c = *p.controller;
    // Looks the task up afresh on each call and returns a copy, which stays valid when the
    // controller replaces its queue.
    const auto shown = [&]() -> std::optional<KitchenTask> {
        for (const KitchenTask &task : c.queue().active)
            if (task.id == taskId)
                return task;
        return std::nullopt;
    };
    QVERIFY(shown());

    // A tap while the server cannot be reached waits in the queue.
    p.server->front().stopListening();
    const KitchenTask task = *shown();
    // The tap raises no error while the server is away: the cook can go on working, and the tap is
    // kept for later.
    waitForTask(c.markDish(task, task.items.first()));
    QCOMPARE(c.pending().size(), 1);
    const QString eventId = c.pending().first().clientEventId();
    // Leaving the network now would lose it.
    const auto bound = taskFailure<TapsNotSent>(c.leaveNetwork());
    QVERIFY(bound);
    // The refusal tells the two cases apart. Here the screen is still bound, so the tap can go out
    // as soon as the server is back.
    QVERIFY(!bound->unbound());
    QVERIFY(c.api());

    // Unpairing works although the server cannot be reached: the token goes, while the tap and the
    // server address stay.
    waitForTask(c.unpair());
    QVERIFY(!c.api());
    QVERIFY(!c.device());
    QVERIFY(!p.secure->values.contains(QStringLiteral("deviceToken")));
    QCOMPARE(c.pending().size(), 1);
    QVERIFY(p.secure->values.contains(QStringLiteral("pendingTaps")));
    QCOMPARE(c.serverUrl(), p.server->base());
    const auto unbound = taskFailure<TapsNotSent>(c.leaveNetwork());
    QVERIFY(unbound);
    // Now there is no token to send the tap with, so the user has to bind the screen again before
    // leaving the network.
    QVERIFY(unbound->unbound());
    QVERIFY(c.prefs().read(QStringLiteral("coreUrl")));

    // Paired again, the screen sends what waited.
    QVERIFY(p.server->front().resumeListening());
    p.signInAdmin();
    p.bindStation();
    QTRY_VERIFY(c.pending().isEmpty());
    // An empty queue alone could also mean that the tap was dropped. Finding its event id among
    // the applied events proves that it arrived.
    bool applied = false;
    for (const auto &event : p.server->allAppliedEvents())
        applied = applied || event.clientEventId == eventId;
    QVERIFY(applied);
    QVERIFY(!p.secure->values.contains(QStringLiteral("pendingTaps")));
}

void TestControllerBinding::tapOfUnboundDeviceSentWhenBoundAgain()
{
    Pairing p;
    const auto order = p.server->addOrder(p.server->demo().hotStationId, {QStringLiteral("Плов")});
    const QString taskId = order.taskOfStation.value(p.server->demo().hotStationId);
    p.signInAdmin();
    p.bindStation();
    KdsController &c = *p.controller;
    // The background loops are stopped so that the tap, and not a poll, is the first request to
    // meet the refused token.
    KdsControllerTestSeam::stopLoops(c);
    std::optional<KitchenTask> task;
    for (const KitchenTask &t : c.queue().active)
        if (t.id == taskId)
            task = t;
    QVERIFY(task);

    // An administrator unbinds the screen; the cook's next tap meets the refused token.
    QVERIFY(p.server->unbindDevice(c.device()->id));
    // The tap itself must not fail for the cook: the refused token leads to an unbinding, and the
    // tap moves to the queue.
    QVERIFY(!taskFailure<ApiException>(c.markDish(*task, task->items.first())));
    QCOMPARE(c.pending().size(), 1);
    const QString eventId = c.pending().first().clientEventId();
    // The device is dropped in its own time after the tap has returned, so this waits for it; the
    // checks below rely on it having happened.
    QTRY_VERIFY(!c.device());
    QVERIFY(!c.api());
    QCOMPARE(c.pending().size(), 1);
    QVERIFY(p.secure->values.contains(QStringLiteral("pendingTaps")));
    QVERIFY(!p.secure->values.contains(QStringLiteral("deviceToken")));

    // Bound again, the screen sends it, once.
    p.signInAdmin();
    p.bindStation();
    QTRY_VERIFY(c.pending().isEmpty());
    // Counted rather than just found: the tap was tried once before the unbinding and sent again
    // after it, and must still be applied exactly once.
    int applied = 0;
    for (const auto &event : p.server->allAppliedEvents())
        applied += event.clientEventId == eventId ? 1 : 0;
    QCOMPARE(applied, 1);
    QVERIFY(!p.secure->values.contains(QStringLiteral("pendingTaps")));
}

void TestControllerBinding::leaveNetworkForgetsAddressThemeAndLink()
{
    Pairing p;
    p.signInAdmin();
    p.bindStation();
    KdsController &c = *p.controller;
    p.server->patchDevice(c.device()->id, QJsonObject{{QStringLiteral("screenTheme"), QStringLiteral("LIGHT")}});
    // Loads the device record through the test seam, so the new theme is there at once and the
    // test need not wait for a poll.
    waitForTask(KdsControllerTestSeam::loadDevice(c));
    QCOMPARE(c.screenTheme(), QStringLiteral("LIGHT"));
    // The theme is also kept in the settings, so leaving the network has to clear it there as well
    // as in memory.
    QCOMPARE(p.prefs->read(QStringLiteral("screenTheme")), std::optional<QString>(QStringLiteral("LIGHT")));
    QVERIFY(p.prefs->read(QStringLiteral("kelmar.networkLink")));

    QSignalSpy changed(&c, &KdsController::changed);
    // Nothing waits to be sent in this test, so leaving is not refused with TapsNotSent.
    waitForTask(c.leaveNetwork());
    QVERIFY(!c.api());
    QVERIFY(!p.secure->values.contains(QStringLiteral("deviceToken")));
    // The key is passed as the message, so a failure names the setting that was left behind.
    for (const char *key : {"coreUrl", "screenTheme", "kelmar.networkLink"})
        QVERIFY2(!p.prefs->read(QLatin1String(key)), key);
    QVERIFY(c.serverUrl().isEmpty());
    QVERIFY(!c.manualServer());
    // With the stored theme gone, the screen falls back to the dark one.
    QCOMPARE(c.screenTheme(), QStringLiteral("DARK"));
    QVERIFY(!p.join->link());
    QVERIFY(!c.signInServer());
    QVERIFY(changed.count() >= 1);
}

// Local names and LAN addresses get http and public names https. A bare "localhost" also gets port
// 3000, a typed port is kept, and the trailing slash is dropped before the API path is added.
// Accepted rows have -1 as their problem, which is not read.
void TestControllerBinding::connectByAddress_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // empty: refused
    QTest::addColumn<int>("problem");
    QTest::newRow("local name") << "localhost" << "http://localhost:3000/api/v1" << -1;
    QTest::newRow("LAN address with port") << "192.168.1.5:8080" << "http://192.168.1.5:8080/api/v1" << -1;
    QTest::newRow("public name") << "kitchen.example.kz/" << "https://kitchen.example.kz/api/v1" << -1;
    QTest::newRow("empty") << "   " << "" << int(ServerAddressProblem::empty);
    // Without a scheme the same name is accepted and gets https; asking for plain http outright is
    // what gets it refused.
    QTest::newRow("plain http outside") << "http://kitchen.example.kz" << "" << int(ServerAddressProblem::cleartext);
    QTest::newRow("other scheme") << "ftp://kitchen.example.kz" << "" << int(ServerAddressProblem::malformed);
}

void TestControllerBinding::connectByAddress()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(int, problem);
    Pairing p;
    // A joined network, which a typed address replaces.
    p.signInAdmin();
    p.bindStation();
    // Unpairing keeps the address and the link, so a joined network is in place for the typed
    // address to replace or, if refused, to leave alone.
    waitForTask(p.controller->unpair());
    QVERIFY(p.join->link());
    const QString before = p.controller->serverUrl();

    if (stored.isEmpty()) {
        // The address is judged before anything is changed: after a refusal the old server and the
        // link are still there, and the address does not count as typed by hand.
        const auto error = taskFailure<ServerAddressError>(p.controller->connectByAddress(typed));
        QVERIFY(error);
        QCOMPARE(int(error->problem()), problem);
        QCOMPARE(p.controller->serverUrl(), before);
        QVERIFY(p.join->link());
        QVERIFY(!p.controller->manualServer());
        return;
    }
    // No server listens at these addresses, and the call must still succeed: the address is stored
    // without waiting for an answer from it.
    waitForTask(p.controller->connectByAddress(typed));
    QCOMPARE(p.controller->serverUrl(), stored);
    QVERIFY(p.controller->manualServer());
    QCOMPARE(p.prefs->read(QStringLiteral("coreUrl")), std::optional<QString>(stored));
    // The link belonged to the old server, so it goes from memory and from the settings. Left
    // behind, it would tie the new address to the wrong network.
    QVERIFY(!p.join->link());
    QVERIFY(!p.prefs->read(QStringLiteral("kelmar.networkLink")));
    // From now on a sign-in starts at the typed address, where signInWithPhoneAndPassword has no
    // server before it asks the directory.
    QCOMPARE(p.controller->signInServer(), std::optional<QString>(stored));
}

// Sockets, timers and coroutines need an event loop here, but nothing is drawn, so the tests also
// run without a display.
QTEST_GUILESS_MAIN(TestControllerBinding)
#include "tst_controller_binding.moc"
