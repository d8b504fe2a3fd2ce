// The bind screen's decisions against the real local server: which page shows, the sign-in steps
// each reply leads to, the texts of failures and of local checks, the QR code of the set-up, the
// place choice and the connection settings.
#include "connect_ui_fixture.h"
#include "zbar_read.h"

#include <QPointer>

#include "kit/connect/short_address.h"
#include "kit/connect/ui/connection_form.h"
#include "kit/connect/ui/place_form.h"
#include "kit/connect/ui/qr_image.h"
#include "app/state/secure_store.h"

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// What zbarimg reads from the image; none when it reads nothing.
std::optional<QString> decodeImage(const QImage &image)
{
    // The image goes through a PNG file because zbarRead takes a path. The temporary directory,
    // and the file with it, lasts until the function returns, so the file is still there while it
    // is read. A failed save gives no value, the same as an image in which nothing is read.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("code.png"));
    return image.save(path) ? zbarRead(path) : std::nullopt;
}

// Gives a well-formed code that is sure to differ from the one passed in: adding 500000 modulo
// 1000000 never maps a number to itself. 123456 becomes 623456 and 700000 becomes 200000. 500042
// becomes 42, which is padded to 000042, because the form sends a code only once it has six
// digits.
QString otherCode(const QString &code)
{
    return QString::number((code.toInt() + 500000) % 1000000).rightJustified(6, u'0');
}

} // namespace

// Each test builds its own BindFixture, and a data-driven test builds one for each row, so a
// sign-in, a changed address or a chosen language does not carry over to the next through the
// fixture. Successful sign-ins are judged by the model's page, because the sign-in form is
// replaced at that moment and a reference to it would dangle.
class TestBindModels : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in the order they are declared. A slot ending in _data is not
    // a test itself: it fills the table for the slot of the same name, which then runs once per
    // row.
    void pages();
    void failuresReachThePerson_data();
    void failuresReachThePerson();
    void lockedAccount_data();
    void lockedAccount();
    void directoryDownOrNoInternet_data();
    void directoryDownOrNoInternet();
    void failureFollowsTheLanguage();
    void emptyFieldsDoNothing_data();
    void emptyFieldsDoNothing();
    void codeStep();
    void backKeepsThePhone();
    void authenticatorSetUp();
    void newPasswordChecks_data();
    void newPasswordChecks();
    void temporaryPassword();
    void networkChoice();
    void fiveTapsOnlyOnTheFirstStep();
    void placeChoiceAndBinding();
    void connectionSettings_data();
    void connectionSettings();
};

// Checks the rule twice: first as the plain function pageOf, where the first argument outweighs
// the second, so (true, true) gives Unbound and not Place; then through a live model, where the
// sign-in form exists only while its page shows.
void TestBindModels::pages()
{
    QCOMPARE(KelmarBindModel::pageOf(false, false), KelmarBindModel::SignIn);
    QCOMPARE(KelmarBindModel::pageOf(false, true), KelmarBindModel::Place);
    QCOMPARE(KelmarBindModel::pageOf(true, true), KelmarBindModel::Unbound);

    BindFixture f;
    KelmarBindModel &model = f.open();
    QCOMPARE(model.page(), KelmarBindModel::SignIn);
    QVERIFY(model.signIn());
    QVERIFY(!model.place());
    QVERIFY(!model.hasNetwork());
    QCOMPARE(model.texts().bindKitchen(), QStringLiteral("Подключите экран кухни"));

    // An administrator unbound the device: the notice, whose action starts binding again.
    waitForTask(KdsControllerTestSeam::forget(*f.controller, true));
    QCOMPARE(model.page(), KelmarBindModel::Unbound);
    // The form is dropped while the notice shows, so bindAgain has to bring a new one along with
    // the page.
    QVERIFY(!model.signIn());
    model.bindAgain();
    QCOMPARE(model.page(), KelmarBindModel::SignIn);
    QVERIFY(model.signIn());
}

