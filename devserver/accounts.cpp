/*
 * Holds accounts, signed-in sessions and half-finished sign-ins in memory, and runs password and
 * second-factor sign-in on them. A login with the right password either ends in a session or
 * throws an error carrying a challenge token; that token leads through setup and confirmation for
 * a person without a secret, or straight to the code check, and these paths meet in the same
 * sign-in reply. Later calls present the session token, which is checked for expiry and a pending
 * password change before the session is used. Sessions and challenges are keyed by the digest of
 * their token, and refusals leave as ApiError exceptions. Expiry and locks are measured by the
 * clock given to the constructor.
 */
#include "devserver/accounts.h"

#include "devserver/api_error.h"
#include "devserver/texts.h"
#include "devserver/time_text.h"
#include "devserver/totp.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QUrl>

namespace devserver {

namespace {

// Gathers the differences of all bytes before answering, so the time taken does not tell where the
// first mismatch lies. Only a difference in length returns early.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= quint8(a.at(i)) ^ quint8(b.at(i));
    return diff == 0;
}

// Records a problem instead of throwing, so the caller can check its other fields and report them
// together. A value that is not a string counts as missing; one of spaces alone counts as present.
QString requiredText(const QJsonObject &body, const QString &field, QList<FieldProblem> &problems)
{
    const QJsonValue value = body.value(field);
    if (!value.isString() || value.toString().isEmpty()) {
        problems.append({field, QStringLiteral("REQUIRED"), texts::fieldRequired});
        return {};
    }
    return value.toString();
}

// Groups a +7 number of 12 characters for reading: +70001234567 becomes "+7 000 123 45 67". Other
// numbers come back unchanged.
QString shownPhone(const QString &phone)
{
    if (phone.size() == 12 && phone.startsWith(QLatin1String("+7")))
        return QStringLiteral("+7 %1 %2 %3 %4").arg(phone.mid(2, 3), phone.mid(5, 3), phone.mid(8, 2), phone.mid(10, 2));
    return phone;
}

// Lets a person type a backup code in either case and with or without separators: "abcd-2345" and
// "ABCD 2345" both become ABCD2345.
QString normalizeBackupCode(const QString &code)
{
    QString normal;
    for (QChar c : code)
        if (c.isLetterOrNumber())
            normal.append(c.toUpper());
    return normal;
}

} // namespace

// 32 bytes from the system generator become 43 URL-safe base64 characters after the prefix, as the
// padding is left off.
QString randomToken(const char *prefix)
{
    QByteArray bytes(32, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(QRandomGenerator::system()->bounded(256));
    return QLatin1String(prefix) + QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The key under which sessions and challenges are stored. The maps never hold the token itself, so
// a lookup has to hash the presented token again.
QByteArray tokenDigest(const QString &token)
{
    return QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256);
}

Accounts::Accounts(Clock clock, NetworkInfo networkInfo) : clock_(std::move(clock)), networkInfo_(std::move(networkInfo)) {}
Accounts::~Accounts() = default;

// Brings the ways of writing a login to one form, used both when an account is added and when it
// is looked up. "8 (000) 123-45-67", "70001234567" and "0001234567" all give +70001234567. A text
// with other characters, or a digit count that fits no rule, is kept as a trimmed lower-case
// login.
QString Accounts::normalizeLogin(const QString &text)
{
    const QString trimmed = text.trimmed();
    bool phoneLike = !trimmed.isEmpty();
    QString digits;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        if (c.isDigit())
            digits.append(c);
        else if (c == QLatin1Char('+') && i == 0)
            continue;
        else if (!(c.isSpace() || c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('-') ||
                   c == QLatin1Char('.')))
            phoneLike = false;
    }
    // A lone "+" or "()" looks like a phone but has no digits, and is treated as plain text.
    if (phoneLike && !digits.isEmpty()) {
        // With a leading plus the country code is taken as given, so the digits are neither
        // counted nor replaced.
        if (trimmed.startsWith(QLatin1Char('+')))
            return QLatin1Char('+') + digits;
        if (digits.size() == 11 && (digits.startsWith(QLatin1Char('8')) || digits.startsWith(QLatin1Char('7'))))
            return QStringLiteral("+7") + digits.right(10);
        if (digits.size() == 10)
            return QStringLiteral("+7") + digits;
    }
    return trimmed.toLower();
}

