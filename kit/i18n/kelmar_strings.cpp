#include "kit/i18n/kelmar_strings.h"

#include "kit/i18n/kelmar_strings_kk.h"

#include "kit/i18n/russian_plural.h"

#include <QRegularExpression>

const KelmarStrings &KelmarStrings::instance()
{
    static const KelmarStrings table;
    return table;
}

const KelmarStrings &kelmarStringsFor(const QString &code)
{
    return code == u"kk" ? KelmarStringsKk::instance() : KelmarStrings::instance();
}

QString KelmarStrings::code() const
{
    return QStringLiteral("ru");
}

QString KelmarStrings::serverError() const
{
    return QStringLiteral("Что-то пошло не так. Повторите через минуту");
}

QString KelmarStrings::duration(int minutes) const
{
    // Worked out in 64 bits so that the smallest int can be negated.
    const qint64 m = minutes;
    const qint64 size = m < 0 ? -m : m;
    QString text = size >= 60 ? hoursMinutesShort(int(size / 60), int(size % 60))
                              : minutesShort(int(size));
    static const QRegularExpression digitSpace(QStringLiteral("(\\d) "));
    text.replace(digitSpace, QStringLiteral("\\1\u00A0"));
    return m < 0 ? QChar(0x2212) + text : text;
}

QString KelmarStrings::hoursMinutesShort(int hours, int minutes) const
{
    if (minutes == 0)
        return QString::number(hours) + QStringLiteral(" ч");
    return QString::number(hours) + QStringLiteral(" ч ") + QString::number(minutes)
        + QStringLiteral(" мин");
}

QString KelmarStrings::minutesShort(int minutes) const
{
    return QString::number(minutes) + QStringLiteral(" мин");
}

QString KelmarStrings::inMinutes(int minutes) const
{
    return QStringLiteral("через ") + duration(minutes);
}

QString KelmarStrings::phoneNumber() const
{
    return QStringLiteral("Номер телефона");
}

QString KelmarStrings::phoneHint() const
{
    return QStringLiteral("+7 707 123 45 67");
}

QString KelmarStrings::password() const
{
    return QStringLiteral("Пароль");
}

QString KelmarStrings::showPassword() const
{
    return QStringLiteral("Показать пароль");
}

QString KelmarStrings::hidePassword() const
{
    return QStringLiteral("Скрыть пароль");
}

QString KelmarStrings::signIn() const
{
    return QStringLiteral("Войти");
}

QString KelmarStrings::signingIn() const
{
    return QStringLiteral("Входим");
}

QString KelmarStrings::forgotPassword() const
{
    return QStringLiteral("Забыли пароль?");
}

QString KelmarStrings::notMyNetwork() const
{
    return QStringLiteral("Это не моя сеть");
}

QString KelmarStrings::retry() const
{
    return QStringLiteral("Повторить");
}

QString KelmarStrings::back() const
{
    return QStringLiteral("Назад");
}

QString KelmarStrings::network(const QString &name) const
{
    return QStringLiteral("Сеть «") + name + u'»';
}

QString KelmarStrings::networkLogo() const
{
    return QStringLiteral("Логотип сети");
}

QString KelmarStrings::bindKitchen() const
{
    return QStringLiteral("Подключите экран кухни");
}

QString KelmarStrings::bindIntro() const
{
    return QStringLiteral("Администратор входит своим номером и паролем. Это нужно один раз");
}

QString KelmarStrings::wrongPhoneOrPassword() const
{
    return QStringLiteral("Неверный номер или пароль");
}

QString KelmarStrings::phoneNeeded() const
{
    return QStringLiteral("Введите номер телефона: первый вход на этом устройстве только по номеру");
}

QString KelmarStrings::tooManyTries() const
{
    return QStringLiteral("Слишком много попыток. Подождите 10 минут и попробуйте снова");
}

QString KelmarStrings::directoryUnavailable() const
{
    return QStringLiteral("Для первого подключения нужен интернет. Подключите устройство к интернету или Wi-Fi и нажмите «Повторить»");
}

QString KelmarStrings::directoryDown() const
{
    return QStringLiteral("Не получилось связаться с Vemba. Проверьте интернет и попробуйте ещё раз, или обратитесь в поддержку");
}

QString KelmarStrings::cannotReachVemba() const
{
    return QStringLiteral("Не получается связаться с Vemba. Проверьте интернет или Wi-Fi и попробуйте ещё раз");
}

QString KelmarStrings::networkUnavailable(const QString &name) const
{
    return QStringLiteral("Сеть «") + name + QStringLiteral("» сейчас не отвечает. Попробуйте ещё раз через минуту");
}

