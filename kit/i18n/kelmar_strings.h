#pragma once

#include "kit/i18n/russian_plural.h"

#include <QObject>
#include <QString>

#include <optional>

// The Russian texts of the shared entry kit (sign-in, pairing, connection settings, updates, common
// words). KelmarStringsKk derives from it and overrides every entry it translates; an entry it does
// not override reads the same in both languages. Tables hold no state: there is one instance per
// language (kelmarStringsFor). Screens read the table of the current language as an object whose
// entries they call (`texts.signIn()`).
//
// An entry is a Q_INVOKABLE virtual const method written here with its Russian text (one line; a
// short body where it chooses between texts), overridden in KelmarStringsKk with the Kazakh one
// unless it stays Russian. tests/i18n/tst_text_tables.cpp goes through every invokable method of
// the table: it fails when the Kazakh text equals the Russian one and the entry is not listed there
// as kept in Russian, and when an entry with parameters has no sample arguments there.
class KelmarStrings : public QObject
{
    Q_OBJECT
    // vembaCaption as text, empty where the drawn lockup carries the caption.
    Q_PROPERTY(QString vembaCaption READ vembaCaptionText CONSTANT)

public:
    // The one Russian shared table.
    static const KelmarStrings &instance();

    // "ru" or "kk": the language of this table.
    virtual QString code() const { return QStringLiteral("ru"); }

    Q_INVOKABLE virtual QString serverError() const { return QStringLiteral("Что-то пошло не так. Повторите через минуту"); }

    // Minutes as a short duration: "45 мин", "1 ч", "2 ч 5 мин", negative with the minus sign
    // U+2212; every number is tied to its unit by a no-break space.
    Q_INVOKABLE virtual QString duration(int minutes) const;
    Q_INVOKABLE virtual QString hoursMinutesShort(int hours, int minutes) const
    {
        if (minutes == 0)
            return QString::number(hours) + QStringLiteral(" ч");
        return QString::number(hours) + QStringLiteral(" ч ") + QString::number(minutes)
            + QStringLiteral(" мин");
    }
    Q_INVOKABLE virtual QString minutesShort(int minutes) const { return QString::number(minutes) + QStringLiteral(" мин"); }
    // "через " and the duration; in Kazakh the Kazakh duration followed by " кейін".
    Q_INVOKABLE virtual QString inMinutes(int minutes) const { return QStringLiteral("через ") + duration(minutes); }

    // Sign-in: the phone-and-password step.
    Q_INVOKABLE virtual QString phoneNumber() const { return QStringLiteral("Номер телефона"); }
    Q_INVOKABLE virtual QString phoneHint() const { return QStringLiteral("+7 707 123 45 67"); }
    Q_INVOKABLE virtual QString password() const { return QStringLiteral("Пароль"); }
    Q_INVOKABLE virtual QString login() const { return QStringLiteral("Логин"); }
    Q_INVOKABLE virtual QString showPassword() const { return QStringLiteral("Показать пароль"); }
    Q_INVOKABLE virtual QString hidePassword() const { return QStringLiteral("Скрыть пароль"); }
    Q_INVOKABLE virtual QString signIn() const { return QStringLiteral("Войти"); }
    Q_INVOKABLE virtual QString signingIn() const { return QStringLiteral("Входим"); }
    Q_INVOKABLE virtual QString forgotPassword() const { return QStringLiteral("Забыли пароль?"); }
    Q_INVOKABLE virtual QString notMyNetwork() const { return QStringLiteral("Это не моя сеть"); }
    Q_INVOKABLE virtual QString retry() const { return QStringLiteral("Повторить"); }
    Q_INVOKABLE virtual QString back() const { return QStringLiteral("Назад"); }

    // Network line: the network's name in quotes.
    Q_INVOKABLE virtual QString network(const QString &name) const { return QStringLiteral("Сеть «") + name + u'»'; }
    Q_INVOKABLE virtual QString networkLogo() const { return QStringLiteral("Логотип сети"); }

    // The kitchen screen's bind heading and its line under it.
    Q_INVOKABLE virtual QString bindKitchen() const { return QStringLiteral("Подключите экран кухни"); }
    Q_INVOKABLE virtual QString bindIntro() const { return QStringLiteral("Администратор входит своим номером и паролем. Это нужно один раз"); }