// PBKDF2 with SHA-256, giving 32 bytes. The same salt, password and iteration count must come
// together again to repeat a stored hash.
QByteArray Accounts::digest(const QByteArray &salt, const QString &password, int iterations) const
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations, 32);
}

// Uses the iteration count stored with the account, so a hash made with another count than today's
// passwordIterations can still be checked.
bool Accounts::passwordMatches(const Account &account, const QString &password) const
{
    return sameBytes(digest(account.salt, password, account.iterations), account.passwordHash);
}

// Salt, count and hash belong together and are replaced as a set; changing one alone would make
// the password stop matching.
void Accounts::setPassword(Account &account, const QString &password)
{
    account.salt = Totp::randomSecret(16);
    account.iterations = passwordIterations;
    account.passwordHash = digest(account.salt, password, account.iterations);
}

// Normalizes the code first, so the stored hash and the hash of what a person types agree whatever
// the hyphens or case.
QByteArray Accounts::codeHash(const Account &account, const QString &code) const
{
    return QCryptographicHash::hash(account.salt + normalizeBackupCode(code).toUtf8(), QCryptographicHash::Sha256);
}

// Creates an account from plain values and returns its new id. An empty password throws before an
// id is used up.
QString Accounts::add(const NewAccount &seed)
{
    if (seed.password.isEmpty())
        throw std::invalid_argument("an account needs a password");
    auto account = std::make_unique<Account>();
    account->id = QStringLiteral("u-%1").arg(nextId_++);
    account->phone = normalizeLogin(seed.phone);
    // An empty login stays empty and means the person signs in by phone only; byLogin skips it.
    account->login = seed.login.isEmpty() ? QString() : normalizeLogin(seed.login);
    account->displayName = seed.displayName;
    account->permissions = seed.permissions;
    account->companyIds = seed.companyIds;
    account->totpRequired = seed.totp;
    account->totpSecret = seed.totpSecret;
    account->mustChangePassword = seed.mustChangePassword;
    // Must come before the backup codes: their hashes use the salt that is set here.
    setPassword(*account, seed.password);
    for (const QString &code : seed.backupCodes)
        account->backupCodeHashes.append(codeHash(*account, code));
    if (seed.lockedForSeconds > 0)
        account->lockedUntil = clock_().addSecs(seed.lockedForSeconds);
    const QString id = account->id;
    accounts_.push_back(std::move(account));
    return id;
}

// Takes a finished record with its hashes as they are, so no password is needed. Only the id is
// replaced, by the next free one, and the new id is returned.
QString Accounts::adopt(Account account)
{
    account.id = QStringLiteral("u-%1").arg(nextId_++);
    const QString id = account.id;
    accounts_.push_back(std::make_unique<Account>(std::move(account)));
    return id;
}

void Accounts::remove(const QString &accountId)
{
    const QString id = accountId;  // the caller's may live in the record that goes
    // The account goes first, then its sessions; an unknown id changes nothing.
    std::erase_if(accounts_, [&](const std::unique_ptr<Account> &account) { return account->id == id; });
    for (auto it = sessions_.begin(); it != sessions_.end();)
        it = it->accountId == id ? sessions_.erase(it) : std::next(it);
}

// Replaces the whole state with a saved one. nextId must lie beyond the ids of the given accounts,
// or add and adopt would hand out one of them again.
void Accounts::restore(std::vector<Account> accounts, QHash<QByteArray, Session> sessions, quint64 nextId)
{
    accounts_.clear();
    for (Account &account : accounts)
        accounts_.push_back(std::make_unique<Account>(std::move(account)));
    const QDateTime now = clock_();
    sessions_.clear();
    // Keeps just the sessions that session() would still accept: one that expires exactly now is
    // dropped.
    for (auto it = sessions.begin(); it != sessions.end(); ++it)
        if (it->expiresAt > now)
            sessions_.insert(it.key(), it.value());
    // Half-finished sign-ins do not survive a restore; the person starts again with the password.
    challenges_.clear();
    nextId_ = std::max<quint64>(1, nextId);
}