// An empty password in a row means the account's own one, so the "noBind" rows pass the password
// check and are refused for the missing right. The atPassword column tells which of the form's two
// error texts must carry the message.
void TestBindModels::failuresReachThePerson_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("atPassword");
    QTest::addColumn<QString>("text");
    QTest::newRow("wrong password") << "totp" << "wrong-password-1" << "ru" << true << "Неверный номер или пароль";
    QTest::newRow("no right to bind") << "noBind" << "" << "ru" << false
        << "У вас нет права подключать устройства. Попросите администратора филиала";
    QTest::newRow("no right to bind, Kazakh") << "noBind" << "" << "kk" << false
        << "Сізде құрылғыларды қосу құқығы жоқ. Филиал әкімшісінен сұраңыз";
}

// A refusal shows in one place only: passwordError for a wrong password, problem for a missing
// right, with the other left empty. In both cases the person stays on the password step.
void TestBindModels::failuresReachThePerson()
{
    QFETCH(QString, account);
    QFETCH(QString, password);
    QFETCH(QString, language);
    QFETCH(bool, atPassword);
    QFETCH(QString, text);
    BindFixture f;
    f.language->choose(language);
    f.open();
    // The temporary made by toLatin1 lives to the end of this statement, which is long enough,
    // since account() looks the key up before it returns.
    const auto a = f.account(account.toLatin1().constData());
    f.signIn(a.phone, password.isEmpty() ? a.password : password);
    KelmarSignInForm &form = f.form();
    QCOMPARE(form.step(), KelmarSignInForm::Password);
    QCOMPARE(form.passwordError(), atPassword ? text : QString());
    QCOMPARE(form.problem(), atPassword ? QString() : text);
    // Neither refusal offers a retry, unlike the connection failures in directoryDownOrNoInternet.
    QVERIFY(!form.canRetry());
    // The "noBind" rows sign in with the right password, and even so the controller must not be
    // left with an administrator.
    QVERIFY(!f.controller->admin());
    QCOMPARE(f.model->page(), KelmarBindModel::SignIn);
}

void TestBindModels::lockedAccount_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::newRow("ru") << "ru" << "Слишком много попыток, попробуйте через 15 минут";
    // The Kazakh text has a no-break space between the number and the unit. It is written as an
    // escape because it looks like a plain space in the source, and a plain space would fail the
    // comparison.
    QTest::newRow("kk") << "kk" << QStringLiteral("Әрекет тым көп, 15\u00A0минуттан кейін қайталаңыз");
}

// Signs in with the account's own password, so the refusal comes from the lock and not from a
// mistyped password. It still belongs at the password field, and the general problem text stays
// empty.
void TestBindModels::lockedAccount()
{
    QFETCH(QString, language);
    QFETCH(QString, text);
    BindFixture f;
    f.language->choose(language);
    f.open();
    f.signIn("locked");
    QCOMPARE(f.form().passwordError(), text);
    QCOMPARE(f.form().problem(), QString());
}

void TestBindModels::directoryDownOrNoInternet_data()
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

// Two addresses decide the outcome: the directory's base and the probe. With only the base closed,
// the probe still answers and the directory is to blame; with both closed, there is no internet.
// The fixture sets both to the live server, so the test closes them after opening the screen.
void TestBindModels::directoryDownOrNoInternet()
{
    QFETCH(bool, internet);
    QFETCH(QString, language);
    QFETCH(QString, text);
    BindFixture f;
    f.language->choose(language);
    f.open();
    f.directory->setBaseUrl(closedOrigin() + QStringLiteral("/api/v1"));
    if (!internet)
        f.directory->setProbeUrl(closedOrigin() + QStringLiteral("/generate_204"));
    f.signIn(f.server->adminPhone(), f.server->adminPassword());
    KelmarSignInForm &form = f.form();
    QCOMPARE(form.problem(), text);
    QCOMPARE(form.passwordError(), QString());
    QVERIFY(form.canRetry());

    // The directory is back: "Повторить" signs in with what was typed.
    f.directory->setBaseUrl(f.server->base());
    // In the "directory down" row this sets the value the probe already has; in the other rows it
    // brings the internet back. Both addresses must work again before the retry.
    f.directory->setProbeUrl(f.server->origin().toString() + QStringLiteral("/generate_204"));
    form.retry();
    // No event loop has run since the call, so the form must become busy inside retry() itself.
    // Otherwise a quick second press could start another request.
    QVERIFY(form.busy());
    form.retry(); // a second press while the request runs is ignored
    // The page is watched through the model and not the form, which is replaced when the sign-in
    // succeeds.
    QTRY_COMPARE_WITH_TIMEOUT(f.model->page(), KelmarBindModel::Place, 15000);
}