    // Failures of the phone sign-in.
    Q_INVOKABLE virtual QString wrongPhoneOrPassword() const { return QStringLiteral("Неверный номер или пароль"); }
    Q_INVOKABLE virtual QString phoneNeeded() const { return QStringLiteral("Введите номер телефона: первый вход на этом устройстве только по номеру"); }
    Q_INVOKABLE virtual QString tooManyTries() const { return QStringLiteral("Слишком много попыток. Подождите 10 минут и попробуйте снова"); }
    // Too many sign-in attempts; with the minutes to wait when the server said how long.
    Q_INVOKABLE virtual QString lockedFor(std::optional<int> minutes) const
    {
        const QString start = QStringLiteral("Слишком много попыток, попробуйте");
        if (!minutes)
            return start + QStringLiteral(" позже");
        if (*minutes > 59)
            return start + u' ' + inMinutes(*minutes);
        return start + QStringLiteral(" через ") + QString::number(*minutes) + u' '
            + ruPlural(*minutes, QStringLiteral("минуту"), QStringLiteral("минуты"),
                       QStringLiteral("минут"));
    }
    Q_INVOKABLE virtual QString directoryUnavailable() const { return QStringLiteral("Для первого подключения нужен интернет. Подключите устройство к интернету или Wi-Fi и нажмите «Повторить»"); }
    Q_INVOKABLE virtual QString directoryDown() const { return QStringLiteral("Не получилось связаться с Vemba. Проверьте интернет и попробуйте ещё раз, или обратитесь в поддержку"); }
    Q_INVOKABLE virtual QString cannotReachVemba() const { return QStringLiteral("Не получается связаться с Vemba. Проверьте интернет или Wi-Fi и попробуйте ещё раз"); }
    Q_INVOKABLE virtual QString networkUnavailable(const QString &name) const { return QStringLiteral("Сеть «") + name + QStringLiteral("» сейчас не отвечает. Попробуйте ещё раз через минуту"); }
    // Joining a network by its code: the directory knows no such code; a redirect or a reply of the
    // wrong form from the directory or the network's server.
    Q_INVOKABLE virtual QString networkNotFound() const { return QStringLiteral("Сеть с таким кодом не найдена. Проверьте код у администратора"); }
    Q_INVOKABLE virtual QString networkCheckFailed() const { return QStringLiteral("Не получилось проверить сеть. Попробуйте ещё раз"); }

    // Network choice.
    Q_INVOKABLE virtual QString chooseNetworkTitle() const { return QStringLiteral("Выберите сеть"); }
    Q_INVOKABLE virtual QString chooseNetworkText() const { return QStringLiteral("Этот номер и пароль подходят к нескольким сетям. Выберите, в какую войти"); }

    // Second factor: the code step and the code field.
    Q_INVOKABLE virtual QString codeTitle() const { return QStringLiteral("Код из приложения"); }
    Q_INVOKABLE virtual QString codeText() const { return QStringLiteral("Откройте приложение-аутентификатор и введите 6 цифр для Vemba"); }
    Q_INVOKABLE virtual QString codeLabel() const { return QStringLiteral("Код"); }
    Q_INVOKABLE virtual QString backupCode() const { return QStringLiteral("Резервный код"); }
    Q_INVOKABLE virtual QString backupCodeText() const { return QStringLiteral("Один из 10 кодов, которые вы сохранили при подключении. Каждый работает один раз"); }
    Q_INVOKABLE virtual QString useBackupCode() const { return QStringLiteral("Ввести резервный код"); }
    Q_INVOKABLE virtual QString useAppCode() const { return QStringLiteral("Ввести код из приложения"); }

    // Second factor: setting up the authenticator.
    Q_INVOKABLE virtual QString enrolTitle() const { return QStringLiteral("Подключите приложение-аутентификатор"); }
    Q_INVOKABLE virtual QString enrolRequiredText() const { return QStringLiteral("Для вашей роли вход только с кодом из приложения. Подключите его, это один раз"); }
    Q_INVOKABLE virtual QString enrolText() const { return QStringLiteral("Отсканируйте QR в приложении-аутентификаторе, например Google Authenticator, или введите ключ вручную"); }
    Q_INVOKABLE virtual QString totpKey() const { return QStringLiteral("Ключ"); }
    Q_INVOKABLE virtual QString totpAccount(const QString &account) const { return QStringLiteral("Запись в приложении: ") + account; }
    Q_INVOKABLE virtual QString copy() const { return QStringLiteral("Скопировать"); }
    Q_INVOKABLE virtual QString copied() const { return QStringLiteral("Скопировано"); }