// Returns null for an unknown id. Each account has its own allocation, so the pointer stays valid
// while others are added or removed, until this account is removed or restore replaces them all.
Account *Accounts::account(const QString &id)
{
    for (const auto &account : accounts_)
        if (account->id == id)
            return account.get();
    return nullptr;
}

Account *Accounts::byLogin(const QString &login)
{
    const QString normal = normalizeLogin(login);
    // Without this an empty text would match an account whose phone is empty.
    if (normal.isEmpty())
        return nullptr;
    for (const auto &account : accounts_)
        if (account->phone == normal || (!account->login.isEmpty() && account->login == normal))
            return account.get();
    return nullptr;
}

// The pointers are borrowed from this object: do not keep them past a remove or a restore.
QList<const Account *> Accounts::all() const
{
    QList<const Account *> list;
    for (const auto &account : accounts_)
        list.append(account.get());
    return list;
}

// Decides which network the session is for. A named one must belong to the account, and a foreign
// one gets the same answer as a wrong password. With several and none named, the error lists them
// so that the client can repeat the login with networkId. An account without networks yields an
// empty string.
QString Accounts::companyFor(const Account &account, const QString &networkId)
{
    if (!networkId.isEmpty()) {
        if (!account.companyIds.contains(networkId))
            throw ApiError(401, QStringLiteral("INVALID_CREDENTIALS"), texts::wrongCredentials);
        return networkId;
    }
    if (account.companyIds.size() > 1) {
        QJsonArray networks;
        for (const QString &companyId : account.companyIds)
            networks.append(networkInfo_(companyId));
        throw ApiError::rule(409, QStringLiteral("NETWORK_CHOICE_REQUIRED"), texts::networkChoice,
                             {{QStringLiteral("networks"), networks}});
    }
    return account.companyIds.value(0);
}

// The order of checks matters: fields, account, lock, password, network, second factor. The list
// of networks and the challenge are thus reached only with the right password.
QJsonObject Accounts::login(const QJsonObject &body)
{
    QList<FieldProblem> problems;
    const QString login = requiredText(body, QStringLiteral("login"), problems);
    const QString password = requiredText(body, QStringLiteral("password"), problems);
    if (!problems.isEmpty())
        throw ApiError::validation(problems);
    const QString networkId = body.value(QStringLiteral("networkId")).toString();
    const QDateTime now = clock_();

    Account *account = byLogin(login);
    if (!account) {
        // The same work as for a real account, so a missing login does not answer faster.
        digest(QByteArrayLiteral("no-such-account"), password, passwordIterations);
        throw ApiError(401, QStringLiteral("INVALID_CREDENTIALS"), texts::wrongCredentials);
    }
    // Reads lockedUntil when called, so it also serves the lock set a few lines below.
    // Milliseconds are rounded up, so a client that waits as told does not come too early: 1500 ms
    // gives (1500 + 999) / 1000 = 2 seconds, and the least is 1.
    auto locked = [&] {
        const qint64 seconds = std::max<qint64>(1, (now.msecsTo(account->lockedUntil) + 999) / 1000);
        return ApiError::rule(429, QStringLiteral("ACCOUNT_LOCKED"), texts::accountLocked,
                              {{QStringLiteral("retryAfterSeconds"), double(seconds)},
                               {QStringLiteral("lockedUntil"), isoText(account->lockedUntil)}});
    };
    // Checked before the password, so even the right one is refused during a lock and attempts
    // made then are not counted.
    if (account->lockedUntil.isValid() && now < account->lockedUntil)
        throw locked();
    if (!passwordMatches(*account, password)) {
        // The failure that reaches the limit is already answered with the lock. The count starts
        // again at 0, so after the lock the person has the full number of attempts.
        if (++account->failedAttempts >= lockAfterFailures) {
            account->failedAttempts = 0;
            account->lockedUntil = now.addSecs(lockSeconds);
            throw locked();
        }
        throw ApiError(401, QStringLiteral("INVALID_CREDENTIALS"), texts::wrongCredentials);
    }
    account->failedAttempts = 0;
    const QString companyId = companyFor(*account, networkId);

    // The password alone gives no session here, so the challenge travels as a 401 error. `enrol`
    // is set when a second factor is demanded but no secret exists yet; it decides which of the
    // later calls will accept the challenge.
    if (account->totpRequired) {
        const QString token = randomToken("ch_");
        Challenge challenge;
        challenge.accountId = account->id;
        challenge.companyId = companyId;
        challenge.enrol = account->totpSecret.isEmpty();
        challenge.expiresAt = now.addSecs(challengeSeconds);
        // Stored under the digest; the token itself goes out only in the error below.
        challenges_.insert(tokenDigest(token), challenge);
        throw ApiError::rule(401, QStringLiteral("SECOND_FACTOR_REQUIRED"),
                             challenge.enrol ? texts::enrolRequired : texts::secondFactorRequired,
                             {{QStringLiteral("challenge"), token},
                              {QStringLiteral("enrol"), challenge.enrol},
                              {QStringLiteral("network"), networkInfo_(companyId)}});
    }
    return signInReply(*account, companyId);
}