QString KelmarStrings::chooseNetworkTitle() const
{
    return QStringLiteral("Выберите сеть");
}

QString KelmarStrings::chooseNetworkText() const
{
    return QStringLiteral("Этот номер и пароль подходят к нескольким сетям. Выберите, в какую войти");
}

QString KelmarStrings::codeTitle() const
{
    return QStringLiteral("Код из приложения");
}

QString KelmarStrings::codeText() const
{
    return QStringLiteral("Откройте приложение-аутентификатор и введите 6 цифр для Vemba");
}

QString KelmarStrings::codeLabel() const
{
    return QStringLiteral("Код");
}

QString KelmarStrings::backupCode() const
{
    return QStringLiteral("Резервный код");
}

QString KelmarStrings::backupCodeText() const
{
    return QStringLiteral("Один из 10 кодов, которые вы сохранили при подключении. Каждый работает один раз");
}

QString KelmarStrings::useBackupCode() const
{
    return QStringLiteral("Ввести резервный код");
}

QString KelmarStrings::useAppCode() const
{
    return QStringLiteral("Ввести код из приложения");
}

QString KelmarStrings::enrolTitle() const
{
    return QStringLiteral("Подключите приложение-аутентификатор");
}

QString KelmarStrings::enrolRequiredText() const
{
    return QStringLiteral("Для вашей роли вход только с кодом из приложения. Подключите его, это один раз");
}

QString KelmarStrings::enrolText() const
{
    return QStringLiteral("Отсканируйте QR в приложении-аутентификаторе, например Google Authenticator, или введите ключ вручную");
}

QString KelmarStrings::totpKey() const
{
    return QStringLiteral("Ключ");
}

QString KelmarStrings::totpAccount(const QString &account) const
{
    return QStringLiteral("Запись в приложении: ") + account;
}

QString KelmarStrings::copy() const
{
    return QStringLiteral("Скопировать");
}

QString KelmarStrings::copied() const
{
    return QStringLiteral("Скопировано");
}

QString KelmarStrings::backupTitle() const
{
    return QStringLiteral("Резервные коды");
}

QString KelmarStrings::backupText() const
{
    return QStringLiteral("Сохраните их в надёжном месте. Каждый код работает один раз, если телефона нет под рукой. Больше мы их не покажем");
}

QString KelmarStrings::copyCodes() const
{
    return QStringLiteral("Скопировать коды");
}

QString KelmarStrings::backupSaved() const
{
    return QStringLiteral("Коды сохранены, продолжить");
}

QString KelmarStrings::forgotTitle() const
{
    return QStringLiteral("Попросите администратора сбросить пароль");
}

QString KelmarStrings::forgotText() const
{
    return QStringLiteral("Администратор сети задаст вам временный пароль. Войдите с ним, и приложение попросит придумать новый");
}

QString KelmarStrings::newPasswordTitle() const
{
    return QStringLiteral("Придумайте свой пароль");
}

QString KelmarStrings::newPasswordText() const
{
    return QStringLiteral("Вам выдали временный пароль. Придумайте свой: дальше вы будете входить только с ним");
}

QString KelmarStrings::newPasswordLabel() const
{
    return QStringLiteral("Новый пароль");
}

QString KelmarStrings::newPasswordAgain() const
{
    return QStringLiteral("Новый пароль ещё раз");
}

QString KelmarStrings::newPasswordRules() const
{
    return QStringLiteral("От 10 до 128 символов, не совпадает с временным паролем и логином");
}

QString KelmarStrings::newPasswordLength() const
{
    return QStringLiteral("Новый пароль: от 10 до 128 символов");
}

QString KelmarStrings::newPasswordSame() const
{
    return QStringLiteral("Новый пароль совпадает с временным");
}

QString KelmarStrings::passwordsDiffer() const
{
    return QStringLiteral("Пароли не совпадают");
}

QString KelmarStrings::newPasswordSave() const
{
    return QStringLiteral("Сохранить и войти");
}

QString KelmarStrings::bindSignedInAs(const QString &name) const
{
    return QStringLiteral("Вы вошли как ") + name;
}

QString KelmarStrings::bindNoBranches() const
{
    return QStringLiteral("Нет филиалов, где вы можете подключать устройства");
}

QString KelmarStrings::screenKind() const
{
    return QStringLiteral("Экран");
}

QString KelmarStrings::bindNoStations() const
{
    return QStringLiteral("В этом филиале нет станций кухни. Добавьте их в Business");
}