    // Second factor: the backup codes.
    Q_INVOKABLE virtual QString backupTitle() const { return QStringLiteral("Резервные коды"); }
    Q_INVOKABLE virtual QString backupText() const { return QStringLiteral("Сохраните их в надёжном месте. Каждый код работает один раз, если телефона нет под рукой. Больше мы их не покажем"); }
    Q_INVOKABLE virtual QString copyCodes() const { return QStringLiteral("Скопировать коды"); }
    Q_INVOKABLE virtual QString backupSaved() const { return QStringLiteral("Коды сохранены, продолжить"); }

    // Forgotten password.
    Q_INVOKABLE virtual QString forgotTitle() const { return QStringLiteral("Попросите администратора сбросить пароль"); }
    Q_INVOKABLE virtual QString forgotText() const { return QStringLiteral("Администратор сети задаст вам временный пароль. Войдите с ним, и приложение попросит придумать новый"); }

    // Setting a new password in place of a temporary one.
    Q_INVOKABLE virtual QString newPasswordTitle() const { return QStringLiteral("Придумайте свой пароль"); }
    Q_INVOKABLE virtual QString newPasswordText() const { return QStringLiteral("Вам выдали временный пароль. Придумайте свой: дальше вы будете входить только с ним"); }
    Q_INVOKABLE virtual QString newPasswordLabel() const { return QStringLiteral("Новый пароль"); }
    Q_INVOKABLE virtual QString newPasswordAgain() const { return QStringLiteral("Новый пароль ещё раз"); }
    Q_INVOKABLE virtual QString newPasswordRules() const { return QStringLiteral("От 10 до 128 символов, не совпадает с временным паролем и логином"); }
    Q_INVOKABLE virtual QString newPasswordLength() const { return QStringLiteral("Новый пароль: от 10 до 128 символов"); }
    Q_INVOKABLE virtual QString newPasswordSame() const { return QStringLiteral("Новый пароль совпадает с временным"); }
    Q_INVOKABLE virtual QString passwordsDiffer() const { return QStringLiteral("Пароли не совпадают"); }
    Q_INVOKABLE virtual QString newPasswordSave() const { return QStringLiteral("Сохранить и войти"); }

    // Place choice.
    Q_INVOKABLE virtual QString bindSignedInAs(const QString &name) const { return QStringLiteral("Вы вошли как ") + name; }
    Q_INVOKABLE virtual QString bindNoBranches() const { return QStringLiteral("Нет филиалов, где вы можете подключать устройства"); }
    Q_INVOKABLE virtual QString screenKind() const { return QStringLiteral("Экран"); }
    Q_INVOKABLE virtual QString bindNoStations() const { return QStringLiteral("В этом филиале нет станций кухни. Добавьте их в Business"); }
    Q_INVOKABLE virtual QString bindAction() const { return QStringLiteral("Подключить"); }
    Q_INVOKABLE virtual QString binding() const { return QStringLiteral("Подключаем"); }
    Q_INVOKABLE virtual QString bindOtherPerson() const { return QStringLiteral("Войти другим администратором"); }
    Q_INVOKABLE virtual QString bindNoRight() const { return QStringLiteral("У вас нет права подключать устройства. Попросите администратора филиала"); }

    // A device an administrator unbound.
    Q_INVOKABLE virtual QString deviceUnbound() const { return QStringLiteral("Устройство отключено администратором"); }
    Q_INVOKABLE virtual QString unboundText() const { return QStringLiteral("Чтобы снова работать, попросите администратора подключить устройство своим номером и паролем"); }
    Q_INVOKABLE virtual QString bindAgain() const { return QStringLiteral("Подключить снова"); }

    // Leaving the network: what the confirmation says.
    Q_INVOKABLE virtual QString changeNetworkText(const std::optional<QString> &network) const
    {
        return (network ? QStringLiteral("Приложение выйдет и забудет сеть «") + *network + u'»'
                        : QStringLiteral("Приложение выйдет и забудет сеть"))
            + QStringLiteral(" на этом устройстве. Потом войдите своим номером и паролем.");
    }