// The common end of all sign-in paths, called once every check has passed, since it opens the
// session. A person who must change the password gets a token too, but session() then admits it
// only where a password change is allowed.
QJsonObject Accounts::signInReply(Account &account, const QString &companyId)
{
    const QString token = issueToken(account.id, companyId);
    return QJsonObject{{QStringLiteral("accessToken"), token},
                       {QStringLiteral("tokenType"), QStringLiteral("Bearer")},
                       {QStringLiteral("expiresIn"), sessionSeconds},
                       {QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), account.id},
                                                            {QStringLiteral("displayName"), account.displayName},
                                                            {QStringLiteral("phone"), account.phone}}},
                       {QStringLiteral("network"), networkInfo_(companyId)},
                       {QStringLiteral("passwordChangeRequired"), account.mustChangePassword}};
}

// Finds a live challenge and hands its token back, so that the caller can remove it later. The
// reference points into challenges_: copy what is needed before removing the entry.
Accounts::Challenge &Accounts::challengeOf(const QJsonObject &body, QString *token)
{
    const QJsonValue value = body.value(QStringLiteral("challenge"));
    if (!value.isString() || value.toString().isEmpty())
        throw ApiError::validation({{QStringLiteral("challenge"), QStringLiteral("REQUIRED"), texts::fieldRequired}});
    *token = value.toString();
    auto found = challenges_.find(tokenDigest(*token));
    // Unknown and expired challenges get the same answer. The lifetime ends at expiresAt itself,
    // and an expired entry is removed when it is met.
    if (found == challenges_.end() || clock_() >= found->expiresAt) {
        if (found != challenges_.end())
            challenges_.erase(found);
        throw ApiError::rule(401, QStringLiteral("SECOND_FACTOR_CHALLENGE_EXPIRED"), texts::challengeExpired);
    }
    return *found;
}

// First step of enrolment: makes a secret and returns it as a URI and as a key to type by hand.
// The account is not touched until confirmSecondFactor proves that the person's device has the
// secret.
QJsonObject Accounts::setupSecondFactor(const QJsonObject &body)
{
    QString token;
    Challenge &challenge = challengeOf(body, &token);
    if (!challenge.enrol)
        throw ApiError::rule(409, QStringLiteral("SECOND_FACTOR_ALREADY_SET_UP"), texts::taskState);
    Account *account = this->account(challenge.accountId);
    // Each call makes a new secret, so after a repeated setup only the codes of the latest one are
    // accepted.
    challenge.pendingSecret = Totp::randomSecret(20);
    const QString secret = Totp::base32(challenge.pendingSecret);
    QString grouped;
    // 20 bytes make 32 base32 characters, shown as eight groups of four with a space before each
    // group but the first.
    for (qsizetype i = 0; i < secret.size(); i += 4)
        grouped += (i ? QStringLiteral(" ") : QString()) + secret.mid(i, 4);
    // The colon between issuer and phone is exempt from encoding, as it separates the two; the
    // plus of the phone becomes %2B.
    const QString label = QString::fromLatin1(QUrl::toPercentEncoding(issuer + QLatin1Char(':') + account->phone, ":"));
    // Put together piece by piece: the label holds percent signs that arg() would take for placeholders.
    const QString uri = QStringLiteral("otpauth://totp/") + label + QStringLiteral("?secret=") + secret +
                        QStringLiteral("&issuer=") + QString::fromLatin1(QUrl::toPercentEncoding(issuer)) +
                        QStringLiteral("&algorithm=SHA1&digits=") + QString::number(Totp::digits) +
                        QStringLiteral("&period=") + QString::number(Totp::stepSeconds);
    return QJsonObject{{QStringLiteral("otpauthUri"), uri},
                       {QStringLiteral("key"), grouped},
                       {QStringLiteral("account"), shownPhone(account->phone)}};
}