// A failure shown on the sign-in is told again in the other language after a switch: the texts of
// the program's own tables follow at once.
void TestBindModels::failureFollowsTheLanguage()
{
    BindFixture f;
    f.open();
    f.directory->setBaseUrl(closedOrigin() + QStringLiteral("/api/v1"));
    f.signIn(f.server->adminPhone(), f.server->adminPassword());
    KelmarSignInForm &form = f.form();
    const QString russian = form.problem();
    QVERIFY(!russian.isEmpty());
    // The spy starts after the failure has been shown, so it counts only what the language switch
    // causes.
    QSignalSpy changed(&form, &KelmarSignInForm::changed);
    f.language->choose(QStringLiteral("kk"));
    QVERIFY(changed.count() > 0);
    QVERIFY(form.problem() != russian);
    // Either of the two directory texts will do, as the point here is the language and not which
    // of them was picked.
    QVERIFY(form.problem() == kelmarStringsFor(QStringLiteral("kk")).directoryDown()
            || form.problem() == kelmarStringsFor(QStringLiteral("kk")).directoryUnavailable());
    f.language->choose(QStringLiteral("ru"));
    // Coming back gives the very same text, so the form must be able to tell the failure again in
    // either language, not just once when it happens.
    QCOMPARE(form.problem(), russian);
}

// Only one field is blank in each row and the other is filled, so each row proves its own check. A
// phone made of spaces counts as empty.
void TestBindModels::emptyFieldsDoNothing_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("password");
    QTest::newRow("empty password") << "+77010000001" << "";
    QTest::newRow("blank phone") << "   " << "secret-password";
}

void TestBindModels::emptyFieldsDoNothing()
{
    QFETCH(QString, phone);
    QFETCH(QString, password);
    BindFixture f;
    f.open();
    KelmarSignInForm &form = f.form();
    form.setPhone(phone);
    form.setPassword(password);
    form.submit();
    QVERIFY(!form.busy());
    // A request sent by mistake would need the event loop to reach the server. Without this wait
    // the log would be empty even if submit() had started one.
    QTest::qWait(100);
    QCOMPARE(f.requestsTo(QStringLiteral("/directory/sign-in")), 0);
    // This looks wider than the count above: no recorded path may have anything to do with signing
    // in. Other requests, such as those made at start, are allowed.
    for (const auto &request : f.server->front().log().recorded())
        QVERIFY2(!request.path.contains(u"sign-in") && !request.path.contains(u"/auth/"), qPrintable(request.path));
}

// Follows the code step from a correct password through a refused code to an accepted one. The
// form stays alive after the refusal, so it can be asked directly; after the right code only the
// model and the controller are asked.
void TestBindModels::codeStep()
{
    BindFixture f;
    f.open();
    const auto account = f.account("totp");
    f.signIn("totp");
    KelmarSignInForm &form = f.form();
    QCOMPARE(form.step(), KelmarSignInForm::Code);
    QCOMPARE(form.networkLine(), QStringLiteral("Сеть «Vemba Demo»"));
    QCOMPARE(form.codeFieldKey(), QStringLiteral("totpCode"));

    // Letters are not kept; a wrong code is refused at the code field.
    QCOMPARE(form.codeEdited(QStringLiteral("12a")), QStringLiteral("12"));
    // codeEdited returns the text the field should keep. "12a" gave "12", too short to send; these
    // six digits go out from within the call, which is why a wait follows without any submit.
    QCOMPARE(form.codeEdited(otherCode(totpNow(account.totpSecret))).size(), 6);
    BindFixture::waitIdle(form);
    QCOMPARE(form.step(), KelmarSignInForm::Code);
    QVERIFY(!form.codeError().isEmpty());
    QCOMPARE(form.problem(), QString());
    // The refused code is cleared, so the next six digits start from an empty field.
    QCOMPARE(form.code(), QString());

    // Six right digits are sent as soon as they are typed.
    form.codeEdited(totpNow(account.totpSecret));
    QTRY_COMPARE_WITH_TIMEOUT(f.model->page(), KelmarBindModel::Place, 15000);
    QVERIFY(f.controller->admin());
}