    // The account deletion sheet.
    Q_INVOKABLE virtual QString deleteAccount() const { return QStringLiteral("Удалить аккаунт"); }
    Q_INVOKABLE virtual QString deleteAccountDevice() const { return QStringLiteral("На этом экране нет личного аккаунта: он работает от имени филиала. Свой аккаунт сотрудника можно удалить в приложении Vemba Сотрудник, Vemba Курьер или Vemba Business: пункт «Удалить аккаунт». Или скажите администратору своего ресторана."); }
    Q_INVOKABLE virtual QString close() const { return QStringLiteral("Закрыть"); }

    // The about card's version row: its label, and the version with the build (the version alone
    // for a build below 1).
    Q_INVOKABLE virtual QString aboutVersion() const { return QStringLiteral("Версия"); }
    // The about sheet's title and its fact labels.
    Q_INVOKABLE virtual QString aboutTitle() const { return QStringLiteral("О приложении"); }
    Q_INVOKABLE virtual QString aboutDevice() const { return QStringLiteral("Устройство"); }
    Q_INVOKABLE virtual QString aboutBranch() const { return QStringLiteral("Филиал"); }
    Q_INVOKABLE virtual QString aboutStation() const { return QStringLiteral("Станция"); }
    Q_INVOKABLE virtual QString versionAndBuild(const QString &version, int build) const
    {
        return build < 1 ? version : version + QStringLiteral(", сборка ") + QString::number(build);
    }
    // The about sheet's support bundle: the button, and the notes while it is made, once saved
    // (followed by the file's place) and when it could not be saved.
    Q_INVOKABLE virtual QString supportBundle() const { return QStringLiteral("Собрать отчёт для поддержки"); }
    Q_INVOKABLE virtual QString supportBundleBusy() const { return QStringLiteral("Собираем отчёт…"); }
    Q_INVOKABLE virtual QString supportBundleSaved() const { return QStringLiteral("Отчёт сохранён"); }
    Q_INVOKABLE virtual QString supportBundleFailed() const { return QStringLiteral("Не получилось сохранить отчёт. Попробуйте ещё раз"); }

    // Connection settings and the test-server bar.
    Q_INVOKABLE virtual QString connectionSettings() const { return QStringLiteral("Служебное подключение"); }
    Q_INVOKABLE virtual QString connectionSettingsText() const { return QStringLiteral("Для поддержки Vemba и проверки. Обычно приложение находит сеть по номеру телефона, а компьютер филиала находит само"); }
    Q_INVOKABLE virtual QString branchAddress() const { return QStringLiteral("Адрес"); }
    Q_INVOKABLE virtual QString branchAddressHelp() const { return QStringLiteral("Например, 192.168.1.5. Остальное приложение допишет само"); }
    Q_INVOKABLE virtual QString save() const { return QStringLiteral("Сохранить"); }
    Q_INVOKABLE virtual QString cancel() const { return QStringLiteral("Отмена"); }
    Q_INVOKABLE virtual QString testServer() const { return QStringLiteral("Тестовое подключение: заказы и деньги здесь не настоящие"); }

    // Look, the language and theme choices, the brand mark, and the screen menu's network entry.
    Q_INVOKABLE virtual QString done() const { return QStringLiteral("Готово"); }
    Q_INVOKABLE virtual QString theme() const { return QStringLiteral("Тема"); }
    Q_INVOKABLE virtual QString themeLight() const { return QStringLiteral("Светлая"); }
    Q_INVOKABLE virtual QString themeDark() const { return QStringLiteral("Тёмная"); }
    Q_INVOKABLE virtual QString themeSystem() const { return QStringLiteral("Как в системе"); }
    Q_INVOKABLE virtual QString language() const { return QStringLiteral("Язык"); }
    Q_INVOKABLE virtual QString linkOnline() const { return QStringLiteral("В сети"); }
    Q_INVOKABLE virtual QString linkSyncing() const { return QStringLiteral("Синхронизация"); }
    Q_INVOKABLE virtual QString offline() const { return QStringLiteral("Нет связи"); }
    // The caption set beneath the wordmark; none where the drawn lockup carries it.
    virtual std::optional<QString> vembaCaption() const { return std::nullopt; }
    Q_INVOKABLE virtual QString changeNetwork() const { return QStringLiteral("Сменить сеть на этом устройстве"); }
    Q_INVOKABLE virtual QString changeNetworkTitle() const { return QStringLiteral("Сменить сеть на этом устройстве?"); }
    Q_INVOKABLE virtual QString changeNetworkAction() const { return QStringLiteral("Сменить сеть"); }

