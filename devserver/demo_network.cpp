/*
 * Seeds a network with fixed demo content and reports the ids and credentials needed to address
 * it. build() works from the outside in, companies and branches before stations, menu, cooks and
 * accounts, because each step uses ids from the earlier ones. adopt() serves a network restored
 * from storage: it takes the ids build() returned and the accounts build() made, checks the ids
 * against the restored kitchen, refreshes the menu lists and carries this start's credentials
 * over. Phones link the two, as testPhones() must list the numbers build() gives its test
 * accounts.
 */
#include "devserver/demo_network.h"

#include "devserver/accounts.h"
#include "devserver/network.h"
#include "devserver/totp.h"

#include <QJsonObject>
#include <QRandomGenerator>

#include <stdexcept>

namespace devserver {

namespace {

// Event names are plain ASCII while the texts are UTF-8, hence the different conversions.
// Placeholders such as {номер} stay in the text as they are.
QJsonObject phrase(const char *event, const char *ru, const char *kk)
{
    return QJsonObject{{QStringLiteral("event"), QLatin1String(event)},
                       {QStringLiteral("textRu"), QString::fromUtf8(ru)},
                       {QStringLiteral("textKk"), QString::fromUtf8(kk)}};
}

// Gives eight random characters with a dash after the fourth, in the shape "ABCD-EFGH". The
// alphabet has 32 characters and leaves out I, O, 0 and 1, which are easily misread.
QString randomBackupCode()
{
    static const char letters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString code;
    for (int i = 0; i < 8; ++i) {
        if (i == 4)
            code.append(QLatin1Char('-'));
        // sizeof counts the terminating zero, so one is subtracted; bounded(32) then gives indexes
        // 0 to 31.
        code.append(QLatin1Char(letters[QRandomGenerator::system()->bounded(int(sizeof(letters) - 1))]));
    }
    return code;
}

// Rebuilds the menu part of the ids from what the kitchen holds, with the same split as build():
// no station means handed out, otherwise cooked. The lists are cleared first because ids still
// carries the names build() put there.
void fillMenuIds(const KitchenModel &kitchen, DemoIds &ids)
{
    ids.productByName.clear();
    ids.cookedProducts.clear();
    ids.handedProducts.clear();
    for (const auto &product : kitchen.products()) {
        // Keeps the second network's products out of the demo branch's lists.
        if (product->restaurantId != ids.restaurantId)
            continue;
        ids.productByName.insert(product->name, product->variantId);
        (product->stationId.isEmpty() ? ids.handedProducts : ids.cookedProducts).append(product->name);
    }
}

} // namespace

// Must stay in step with the phones in build(). adopt() goes by this list rather than
// ids.accounts, which is empty when test accounts are off and yet leftovers have to be found.
QStringList DemoNetwork::testPhones()
{
    return {QStringLiteral("+77010000002"), QStringLiteral("+77010000003"), QStringLiteral("+77010000004"),
            QStringLiteral("+77010000005"), QStringLiteral("+77010000006"), QStringLiteral("+77010000007"),
            QStringLiteral("+77010000008")};
}

// Expects ids and built from the same build() run. The kitchen checks come before any account is
// touched, so a false result leaves the restored accounts unchanged, though the menu lists in ids
// may already be refilled.
bool DemoNetwork::adopt(Network &network, DemoIds &ids, const DemoOptions &options, const std::vector<Account> &built,
                        QString *error)
{
    KitchenModel &kitchen = network.kitchen();
    // The ids are the fixed strings from build(), such as "co-demo"; changing one there makes
    // networks saved earlier fail this check.
    for (const QString &companyId : {ids.companyId, ids.secondCompanyId}) {
        if (!kitchen.company(companyId)) {
            *error = QStringLiteral("the saved network is not the demo's: it has no company %1").arg(companyId);
            return false;
        }
    }
    for (const QString &stationId : {ids.hotStationId, ids.coldStationId, ids.barStationId, ids.secondStationId}) {
        if (!kitchen.station(stationId)) {
            *error = QStringLiteral("the saved network is not the demo's: it has no station %1").arg(stationId);
            return false;
        }
    }
    fillMenuIds(kitchen, ids);
    if (ids.cookedProducts.isEmpty()) {
        *error = QStringLiteral("the saved network has no dishes on its menu");
        return false;
    }

    Accounts &accounts = network.accounts();
    // Looked up while ids.adminId is still the id from build(), since it is overwritten below.
    // built must contain that account, as both branches read through this pointer.
    const Account *builtAdmin = nullptr;
    for (const Account &account : built)
        if (account.id == ids.adminId)
            builtAdmin = &account;
    // Updated field by field instead of replaced, so that an authenticator set up earlier can
    // survive the restart.
    if (Account *admin = accounts.byLogin(ids.adminPhone)) {
        // This start's password; the rest of the record as it was, a lock lifted.
        admin->salt = builtAdmin->salt;
        admin->passwordHash = builtAdmin->passwordHash;
        admin->iterations = builtAdmin->iterations;
        admin->displayName = builtAdmin->displayName;
        admin->permissions = builtAdmin->permissions;
        admin->companyIds = builtAdmin->companyIds;
        admin->mustChangePassword = false;
        admin->failedAttempts = 0;
        admin->lockedUntil = {};
        // Giving a secret turns the second factor on by itself, even with adminTotp false.
        const bool secondFactor = options.adminTotp || !options.adminTotpSecret.isEmpty();
        if (!secondFactor) {
            admin->totpRequired = false;
            admin->totpSecret.clear();
            admin->backupCodeHashes.clear();
            admin->lastTotpCounter = -1;
        } else {
            admin->totpRequired = true;
            // Without a secret in the options, or with the same one, the stored secret, backup
            // codes and counter stay. With a different one the codes and counter go too, as they
            // belonged to the old secret; -1 lies below any TOTP step, which counts from 0.
            if (!options.adminTotpSecret.isEmpty() && admin->totpSecret != options.adminTotpSecret) {
                admin->totpSecret = options.adminTotpSecret;
                admin->backupCodeHashes.clear();
                admin->lastTotpCounter = -1;
            }
        }
        // The stored account may have another id than the one just built, and callers need the
        // stored one.
        ids.adminId = admin->id;
    } else {
        ids.adminId = accounts.adopt(*builtAdmin);
    }

    const QStringList phones = testPhones();
    for (const QString &phone : phones) {
        // The administrator may have been configured with a test phone; that record was handled
        // above and must be neither overwritten nor removed.
        if (phone == ids.adminPhone)
            continue;
        if (!options.testAccounts) {
            if (const Account *stale = accounts.byLogin(phone))
                accounts.remove(stale->id);
            continue;
        }
        // Iterates without const because the entry's id is rewritten to the one in the restored
        // network.
        for (auto it = ids.accounts.begin(); it != ids.accounts.end(); ++it) {
            if (it->phone != phone)
                continue;
            // Found by the id from build(), so this must come before it->id changes.
            const Account *fresh = nullptr;
            for (const Account &account : built)
                if (account.id == it->id)
                    fresh = &account;
            // Unlike the administrator, a test account is replaced whole, lock and second factor
            // included, so the credentials in ids.accounts work with it. Only its id is kept,
            // saved first because the assignment overwrites it.
            if (Account *stored = accounts.byLogin(phone)) {
                const QString id = stored->id;
                *stored = *fresh;
                stored->id = id;
            } else {
                it->id = accounts.adopt(*fresh);
                continue;
            }
            it->id = accounts.byLogin(phone)->id;
        }
    }
    return true;
}

DemoIds DemoNetwork::build(Network &network, const DemoOptions &options)
{
    // Checked before anything is added, so a refused call leaves the network as it was.
    if (options.adminPassword.isEmpty())
        throw std::invalid_argument("the demo administrator needs a password");
    KitchenModel &kitchen = network.kitchen();
    DemoIds ids;

    // This reference is read again after the second company is added, so addCompany() must return
    // references that stay valid through later additions.
    Company &company = kitchen.addCompany({QStringLiteral("co-demo"), QStringLiteral("Vemba Demo"), QString(),
                                           options.networkCode, {}});
    ids.companyId = company.id;
    Restaurant &restaurant = kitchen.addRestaurant({QStringLiteral("r-abay"), company.id,
                                                    QStringLiteral("Филиал на Абая"), QStringLiteral("ASSEMBLY"), true,
                                                    QString(), QString()});
    ids.restaurantId = restaurant.id;
    ids.hotStationId = kitchen.addStation({QStringLiteral("st-hot"), restaurant.id, QStringLiteral("Горячий цех"),
                                           QStringLiteral("DISHES"), true}).id;
    ids.coldStationId = kitchen.addStation({QStringLiteral("st-cold"), restaurant.id, QStringLiteral("Холодный цех"),
                                            QStringLiteral("DISHES"), true}).id;
    ids.barStationId = kitchen.addStation({QStringLiteral("st-bar"), restaurant.id, QStringLiteral("Бар"),
                                           QStringLiteral("ORDERS"), true}).id;
    ids.inactiveStationId = kitchen.addStation({QStringLiteral("st-tandyr"), restaurant.id, QStringLiteral("Тандыр"),
                                                QStringLiteral("DISHES"), false}).id;

    // kinds pairs with modifiers by position and may be shorter: the burger has two modifiers and
    // one kind, so "без лука" has only its text to show that something is left out.
    struct Item {
        const char *id, *name, *category;
        QString station;
        QStringList modifiers, kinds;
    };
    // Order matters, as cookedProducts and handedProducts follow it. Thirteen items have a
    // station; the water, the sauce and the bread have none and end up in handedProducts.
    const QList<Item> menu{
        {"pv-lagman", "Лагман", "Горячее", ids.hotStationId, {QStringLiteral("Острый"), QStringLiteral("Без лука")},
         {QStringLiteral("ADD"), QStringLiteral("EXCLUDE")}},
        {"pv-plov", "Плов", "Горячее", ids.hotStationId, {QStringLiteral("Без моркови")}, {QStringLiteral("EXCLUDE")}},
        {"pv-burger", "Бургер классический", "Горячее", ids.hotStationId,
         {QStringLiteral("Двойной сыр"), QStringLiteral("без лука")}, {QStringLiteral("ADD")}},
        {"pv-manty", "Манты", "Горячее", ids.hotStationId, {QStringLiteral("Сметана")}, {QStringLiteral("ADD")}},
        {"pv-steak", "Стейк рибай", "Горячее", ids.hotStationId, {QStringLiteral("Прожарка medium")}, {}},
        {"pv-caesar", "Цезарь с курицей", "Салаты", ids.coldStationId, {QStringLiteral("без сухариков")}, {}},
        {"pv-olivier", "Салат оливье", "Салаты", ids.coldStationId, {}, {}},
        {"pv-shalgam", "Шалгам", "Салаты", ids.coldStationId, {QStringLiteral("пиязсыз")}, {}},
        {"pv-roll", "Ролл Филадельфия", "Салаты", ids.coldStationId, {QStringLiteral("Без огурца")}, {QStringLiteral("EXCLUDE")}},
        {"pv-cappuccino", "Капучино", "Напитки", ids.barStationId, {QStringLiteral("Овсяное молоко")}, {QStringLiteral("ADD")}},
        {"pv-lemonade", "Лимонад тархун", "Напитки", ids.barStationId, {}, {}},
        {"pv-tea", "Чай с чабрецом", "Напитки", ids.barStationId, {QStringLiteral("қантсыз")}, {}},
        {"pv-mors", "Морс ягодный", "Напитки", ids.barStationId, {}, {}},
        {"pv-water", "Вода Bonaqua 0,5", "Напитки в бутылках", QString(), {}, {}},
        {"pv-sauce", "Соус сырный", "Соусы", QString(), {}, {}},
        {"pv-bread", "Лепёшка", "Хлеб", QString(), {}, {}},
    };
    for (const Item &item : menu) {
        Product product;
        product.variantId = QLatin1String(item.id);
        product.restaurantId = restaurant.id;
        product.name = QString::fromUtf8(item.name);
        product.category = QString::fromUtf8(item.category);
        product.stationId = item.station;
        product.modifiers = item.modifiers;
        product.modifierKinds = item.kinds;
        kitchen.addProduct(product);
        ids.productByName.insert(product.name, product.variantId);
        (item.station.isEmpty() ? ids.handedProducts : ids.cookedProducts).append(product.name);
    }

    // Only the first cook of a station goes into assignmentOfStation; the hot station's second
    // cook is added below without being recorded.
    ids.assignmentOfStation.insert(ids.hotStationId,
                                   network.staff().addAssignment(restaurant.id, ids.hotStationId, QStringLiteral("u-cook-1"),
                                                         QStringLiteral("Айгерим Сапарова")).id);
    network.staff().addAssignment(restaurant.id, ids.hotStationId, QStringLiteral("u-cook-2"), QStringLiteral("Ерлан Жумабаев"));
    ids.assignmentOfStation.insert(ids.coldStationId,
                                   network.staff().addAssignment(restaurant.id, ids.coldStationId, QStringLiteral("u-cook-3"),
                                                         QStringLiteral("Мария Ким")).id);
    ids.assignmentOfStation.insert(ids.barStationId,
                                   network.staff().addAssignment(restaurant.id, ids.barStationId, QStringLiteral("u-cook-4"),
                                                         QStringLiteral("Данияр Серикович Абенов")).id);
    // The assembler belongs to the branch as a whole, so the station id is empty.
    ids.assemblerAssignmentId =
        network.staff().addAssignment(restaurant.id, QString(), QStringLiteral("u-assembler-1"), QStringLiteral("Сауле Нурланова")).id;

    Company &second = kitchen.addCompany({QStringLiteral("co-second"), QStringLiteral("Кофейня «Жұлдыз»"), QString(),
                                          QStringLiteral("Q2W3RT"), {}});
    ids.secondCompanyId = second.id;
    ids.secondRestaurantId = kitchen.addRestaurant({QStringLiteral("r-dostyk"), second.id,
                                                    QStringLiteral("Кофейня на Достык"), QStringLiteral("KITCHEN"),
                                                    true, QString(), QString()}).id;
    ids.secondStationId = kitchen.addStation({QStringLiteral("st-dostyk-bar"), ids.secondRestaurantId,
                                              QStringLiteral("Бар"), QStringLiteral("ORDERS"), true}).id;
    // Deliberately absent from productByName and cookedProducts, which cover the first branch
    // only, just as fillMenuIds() filters.
    Product coffee;
    coffee.variantId = QStringLiteral("pv-dostyk-latte");
    coffee.restaurantId = ids.secondRestaurantId;
    coffee.name = QStringLiteral("Латте");
    coffee.category = QStringLiteral("Напитки");
    coffee.stationId = ids.secondStationId;
    kitchen.addProduct(coffee);
    network.staff().addAssignment(ids.secondRestaurantId, ids.secondStationId, QStringLiteral("u-barista-1"),
                          QStringLiteral("Асель Маратова"));

    network.settings().voicePhrases = {
        phrase("NEW_ORDER", "Новый заказ {номер}, {тип}", "Жаңа тапсырыс {номер}, {тип}"),
        phrase("PREORDER_START", "Пора готовить предзаказ {номер} к {время}",
               "{номер} алдын ала тапсырысты {время} дейін дайындау уақыты келді"),
        phrase("ORDER_LATE", "Заказ {номер} опаздывает", "{номер} тапсырыс кешігіп жатыр"),
        phrase("COURIER_ARRIVED", "Курьер приехал за заказом {номер}", "Курьер {номер} тапсырыс үшін келді"),
        phrase("ORDER_READY", "Заказ {номер} готов", "{номер} тапсырыс дайын"),
    };

    Accounts &accounts = network.accounts();
    NewAccount admin;
    admin.phone = options.adminPhone;
    admin.displayName = QStringLiteral("Администратор Демо");
    admin.password = options.adminPassword;
    admin.permissions = {QStringLiteral("device.manage"), QStringLiteral("order.override"),
                         QStringLiteral("stoplist.manage")};
    admin.companyIds = {company.id};
    admin.totp = options.adminTotp;
    admin.totpSecret = options.adminTotpSecret;
    ids.adminId = accounts.add(admin);
    // Stored normalized, because adopt() uses it both for byLogin() and for comparing with
    // testPhones().
    ids.adminPhone = Accounts::normalizeLogin(options.adminPhone);
    ids.adminPassword = options.adminPassword;

    if (options.testAccounts) {
        const QString password = options.testPassword.isEmpty() ? options.adminPassword : options.testPassword;
        // Adds one account and records it under its key. totp demands a second factor and enrolled
        // says it is already set up, so true with false gives an account that must set it up at
        // first sign-in.
        auto add = [&](const QString &key, const char *phone, const char *name, QStringList permissions,
                       QStringList companies, bool totp, bool enrolled, bool temporary, int lockedFor) {
            NewAccount seed;
            seed.phone = QLatin1String(phone);
            seed.displayName = QString::fromUtf8(name);
            seed.password = password;
            seed.permissions = permissions;
            seed.companyIds = companies;
            seed.totp = totp;
            // Secret and codes are generated anew on each build(), which is why adopt() has to
            // carry them into the restored accounts.
            if (enrolled) {
                seed.totpSecret = Totp::randomSecret(20);
                for (int i = 0; i < 3; ++i)
                    seed.backupCodes.append(randomBackupCode());
            }
            seed.mustChangePassword = temporary;
            seed.lockedForSeconds = lockedFor;
            // This account gets a login name besides its phone, so signing in by name can be tried
            // too.
            if (key == QLatin1String("noBind"))
                seed.login = QStringLiteral("manager");
            // Keeps password, secret and codes in clear, since the account record holds the
            // password and backup codes only as hashes. The values go by position, in the order of
            // DemoAccount's members.
            DemoAccount account{accounts.add(seed), Accounts::normalizeLogin(seed.phone), password, seed.totpSecret,
                                seed.backupCodes};
            ids.accounts.insert(key, account);
        };
        // The administrator's permissions without "stoplist.manage".
        const QStringList binder{QStringLiteral("device.manage"), QStringLiteral("order.override")};
        add(QStringLiteral("totp"), "+77010000002", "Админ с кодом", binder, {company.id}, true, true, false, 0);
        add(QStringLiteral("enrol"), "+77010000003", "Админ без приложения", binder, {company.id}, true, false, false, 0);
        add(QStringLiteral("temporary"), "+77010000004", "Админ с временным паролем", binder, {company.id}, false, false,
            true, 0);
        add(QStringLiteral("noBind"), "+77010000005", "Менеджер смены", {QStringLiteral("order.override")},
            {company.id}, false, false, false, 0);
        // Locked for the full lockSeconds counted from this start; adopt() copies the new lock
        // over the stored account.
        add(QStringLiteral("locked"), "+77010000006", "Заблокированный админ", binder, {company.id}, false, false, false,
            accounts.lockSeconds);
        add(QStringLiteral("twoNetworks"), "+77010000007", "Админ двух сетей", binder, {company.id, second.id}, false,
            false, false, 0);
        add(QStringLiteral("totpTemporary"), "+77010000008", "Админ с кодом и временным паролем", binder, {company.id},
            true, true, true, 0);
    }
    return ids;
}

} // namespace devserver