void TestBindModels::backKeepsThePhone()
{
    BindFixture f;
    f.open();
    f.signIn("totp");
    KelmarSignInForm &form = f.form();
    QCOMPARE(form.step(), KelmarSignInForm::Code);
    // The phone is read from the form and not from the account, so the comparison holds whatever
    // layout the form gives the number.
    const QString phone = form.phone();
    form.back();
    QCOMPARE(form.step(), KelmarSignInForm::Password);
    QCOMPARE(form.phone(), phone);
    // Going back keeps the phone but drops the password, which has to be typed again.
    QCOMPARE(form.password(), QString());
    QVERIFY(!form.hasFailure());
}

// Takes a new authenticator from set-up to the place page. The confirming code is worked out from
// setupKeyToCopy, so an accepted code also proves that the text offered for copying is valid
// Base32 for the secret the server holds.
void TestBindModels::authenticatorSetUp()
{
    BindFixture f;
    f.open();
    f.signIn("enrol");
    KelmarSignInForm &form = f.form();
    QCOMPARE(form.step(), KelmarSignInForm::Enrol);
    QVERIFY(form.setupUri().startsWith(u"otpauth://totp/"));
    QVERIFY(!form.setupKey().isEmpty());

    // The QR code drawn on the step decodes to the address the server gave.
    const QImage image = kelmarQrImage(form.setupUri(), 4);
    QVERIFY(!image.isNull());
    const std::optional<QString> decoded = decodeImage(image);
    QVERIFY2(decoded, "zbarimg read nothing (is zbar-tools installed?)");
    // The whole address is compared, so a code that scans but has lost or changed a character
    // still fails.
    QCOMPARE(*decoded, form.setupUri());

    // The first code of the new authenticator confirms it; the backup codes follow, then the place.
    form.codeEdited(totpNow(fromBase32(form.setupKeyToCopy())));
    BindFixture::waitIdle(form);
    QCOMPARE(form.step(), KelmarSignInForm::Codes);
    QVERIFY(!form.backupCodes().isEmpty());
    // The copied text has one code per line and no line break at the end: a trailing one would add
    // an empty item to the split list.
    QCOMPARE(form.backupCodesToCopy().split(u'\n'), form.backupCodes());
    // The administrator must not be set yet. That would move the screen to the place page and
    // replace the form before the backup codes could be written down; proceed() is what lets the
    // sign-in finish.
    QVERIFY(!f.controller->admin());
    form.proceed();
    QTRY_COMPARE_WITH_TIMEOUT(f.model->page(), KelmarBindModel::Place, 15000);
}

// TEMPORARY stands for the account's temporary password, which is known only once the test has its
// server. 9 and 129 characters each lie one outside the allowed 10 to 128. In the last row "short"
// is too short and also differs from "other", so both fields get their error at once.
void TestBindModels::newPasswordChecks_data()
{
    QTest::addColumn<QString>("fresh");
    QTest::addColumn<QString>("repeat");
    QTest::addColumn<QString>("freshError");
    QTest::addColumn<QString>("repeatError");
    QTest::newRow("9 characters") << "123456789" << "123456789" << "Новый пароль: от 10 до 128 символов" << "";
    QTest::newRow("129 characters") << QString(129, u'a') << QString(129, u'a') << "Новый пароль: от 10 до 128 символов" << "";
    QTest::newRow("the temporary one") << "TEMPORARY" << "TEMPORARY" << "Новый пароль совпадает с временным" << "";
    QTest::newRow("both at once") << "short" << "other" << "Новый пароль: от 10 до 128 символов" << "Пароли не совпадают";
}