    // Updates: the bar, the launch screen and the required-update screen.
    Q_INVOKABLE virtual QString updateAvailable() const { return QStringLiteral("Есть обновление"); }
    Q_INVOKABLE virtual QString updateNow() const { return QStringLiteral("Обновить"); }
    Q_INVOKABLE virtual QString updateLater() const { return QStringLiteral("Позже"); }
    Q_INVOKABLE virtual QString updating() const { return QStringLiteral("Обновляем"); }
    Q_INVOKABLE virtual QString updateFailed() const { return QStringLiteral("Не получилось обновить. Попробуйте позже"); }
    Q_INVOKABLE virtual QString updateInstallingTitle() const { return QStringLiteral("Ставим обновление"); }
    Q_INVOKABLE virtual QString updateInstallingText() const { return QStringLiteral("Приложение закроется и откроется само, это займёт около минуты"); }
    Q_INVOKABLE virtual QString updateRequiredTitle() const { return QStringLiteral("Нужна новая версия"); }
    Q_INVOKABLE virtual QString updateRequiredText() const { return QStringLiteral("Эта версия приложения устарела и больше не работает. Чтобы продолжить работу, обновите приложение"); }
    Q_INVOKABLE virtual QString updateVersions(const QString &current, const QString &needed) const { return QStringLiteral("Сейчас версия ") + current + QStringLiteral(", нужна ") + needed + QStringLiteral(" или новее"); }
    Q_INVOKABLE virtual QString updateDownloadFailed() const { return QStringLiteral("Не получилось скачать новую версию. Проверьте интернет и попробуйте ещё раз"); }
    Q_INVOKABLE virtual QString updateDownloading() const { return QStringLiteral("Скачиваем новую версию"); }
    Q_INVOKABLE virtual QString checkAgain() const { return QStringLiteral("Проверить ещё раз"); }

    // How a new version gets onto devices this program does not install itself: the store or
    // channel it came from, and the button that opens it.
    Q_INVOKABLE virtual QString updateDownload() const { return QStringLiteral("Скачать"); }
    Q_INVOKABLE virtual QString updateHowPlay() const { return QStringLiteral("Откройте Google Play и обновите приложение"); }
    Q_INVOKABLE virtual QString updateHowAppStore() const { return QStringLiteral("Откройте App Store и обновите приложение"); }
    Q_INVOKABLE virtual QString updateHowApple() const { return QStringLiteral("Откройте TestFlight и установите новую версию"); }
    Q_INVOKABLE virtual QString updateHowAndroid() const { return QStringLiteral("Скачайте новую версию и установите её поверх этой"); }
    Q_INVOKABLE virtual QString updateHowWeb() const { return QStringLiteral("Обновите страницу: новая версия загрузится сама"); }
    Q_INVOKABLE virtual QString updateHowServer() const { return QStringLiteral("Новую версию ставит администратор сервера филиала"); }
    Q_INVOKABLE virtual QString updateHowAsk() const { return QStringLiteral("Попросите администратора обновить приложение на этом устройстве"); }
    Q_INVOKABLE virtual QString updateOpenPlay() const { return QStringLiteral("Открыть Google Play"); }
    Q_INVOKABLE virtual QString updateOpenAppStore() const { return QStringLiteral("Открыть App Store"); }
    Q_INVOKABLE virtual QString updateOpenTestFlight() const { return QStringLiteral("Открыть TestFlight"); }
    Q_INVOKABLE virtual QString updateOpenFailed(const QString &store) const { return QStringLiteral("Не получилось открыть ") + store + QStringLiteral(". Откройте его сами и обновите приложение там"); }

protected:
    KelmarStrings() = default;

private:
    QString vembaCaptionText() const { return vembaCaption().value_or(QString()); }
};

// The shared table of the language: Kazakh for exactly "kk", Russian for any other code.
const KelmarStrings &kelmarStringsFor(const QString &code);

// A table as QML takes it, through a non-const pointer. The instances are not const objects and
// hold no state, so nothing a view can reach through the pointer changes a text.
template <typename Table>
Table *qmlTable(const Table &table)
{
    return const_cast<Table *>(&table);
}