QString KelmarStrings::bindAction() const
{
    return QStringLiteral("Подключить");
}

QString KelmarStrings::binding() const
{
    return QStringLiteral("Подключаем");
}

QString KelmarStrings::bindOtherPerson() const
{
    return QStringLiteral("Войти другим администратором");
}

QString KelmarStrings::bindNoRight() const
{
    return QStringLiteral("У вас нет права подключать устройства. Попросите администратора филиала");
}

QString KelmarStrings::deviceUnbound() const
{
    return QStringLiteral("Устройство отключено администратором");
}

QString KelmarStrings::unboundText() const
{
    return QStringLiteral("Чтобы снова работать, попросите администратора подключить устройство своим номером и паролем");
}

QString KelmarStrings::bindAgain() const
{
    return QStringLiteral("Подключить снова");
}

QString KelmarStrings::changeNetworkText(const std::optional<QString> &network) const
{
    return (network ? QStringLiteral("Приложение выйдет и забудет сеть «") + *network + u'»' : QStringLiteral("Приложение выйдет и забудет сеть")) + QStringLiteral(" на этом устройстве. Потом войдите своим номером и паролем.");
}

QString KelmarStrings::deleteAccount() const
{
    return QStringLiteral("Удалить аккаунт");
}

QString KelmarStrings::deleteAccountDevice() const
{
    return QStringLiteral("На этом экране нет личного аккаунта: он работает от имени филиала. Свой аккаунт сотрудника можно удалить в приложении Vemba Сотрудник, Vemba Курьер или Vemba Business: пункт «Удалить аккаунт». Или скажите администратору своего ресторана.");
}

QString KelmarStrings::close() const
{
    return QStringLiteral("Закрыть");
}

QString KelmarStrings::aboutVersion() const
{
    return QStringLiteral("Версия");
}

QString KelmarStrings::aboutTitle() const
{
    return QStringLiteral("О приложении");
}

QString KelmarStrings::aboutDevice() const
{
    return QStringLiteral("Устройство");
}

QString KelmarStrings::aboutBranch() const
{
    return QStringLiteral("Филиал");
}

QString KelmarStrings::aboutStation() const
{
    return QStringLiteral("Станция");
}

QString KelmarStrings::versionWithBuild(const QString &version, int build) const
{
    return build < 1 ? version : version + QStringLiteral(", сборка ") + QString::number(build);
}

QString KelmarStrings::connectionSettings() const
{
    return QStringLiteral("Служебное подключение");
}

QString KelmarStrings::connectionSettingsText() const
{
    return QStringLiteral("Для поддержки Vemba и проверки. Обычно приложение находит сеть по номеру телефона, а компьютер филиала находит само");
}

QString KelmarStrings::branchAddress() const
{
    return QStringLiteral("Адрес");
}

QString KelmarStrings::branchAddressHelp() const
{
    return QStringLiteral("Например, 192.168.1.5. Остальное приложение допишет само");
}

QString KelmarStrings::save() const
{
    return QStringLiteral("Сохранить");
}

QString KelmarStrings::cancel() const
{
    return QStringLiteral("Отмена");
}

QString KelmarStrings::testServer() const
{
    return QStringLiteral("Тестовое подключение: заказы и деньги здесь не настоящие");
}

QString KelmarStrings::done() const
{
    return QStringLiteral("Готово");
}

QString KelmarStrings::theme() const
{
    return QStringLiteral("Тема");
}

QString KelmarStrings::themeLight() const
{
    return QStringLiteral("Светлая");
}

QString KelmarStrings::themeDark() const
{
    return QStringLiteral("Тёмная");
}

QString KelmarStrings::themeSystem() const
{
    return QStringLiteral("Как в системе");
}

QString KelmarStrings::language() const
{
    return QStringLiteral("Язык");
}

QString KelmarStrings::linkOnline() const
{
    return QStringLiteral("В сети");
}

QString KelmarStrings::linkSyncing() const
{
    return QStringLiteral("Синхронизация");
}

QString KelmarStrings::offline() const
{
    return QStringLiteral("Нет связи");
}

std::optional<QString> KelmarStrings::vembaCaption() const
{
    return std::nullopt;
}

QString KelmarStrings::changeNetwork() const
{
    return QStringLiteral("Сменить сеть на этом устройстве");
}

QString KelmarStrings::changeNetworkTitle() const
{
    return QStringLiteral("Сменить сеть на этом устройстве?");
}

QString KelmarStrings::changeNetworkAction() const
{
    return QStringLiteral("Сменить сеть");
}

QString KelmarStrings::lockedFor(std::optional<int> minutes) const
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