void TestBindModels::newPasswordChecks()
{
    QFETCH(QString, fresh);
    QFETCH(QString, repeat);
    QFETCH(QString, freshError);
    QFETCH(QString, repeatError);
    BindFixture f;
    f.open();
    f.signIn("temporary");
    KelmarSignInForm &form = f.form();
    QCOMPARE(form.step(), KelmarSignInForm::NewPassword);
    const QString temporary = f.account("temporary").password;
    // Counted after the sign-in, so that an equal count after saving proves the checks are made
    // locally and nothing was sent.
    const auto requests = f.server->front().log().recorded().size();
    form.setNewPassword(fresh == u"TEMPORARY" ? temporary : fresh);
    form.setRepeat(repeat == u"TEMPORARY" ? temporary : repeat);
    form.saveNewPassword();
    // Checked straight after the call, with no wait: a refused password must not start a request.
    QVERIFY(!form.busy());
    QCOMPARE(form.fieldErrors().value(QStringLiteral("newPassword")).toString(), freshError);
    QCOMPARE(form.fieldErrors().value(QStringLiteral("repeat")).toString(), repeatError);
    QCOMPARE(f.server->front().log().recorded().size(), requests);
    // Typing in a field removes its error.
    form.setNewPassword(QStringLiteral("x"));
    QVERIFY(!form.fieldErrors().contains(QStringLiteral("newPassword")));
}

// The path where the checks pass: the new password has 19 characters, differs from the temporary
// one and is repeated correctly. Saving it also finishes the sign-in, with no second entry of the
// password.
void TestBindModels::temporaryPassword()
{
    BindFixture f;
    f.open();
    f.signIn("temporary");
    KelmarSignInForm &form = f.form();
    QCOMPARE(form.step(), KelmarSignInForm::NewPassword);
    QCOMPARE(form.mainButtonText(), QStringLiteral("Сохранить и войти"));
    form.setNewPassword(QStringLiteral("a-fresh-password-42"));
    form.setRepeat(QStringLiteral("a-fresh-password-42"));
    form.saveNewPassword();
    QTRY_COMPARE_WITH_TIMEOUT(f.model->page(), KelmarBindModel::Place, 15000);
}

void TestBindModels::networkChoice()
{
    BindFixture f;
    f.open();
    f.signIn("twoNetworks");
    KelmarSignInForm &form = f.form();
    QCOMPARE(form.step(), KelmarSignInForm::Choose);
    QCOMPARE(form.networks().size(), 2);
    const QVariantMap first = form.networks().first().toMap();
    QVERIFY(!first.value(QStringLiteral("name")).toString().isEmpty());
    // The initial must be exactly one character.
    QCOMPARE(first.value(QStringLiteral("initial")).toString().size(), 1);
    // Signing in on the chosen network moves to the place page, which replaces the sign-in form.
    const QPointer<KelmarSignInForm> watched(&form);
    form.choose(0);
    // The form may vanish during the wait, so the page is asked first and the form only through
    // the guarded pointer. Either the place page or an idle form ends the wait.
    QTRY_VERIFY_WITH_TIMEOUT(f.model->page() == KelmarBindModel::Place || (watched && !watched->busy()), 15000);
    // Two outcomes count as leading on: the place page, or a form that has moved to another step
    // or explains a problem. Staying on the choice without a word fails.
    QVERIFY2(f.model->page() == KelmarBindModel::Place
                 || (watched && (watched->step() != KelmarSignInForm::Choose || !watched->problem().isEmpty())),
             "choosing a network leads on");
}

