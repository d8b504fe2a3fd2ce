#pragma once

#include "devserver/actor.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace devserver {

// A person's account to create. An empty password is refused; an account with totp and no secret sets up its
// authenticator at the first sign-in.
struct NewAccount {
    QString phone;                 // the login, "+7..." (normalised when stored)
    QString login;                 // an optional second login (for example a manager's short name)
    QString displayName;
    QString password;
    QStringList permissions;
    QStringList companyIds;        // networks the person belongs to
    bool totp = false;
    QByteArray totpSecret;         // raw secret bytes when the authenticator is already set up
    QStringList backupCodes;       // known backup codes (else made when the authenticator is set up)
    bool mustChangePassword = false;
    int lockedForSeconds = 0;      // > 0: the account starts locked for that long
};

// A person's account as the server keeps it: the password only as a salted PBKDF2 digest.
struct Account {
    QString id;
    QString phone;
    QString login;
    QString displayName;
    QByteArray salt;
    QByteArray passwordHash;
    int iterations = 0;
    QStringList permissions;
    QStringList companyIds;
    bool totpRequired = false;
    QByteArray totpSecret;
    qint64 lastTotpCounter = -1;
    QList<QByteArray> backupCodeHashes;
    bool mustChangePassword = false;
    int failedAttempts = 0;
    QDateTime lockedUntil;
};

// A signed-in person (bearer token), bound to one network.
struct Session {
    QString accountId;
    QString companyId;
    QDateTime expiresAt;
};

// Accounts, passwords, second factor (TOTP and backup codes), sign-in challenges and bearer sessions, with the
// server side of every "/auth" request. Tokens and codes are kept only as digests.
class Accounts {
public:
    using Clock = std::function<QDateTime()>;
    using NetworkInfo = std::function<QJsonObject(const QString &companyId)>;

    Accounts(Clock clock, NetworkInfo networkInfo);
    ~Accounts();

    int passwordIterations = 20000;
    int lockAfterFailures = 5;
    int lockSeconds = 900;
    int challengeSeconds = 300;
    int codeAttempts = 5;
    int sessionSeconds = 12 * 3600;
    QString issuer = QStringLiteral("Vemba");

    QString add(const NewAccount &seed);
    // Takes an account record as it is (its id replaced by a new one); gives the id.
    QString adopt(Account account);
    // Removes an account and its sessions.
    void remove(const QString &accountId);
    Account *account(const QString &id);
    Account *byLogin(const QString &login);
    QList<const Account *> all() const;

    // "/auth" requests; each throws ApiError for a refusal.
    QJsonObject login(const QJsonObject &body);
    QJsonObject setupSecondFactor(const QJsonObject &body);
    QJsonObject confirmSecondFactor(const QJsonObject &body);
    QJsonObject secondFactor(const QJsonObject &body);
    void changePassword(const QString &token, const QJsonObject &body);
    void logout(const QString &token);

    // The session of a bearer token: 401 when unknown or expired; 403 with the rule "PASSWORD_CHANGE_REQUIRED"
    // while a temporary password is not changed, unless the request is the password change itself.
    const Session &session(const QString &token, bool passwordChange = false);
    Actor actorOf(const Session &session);
    QJsonObject meJson(const Session &session);

    // For tests: a token without the sign-in flow, secrets, challenges and locks.
    QString issueToken(const QString &accountId, const QString &companyId);
    QByteArray pendingSecret(const QString &challenge) const;
    void expireChallenges();
    void lock(const QString &accountId, int seconds);
    void unlock(const QString &accountId);
    QList<QString> regenerateBackupCodes(const QString &accountId);

    // The records as they stand (for the database), and putting them back at start (expired sessions are left out;
    // sign-in challenges are not kept).
    const QHash<QByteArray, Session> &sessions() const { return sessions_; }
    quint64 nextIdValue() const { return nextId_; }
    void restore(std::vector<Account> accounts, QHash<QByteArray, Session> sessions, quint64 nextId);

    // "+7 (701) 000-00-01", "87010000001" and "+77010000001" give "+77010000001"; a login that is not a
    // phone number is trimmed and lower-cased.
    static QString normalizeLogin(const QString &text);

private:
    struct Challenge {
        QString accountId;
        QString companyId;
        bool enrol = false;
        QByteArray pendingSecret;
        QDateTime expiresAt;
        int attempts = 0;
    };
    QByteArray digest(const QByteArray &salt, const QString &password, int iterations) const;
    bool passwordMatches(const Account &account, const QString &password) const;
    void setPassword(Account &account, const QString &password);
    QByteArray codeHash(const Account &account, const QString &code) const;
    QJsonObject signInReply(Account &account, const QString &companyId);
    Challenge &challengeOf(const QJsonObject &body, QString *token);
    QString companyFor(const Account &account, const QString &networkId);
    QStringList makeBackupCodes(Account &account);

    Clock clock_;
    NetworkInfo networkInfo_;
    std::vector<std::unique_ptr<Account>> accounts_;
    QHash<QByteArray, Session> sessions_;      // by token digest
    QHash<QByteArray, Challenge> challenges_;  // by challenge digest
    quint64 nextId_ = 1;
};

// A random token with a prefix: "dt_" for devices, "pt_" for persons, "ch_" for challenges.
QString randomToken(const char *prefix);
// The digest under which a token is kept.
QByteArray tokenDigest(const QString &token);

} // namespace devserver
