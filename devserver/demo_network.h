#pragma once

#include "devserver/accounts.h"
#include "devserver/order_seed.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace devserver {

class Network;

// A test account of the demo network: which sign-in path it covers and how to sign in with it.
struct DemoAccount {
    QString id;
    QString phone;
    QString password;
    QByteArray totpSecret;   // raw secret, when the authenticator is set up
    QStringList backupCodes; // known backup codes
};

// Ids of what the demo network holds, so tests and the scenario can address it.
struct DemoIds {
    QString companyId;
    QString restaurantId;
    QString hotStationId;       // "Горячий цех", dish by dish
    QString coldStationId;      // "Холодный цех", dish by dish
    QString barStationId;       // "Бар", whole orders ("ORDERS")
    QString inactiveStationId;  // switched off: never offered for binding
    QString secondCompanyId;
    QString secondRestaurantId;
    QString secondStationId;
    QString adminId;
    QString adminPhone;
    QString adminPassword;
    QHash<QString, QString> productByName;  // product variant ids
    QStringList cookedProducts;             // names of the products a station cooks, menu order
    QStringList handedProducts;             // names of the lines nobody cooks
    QHash<QString, QString> assignmentOfStation;  // the first cook of each station
    QString assemblerAssignmentId;
    // Further accounts for the other sign-in paths (only with test accounts on):
    // "totp" (authenticator set up), "enrol" (set up at first sign-in), "temporary" (password must be changed),
    // "noBind" (no "device.manage", may override), "locked", "twoNetworks" (network choice),
    // "totpTemporary" (authenticator set up and password must be changed).
    QHash<QString, DemoAccount> accounts;
};

// What the demo network is made of.
struct DemoOptions {
    QString networkCode = QStringLiteral("K7M4PX");
    QString adminPhone = QStringLiteral("+77010000001");
    QString adminPassword;          // required
    bool adminTotp = false;
    QByteArray adminTotpSecret;     // raw; empty with adminTotp: set up at the first sign-in
    bool testAccounts = false;
    QString testPassword;           // empty: the administrator's password
};

// Fills a network with the demo: a company and a branch with three stations (the bar marks whole orders), an
// assembly point and a status board to bind, cooks on the line, a menu with modifiers (some removing an
// ingredient by kind, some only by text), a second network for the network choice, and the administrator.
class DemoNetwork {
public:
    static DemoIds build(Network &network, const DemoOptions &options);

    // The phones of the test accounts.
    static QStringList testPhones();

    // A network read back from the database in place of the one just built: the demo's ids are checked against it
    // (its company, branch and stations must be there) and its menu taken from it. The administrator and, with test
    // accounts on, the test accounts get this start's credentials (built holds them as they were just made): their
    // passwords, and the test accounts' second factors and backup codes; the administrator keeps an authenticator set
    // up before unless this start gives another secret or turns the second factor off. Test accounts are removed when
    // they are off. False with the reason when the network is not the demo's.
    static bool adopt(Network &network, DemoIds &ids, const DemoOptions &options, const std::vector<Account> &built,
                      QString *error);
};

} // namespace devserver