// Second step of enrolment: a code from the pending secret makes it the account's own and signs
// the person in. Calling it before setupSecondFactor is refused, as there is no secret to check
// against.
QJsonObject Accounts::confirmSecondFactor(const QJsonObject &body)
{
    QString token;
    Challenge &challenge = challengeOf(body, &token);
    if (!challenge.enrol || challenge.pendingSecret.isEmpty())
        throw ApiError::rule(409, QStringLiteral("SECOND_FACTOR_NOT_SET_UP"), texts::challengeExpired);
    const QString code = body.value(QStringLiteral("code")).toString();
    if (code.trimmed().isEmpty())
        throw ApiError::validation({{QStringLiteral("code"), QStringLiteral("REQUIRED"), texts::codeRequired}});
    const auto counter = Totp::match(challenge.pendingSecret, code, clock_());
    if (!counter) {
        // An empty code is not counted, a wrong one is. At the limit the challenge goes, and the
        // person has to begin again with the password.
        if (++challenge.attempts >= codeAttempts)
            challenges_.remove(tokenDigest(token));
        throw ApiError::validation({{QStringLiteral("code"), QStringLiteral("WRONG_CODE"), texts::wrongCode}});
    }
    Account *account = this->account(challenge.accountId);
    // Copied, like the secret below, before the remove that ends the life of `challenge`.
    const QString companyId = challenge.companyId;
    account->totpSecret = challenge.pendingSecret;
    // Remembers the step just used, so the same code cannot pass secondFactor afterwards.
    account->lastTotpCounter = *counter;
    challenges_.remove(tokenDigest(token));
    // The plain codes exist only for this reply; the account keeps their hashes.
    const QStringList codes = makeBackupCodes(*account);
    QJsonObject reply = signInReply(*account, companyId);
    reply.insert(QStringLiteral("backupCodes"), QJsonArray::fromStringList(codes));
    return reply;
}

// Finishes the sign-in of a person already enrolled, with a code from the authenticator or one of
// the backup codes.
QJsonObject Accounts::secondFactor(const QJsonObject &body)
{
    QString token;
    Challenge &challenge = challengeOf(body, &token);
    if (challenge.enrol)
        throw ApiError::rule(409, QStringLiteral("SECOND_FACTOR_NOT_SET_UP"), texts::enrolRequired);
    const QString code = body.value(QStringLiteral("code")).toString().trimmed();
    if (code.isEmpty())
        throw ApiError::validation({{QStringLiteral("code"), QStringLiteral("REQUIRED"), texts::codeRequired}});
    Account *account = this->account(challenge.accountId);
    bool accepted = false;
    // A code counts once: after step 100 was used, only a code of step 101 or later passes. A
    // repeated one falls through to the backup codes like any other text.
    if (const auto counter = Totp::match(account->totpSecret, code, clock_()); counter && *counter > account->lastTotpCounter) {
        account->lastTotpCounter = *counter;
        accepted = true;
    } else {
        const QByteArray hash = codeHash(*account, code);
        for (qsizetype i = 0; i < account->backupCodeHashes.size(); ++i) {
            if (sameBytes(account->backupCodeHashes.at(i), hash)) {
                // A backup code is spent by its use. The loop must stop here, as the removal
                // shifts the list.
                account->backupCodeHashes.removeAt(i);
                accepted = true;
                break;
            }
        }
    }
    if (!accepted) {
        if (++challenge.attempts >= codeAttempts)
            challenges_.remove(tokenDigest(token));
        throw ApiError::validation({{QStringLiteral("code"), QStringLiteral("WRONG_CODE"), texts::wrongCode}});
    }
    // Taken out first, because removing the entry leaves `challenge` dangling. The removal also
    // makes the challenge good for one sign-in only.
    const QString companyId = challenge.companyId;
    challenges_.remove(tokenDigest(token));
    return signInReply(*account, companyId);
}