// Four taps on the brand give nothing and the fifth gives one signal. On the forgotten password
// step five more taps leave the count at 1.
void TestBindModels::fiveTapsOnlyOnTheFirstStep()
{
    BindFixture f;
    KelmarBindModel &model = f.open();
    QSignalSpy taps(&model, &KelmarBindModel::serviceTaps);
    for (int i = 0; i < 4; ++i)
        f.form().brandTapped();
    QCOMPARE(taps.count(), 0);
    f.form().brandTapped();
    QCOMPARE(taps.count(), 1);

    f.form().forgot();
    QCOMPARE(f.form().step(), KelmarSignInForm::Forgot);
    for (int i = 0; i < 5; ++i)
        f.form().brandTapped();
    QCOMPARE(taps.count(), 1);
    f.form().forgotBack();
    QCOMPARE(f.form().step(), KelmarSignInForm::Password);
}

// Goes the whole way from sign-in to a bound device with the demo data, which has one branch and a
// hot station among the options.
void TestBindModels::placeChoiceAndBinding()
{
    BindFixture f;
    KelmarBindModel &model = f.open();
    f.signIn(f.server->adminPhone(), f.server->adminPassword());
    QCOMPARE(model.page(), KelmarBindModel::Place);
    KelmarPlaceForm *place = model.place();
    QVERIFY(place);
    QCOMPARE(place->signedInAs(), QStringLiteral("Вы вошли как Администратор Демо"));
    // The only branch is chosen at once and its options load.
    QCOMPARE(place->branchId(), f.server->demo().restaurantId);
    QTRY_VERIFY_WITH_TIMEOUT(place->optionsLoaded(), 10000);
    // Before a choice is made, binding is possible only if there is a single option and so nothing
    // to choose.
    QVERIFY(!place->canBind() || place->options().size() == 1);
    const QString hot = QStringLiteral("KDS_STATION:") + f.server->demo().hotStationId;
    bool found = false;
    for (const QVariant &option : place->options())
        found = found || option.toMap().value(QStringLiteral("kind")).toString() == hot;
    QVERIFY(found);
    // An unknown kind must not get in the way of the real choice that follows.
    place->chooseOption(QStringLiteral("no-such-kind"));
    place->chooseOption(hot);
    QCOMPARE(place->optionKind(), hot);
    QVERIFY(place->canBind());
    place->bind();
    // The text changes within bind() itself, before any reply can have come.
    QCOMPARE(place->bindText(), QStringLiteral("Подключаем"));
    QTRY_VERIFY_WITH_TIMEOUT(f.controller->device(), 15000);
    // The token is waited for separately, since it may be stored after the device appears in the
    // controller.
    QTRY_VERIFY_WITH_TIMEOUT(f.secure->values.contains(QStringLiteral("deviceToken")), 5000);
}

void TestBindModels::connectionSettings_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("saved");
    QTest::newRow("empty") << "" << false;
    QTest::newRow("plain http outside the local network") << "http://8.8.8.8" << false;
    QTest::newRow("the local server") << "SERVER" << true;
}

void TestBindModels::connectionSettings()
{
    QFETCH(QString, typed);
    QFETCH(bool, saved);
    BindFixture f;
    KelmarBindModel &model = f.open();
    KelmarConnectionForm *form = model.openConnectionSettings();
    QVERIFY(form);
    // No network joined: the address in use, in its short form.
    QCOMPARE(form->address(), kelmarShortAddress(f.controller->serverUrl()));
    QSignalSpy finished(form, &KelmarConnectionForm::finished);
    // Kept to prove that a refused address leaves the one in use untouched.
    const QString before = f.controller->serverUrl();
    const QString address = typed == u"SERVER" ? f.server->base() : typed;
    form->setAddress(address);
    form->save();
    // If the address is refused without a request, saving is already false and the wait ends at
    // once.
    QTRY_VERIFY_WITH_TIMEOUT(!form->saving(), 10000);
    if (saved) {
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toBool(), true);
        QCOMPARE(form->error(), QString());
        QCOMPARE(f.controller->serverUrl(), f.server->base());
    } else {
        QCOMPARE(finished.count(), 0);
        QVERIFY(!form->error().isEmpty());
        // The refused text stays in the field so that it can be corrected.
        QCOMPARE(form->address(), address);
        QCOMPARE(f.controller->serverUrl(), before);
    }
}

// Creates the application object whose event loop the network replies and waits need. The moc file
// is included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestBindModels)
#include "tst_bind_models.moc"