// Changes the password of the session's person. Problems of all fields are gathered and thrown
// together, and nothing in the account changes until there are none.
void Accounts::changePassword(const QString &token, const QJsonObject &body)
{
    // `true` lets in a person who is obliged to change the password; otherwise the demand could
    // never be met.
    const Session &session = this->session(token, true);
    Account *account = this->account(session.accountId);
    QList<FieldProblem> problems;
    const QString current = requiredText(body, QStringLiteral("currentPassword"), problems);
    const QString fresh = requiredText(body, QStringLiteral("newPassword"), problems);
    if (!current.isEmpty() && !passwordMatches(*account, current))
        problems.append({QStringLiteral("currentPassword"), QStringLiteral("WRONG"), texts::currentPasswordWrong});
    // Each broken rule adds its own problem: "1234567" is both too short and without a letter. An
    // empty password was already reported as missing, so these are skipped.
    if (!fresh.isEmpty()) {
        if (fresh.size() < 8)
            problems.append({QStringLiteral("newPassword"), QStringLiteral("TOO_SHORT"), texts::passwordTooShort});
        if (!std::any_of(fresh.begin(), fresh.end(), [](QChar c) { return c.isDigit(); }))
            problems.append({QStringLiteral("newPassword"), QStringLiteral("NO_DIGIT"), texts::passwordNeedsDigit});
        if (!std::any_of(fresh.begin(), fresh.end(), [](QChar c) { return c.isLetter(); }))
            problems.append({QStringLiteral("newPassword"), QStringLiteral("NO_LETTER"), texts::passwordNeedsLetter});
        if (fresh == current)
            problems.append({QStringLiteral("newPassword"), QStringLiteral("SAME"), texts::passwordSame});
    }
    // Stays empty for an account without a secret, which needs no code here.
    std::optional<qint64> counter;
    if (!account->totpSecret.isEmpty()) {
        const QString code = body.value(QStringLiteral("code")).toString();
        counter = Totp::match(account->totpSecret, code, clock_());
        if (code.trimmed().isEmpty())
            problems.append({QStringLiteral("code"), QStringLiteral("REQUIRED"), texts::codeRequired});
        else if (!counter || *counter < account->lastTotpCounter)  // the step of the sign-in itself still counts
            problems.append({QStringLiteral("code"), QStringLiteral("WRONG_CODE"), texts::wrongCode});
    }
    if (!problems.isEmpty())
        throw ApiError::validation(problems);
    if (counter)
        account->lastTotpCounter = *counter;
    setPassword(*account, fresh);
    account->mustChangePassword = false;
    // Other sessions of the person end with the old password.
    const QByteArray keep = tokenDigest(token);
    // The session that made the change stays, so the person is not signed out by it. erase returns
    // the next entry, hence the step forward only in the other branch.
    for (auto it = sessions_.begin(); it != sessions_.end();) {
        if (it->accountId == account->id && it.key() != keep)
            it = sessions_.erase(it);
        else
            ++it;
    }
}

void Accounts::logout(const QString &token)
{
    // Called for its checks: an unknown or expired token throws instead of passing as a logout.
    // `true` allows leaving while a password change is still due.
    session(token, true);
    sessions_.remove(tokenDigest(token));
}

// The gate for calls made with a session token. An unknown token, an expired one and one whose
// account is gone get the same 401. `passwordChange` says that the call is allowed while a new
// password is still due. The reference lasts only as long as the entry in sessions_.
const Session &Accounts::session(const QString &token, bool passwordChange)
{
    auto found = sessions_.find(tokenDigest(token));
    if (found == sessions_.end() || clock_() >= found->expiresAt || !account(found->accountId))
        throw ApiError::unauthorized(texts::personUnauthorized);
    if (!passwordChange && account(found->accountId)->mustChangePassword)
        throw ApiError::rule(403, QStringLiteral("PASSWORD_CHANGE_REQUIRED"), texts::passwordChangeRequired);
    return *found;
}

// Expects a session that session() has just accepted, as the account is used without a null check.
// Permissions are read from the account each time, so a change reaches open sessions.
Actor Accounts::actorOf(const Session &session)
{
    const Account *account = this->account(session.accountId);
    Actor actor;
    actor.kind = Actor::Kind::person;
    actor.personId = account->id;
    actor.personName = account->displayName;
    actor.permissions = account->permissions;
    // Only the network chosen at sign-in, even if the account belongs to several.
    actor.companyIds = QStringList{session.companyId};
    return actor;
}

// Like actorOf, needs a session whose account exists. `secondFactor` tells whether a secret is set
// up, not whether one is required.
QJsonObject Accounts::meJson(const Session &session)
{
    const Account *account = this->account(session.accountId);
    return QJsonObject{{QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), account->id},
                                                            {QStringLiteral("displayName"), account->displayName},
                                                            {QStringLiteral("phone"), account->phone}}},
                       {QStringLiteral("permissions"), QJsonArray::fromStringList(account->permissions)},
                       {QStringLiteral("network"), networkInfo_(session.companyId)},
                       {QStringLiteral("secondFactor"), !account->totpSecret.isEmpty()}};
}

// The lifetime is fixed here and using the session does not extend it. The caller gets the only
// copy of the plain token.
QString Accounts::issueToken(const QString &accountId, const QString &companyId)
{
    const QString token = randomToken("pt_");
    sessions_.insert(tokenDigest(token), Session{accountId, companyId, clock_().addSecs(sessionSeconds)});
    return token;
}

// Empty for an unknown challenge, and for one whose setup has not been called.
QByteArray Accounts::pendingSecret(const QString &challenge) const
{
    return challenges_.value(tokenDigest(challenge)).pendingSecret;
}

// Any challenge still held by a client is answered as expired from now on.
void Accounts::expireChallenges()
{
    challenges_.clear();
}

// Sets the lock from the present time, replacing an earlier one even if that lasted longer. An
// unknown id is ignored.
void Accounts::lock(const QString &accountId, int seconds)
{
    if (Account *account = this->account(accountId))
        account->lockedUntil = clock_().addSecs(seconds);
}

void Accounts::unlock(const QString &accountId)
{
    if (Account *account = this->account(accountId)) {
        // An invalid time means no lock to login. The failures are cleared too, so the next wrong
        // password does not count on top of old ones.
        account->lockedUntil = {};
        account->failedAttempts = 0;
    }
}

// Replaces the whole set: codes handed out before stop working at once. Returns ten plain codes in
// the form ABCD-2345 and stores only their hashes.
QStringList Accounts::makeBackupCodes(Account &account)
{
    // Leaves out I, O, 0 and 1, which are easily misread, so 32 characters remain.
    static const char letters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QStringList codes;
    account.backupCodeHashes.clear();
    for (int n = 0; n < 10; ++n) {
        QString code;
        for (int i = 0; i < 8; ++i) {
            if (i == 4)
                code.append(QLatin1Char('-'));
            // sizeof counts the closing zero byte too; less one, the index runs from 0 to 31.
            code.append(QLatin1Char(letters[QRandomGenerator::system()->bounded(int(sizeof(letters) - 1))]));
        }
        codes.append(code);
        account.backupCodeHashes.append(codeHash(account, code));
    }
    return codes;
}

// Gives an empty list for an unknown id.
QList<QString> Accounts::regenerateBackupCodes(const QString &accountId)
{
    Account *account = this->account(accountId);
    return account ? makeBackupCodes(*account) : QList<QString>{};
}

} // namespace devserver
