/*
 * Signs a person in by phone number and password on one or several network servers. signIn asks a
 * given server or lets the directory name the servers for the number; attempt posts the login to
 * one server and sorts the reply into fit, choice, silence or refusal; step merges these answers
 * into one outcome: a session, a request for a code, a list of networks or a failure. After a pick
 * from that list, choose goes on with the option's stored step or repeats the login for that
 * network, and signs out sessions opened on the others.
 */
#include "kit/connect/phone_sign_in.h"

#include "kit/connect/network_connect_error.h"
#include "kit/connect/network_directory.h"
#include "kit/connect/phone_rules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <vector>

namespace {

const QString loginPath = QStringLiteral("/auth/login");
const QString logoutPath = QStringLiteral("/auth/logout");

std::optional<QString> textOf(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

QJsonObject objectOf(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isObject() ? value.toObject() : QJsonObject();
}

// The details of a lock that say how long to wait, for the lock-out text.
std::optional<QJsonObject> lockWait(const QJsonObject &details)
{
    // A numeric retryAfterSeconds or a textual lockedUntil is enough; the details are handed on
    // whole, so whichever is there can be used.
    if (details.value(QStringLiteral("retryAfterSeconds")).isDouble()
        || details.value(QStringLiteral("lockedUntil")).isString())
        return details;
    return std::nullopt;
}

} // namespace

KelmarPhoneSignIn::KelmarPhoneSignIn(NetworkDirectory &directory, HeaderSource headers,
                                     std::chrono::milliseconds timeout)
    : m_directory(directory), m_sender{std::move(headers), timeout}
{
}

// Static, with the sender passed by value, so the coroutine keeps its own header source and
// timeout and does not reach back into the object that started it. signOut depends on this,
// because choose leaves its task running.
QCoro::Task<std::optional<PinnedResponse>> KelmarPhoneSignIn::send(Sender sender, QString url,
                                                                   QJsonObject body,
                                                                   std::optional<QString> token)
{
    PinnedRequest request;
    request.method = QByteArrayLiteral("POST");
    request.url = QUrl(url);
    request.headers.append({QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")});
    request.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    if (sender.headers)
        request.headers.append(sender.headers());
    if (token)
        request.headers.append({QByteArrayLiteral("Authorization"), "Bearer " + token->toUtf8()});
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    request.timeout = sender.timeout;
    std::optional<PinnedResponse> reply = co_await kelmarSendHttp(std::move(request));
    co_return reply;
}

QCoro::Task<std::optional<PinnedResponse>> KelmarPhoneSignIn::post(QString serverUrl, QString path,
                                                                   QJsonObject body,
                                                                   std::optional<QString> token) const
{
    std::optional<PinnedResponse> reply =
        co_await send(m_sender, serverUrl + path, std::move(body), std::move(token));
    co_return reply;
}

QCoro::Task<void> KelmarPhoneSignIn::signOut(Sender sender, QString serverUrl, QString token)
{
    // Whatever happens, the person's session ends with its expiry at the latest.
    co_await send(std::move(sender), serverUrl + logoutPath, QJsonObject(), std::move(token));
}

QCoro::Task<void> KelmarPhoneSignIn::logout(QString serverUrl, QJsonObject body) const
{
    // Without an access token as text there is no session to name, so no request is sent.
    const std::optional<QString> token = textOf(body, QStringLiteral("accessToken"));
    if (!token)
        co_return;
    co_await signOut(m_sender, std::move(serverUrl), *token);
}

// One login at one server. The reply is judged in a fixed order: success, then statuses that count
// as no answer, then the rule in the error body; whatever is left is a refusal. The results carry
// serverUrl, so step can tell which server an option came from.
QCoro::Task<KelmarPhoneSignIn::Answer>
KelmarPhoneSignIn::attempt(QString serverUrl, QString login, QString password,
                           std::optional<QString> networkId) const
{
    QJsonObject body{{QStringLiteral("login"), login}, {QStringLiteral("password"), password}};
    // An empty identifier is left out of the body just as a missing one is.
    if (networkId && !networkId->isEmpty())
        body.insert(QStringLiteral("networkId"), *networkId);
    const std::optional<PinnedResponse> outcome = co_await post(serverUrl, loginPath, body);
    if (!outcome)
        co_return Silent{serverUrl};

    const int status = outcome->status;
    const std::optional<QJsonObject> reply = kelmarJsonObject(*outcome);
    // A 2xx status is not enough: a reply without a textual accessToken is no session and goes on
    // to the checks below.
    if (status >= 200 && status <= 299 && reply && textOf(*reply, QStringLiteral("accessToken"))) {
        const auto network = KelmarLoginNetwork::fromJson(reply->value(QStringLiteral("network")));
        co_return Fit{serverUrl, KelmarPhoneSigned{serverUrl, *reply, network}};
    }
    // Server errors, a request timeout and redirects say nothing about the password, so they count
    // as silence, which lets signIn turn to the directory.
    if (status >= 500 || status == 408 || (status >= 300 && status <= 399))
        co_return Silent{serverUrl};

    // objectOf gives an empty object for anything missing or of another type, so a reply that is
    // not JSON simply yields no message and no rule.
    const QJsonObject error = reply ? objectOf(*reply, QStringLiteral("error")) : QJsonObject();
    const QJsonObject details = objectOf(error, QStringLiteral("details"));
    std::optional<QString> message = textOf(error, QStringLiteral("message"));
    if (message && message->trimmed().isEmpty())
        message.reset();
    const std::optional<QString> rule = textOf(details, QStringLiteral("rule"));

    if (rule == u"SECOND_FACTOR_REQUIRED") {
        // Without a challenge there is nothing to go on with, so such a reply falls through to the
        // refusal.
        if (const auto challenge = textOf(details, QStringLiteral("challenge"))) {
            const bool enrol = details.value(QStringLiteral("enrol")).toBool(false);
            const auto network = KelmarLoginNetwork::fromJson(details.value(QStringLiteral("network")));
            co_return Fit{serverUrl, KelmarPhoneCode{serverUrl, *challenge, enrol, network}};
        }
    } else if (rule == u"NETWORK_CHOICE_REQUIRED") {
        const QJsonValue list = details.value(QStringLiteral("networks"));
        QList<KelmarLoginNetwork> networks;
        for (const QJsonValue &entry : list.toArray()) {
            if (auto network = KelmarLoginNetwork::fromJson(entry))
                networks.append(*network);
        }
        // Unreadable entries were skipped above, and a value that is no array gives no entries;
        // with no network left there is no choice to offer and the reply ends as a refusal.
        if (list.isArray() && !networks.isEmpty())
            co_return Choose{serverUrl, networks};
    }

    Refused refused{serverUrl, message, false, false, std::nullopt};
    // Status 429 counts as a lock whatever the rule says, and a lock takes precedence over wrong
    // credentials: 401 with ACCOUNT_LOCKED is locked, 401 alone is wrongCredentials, 403 alone is
    // neither.
    refused.locked = rule == u"ACCOUNT_LOCKED" || status == 429;
    refused.wrongCredentials = status == 401 && !refused.locked;
    if (rule == u"ACCOUNT_LOCKED")
        refused.lock = lockWait(details);
    co_return refused;
}

QCoro::Task<KelmarPhoneReached> KelmarPhoneSignIn::withLogo(KelmarPhoneReached step) const
{
    std::optional<KelmarLoginNetwork> network = kelmarNetworkOf(step);
    if (!network)
        co_return step;
    const std::optional<QByteArray> logo = co_await m_directory.logo(network->logoUrl());
    // The lambda is instantiated for each alternative of KelmarPhoneReached, so a type added there
    // needs an assignable network member; step relies on the same.
    std::visit([&](auto &reached) { reached.network = network->withLogo(logo); }, step);
    co_return step;
}

// Merges the answers of one or more servers. A usable answer wins over any failure; without one,
// failures rank as lock, silence, other refusal, wrong credentials. One silent server beside one
// wrong password therefore gives unreachable, as the right network may be the silent one.
QCoro::Task<KelmarPhoneStep> KelmarPhoneSignIn::step(QList<Answer> answers) const
{
    QList<KelmarNetworkOption> options;
    for (const Answer &answer : answers) {
        if (const auto *fit = std::get_if<Fit>(&answer)) {
            // A server that named no network still needs an entry in the list, so its host stands
            // in.
            const auto &network = kelmarNetworkOf(fit->step);
            options.append({fit->serverUrl,
                            network.value_or(KelmarLoginNetwork(QString(), QUrl(fit->serverUrl).host())),
                            fit->step});
        } else if (const auto *choose = std::get_if<Choose>(&answer)) {
            // These options carry no step, which is how choose knows that the login must be
            // repeated with the picked network.
            for (const KelmarLoginNetwork &network : choose->networks)
                options.append({choose->serverUrl, network, std::nullopt});
        }
    }

    // A single option skips the list only when it has a step; a lone network from a choice reply
    // is still offered, as its login is not finished.
    if (options.size() == 1 && options.first().step)
    {
        const auto withIt = co_await withLogo(*options.first().step);
        co_return kelmarStepOf(withIt);
    }

    if (!options.isEmpty()) {
        // Every logo at once, then each into its option.
        std::vector<QCoro::Task<std::optional<QByteArray>>> logos;
        // A QCoro task starts when it is created, so this loop launches the downloads and the next
        // one only collects them. The index pairs each logo with its option, so neither list may
        // be reordered in between.
        for (const KelmarNetworkOption &option : options)
            logos.push_back(m_directory.logo(option.network.logoUrl()));
        for (qsizetype i = 0; i < options.size(); ++i) {
            KelmarNetworkOption &option = options[i];
            const std::optional<QByteArray> logo = co_await std::move(logos[size_t(i)]);
            option.network = option.network.withLogo(logo);
            if (option.step)
                std::visit([&](auto &reached) {
                    if (reached.network)
                        reached.network = option.network;
                }, *option.step);
        }
        co_return KelmarPhoneChoice{options};
    }

    // The first locked answer in list order supplies the message and the waiting details.
    for (const Answer &answer : answers) {
        if (const auto *refused = std::get_if<Refused>(&answer); refused && refused->locked)
            co_return KelmarPhoneFailed{KelmarPhoneProblem::limited, refused->message, refused->lock};
    }
    for (const Answer &answer : answers) {
        if (std::holds_alternative<Silent>(answer))
            co_return KelmarPhoneFailed{KelmarPhoneProblem::unreachable, std::nullopt, std::nullopt};
    }
    for (const Answer &answer : answers) {
        if (const auto *refused = std::get_if<Refused>(&answer); refused && !refused->wrongCredentials)
            co_return KelmarPhoneFailed{KelmarPhoneProblem::other, refused->message, std::nullopt};
    }
    // Only refusals for wrong credentials get this far.
    co_return KelmarPhoneFailed{KelmarPhoneProblem::wrong, std::nullopt, std::nullopt};
}

// A given server is asked first, and its answer is final unless it is silent and the text is a
// phone number; then the search goes on through the directory. networkId is sent to the given
// server only.
QCoro::Task<KelmarPhoneStep> KelmarPhoneSignIn::signIn(QString phone, QString password,
                                                       std::optional<QString> networkId,
                                                       std::optional<QString> serverUrl) const
{
    // login keeps text that is no phone number, and a given server still receives it; the
    // directory searches by number, so without one the search ends in notPhone.
    const QString login = kelmarLoginOf(phone);
    const std::optional<QString> number = normalizePhone(phone);

    if (serverUrl && !serverUrl->isEmpty()) {
        QList<Answer> answers;
        const Answer answer = co_await attempt(*serverUrl, login, password, networkId);
        answers.append(answer);
        if (!(std::holds_alternative<Silent>(answers.first()) && number))
            co_return co_await step(std::move(answers));
    }
    if (!number)
        co_return KelmarPhoneFailed{KelmarPhoneProblem::notPhone, std::nullopt, std::nullopt};

    QStringList servers;
    std::optional<KelmarPhoneFailed> failed;
    try {
        servers = co_await m_directory.serversOf(*number);
    } catch (const NetworkConnectError &error) {
        // directoryUnavailable means that the connectivity probe got no answer either, so it is
        // reported as offline; a directory that is down falls under unreachable with the rest.
        switch (error.problem()) {
        case NetworkConnectProblem::tooManyTries:
            failed = KelmarPhoneFailed{KelmarPhoneProblem::limited, error.message(), std::nullopt};
            break;
        case NetworkConnectProblem::directoryUnavailable:
            failed = KelmarPhoneFailed{KelmarPhoneProblem::offline, std::nullopt, std::nullopt};
            break;
        default:
            failed = KelmarPhoneFailed{KelmarPhoneProblem::unreachable, std::nullopt, std::nullopt};
            break;
        }
    }
    if (failed)
        co_return *failed;
    // A number no server knows gives the same result as a wrong password, so the outcome does not
    // tell the two apart.
    if (servers.isEmpty())
        co_return KelmarPhoneFailed{KelmarPhoneProblem::wrong, std::nullopt, std::nullopt};

    // Every server at once; the answers are combined in the directory's order.
    std::vector<QCoro::Task<Answer>> running;
    // Calling attempt already starts the login; the loop below only gathers the answers, so a slow
    // server does not delay the requests to the others.
    for (const QString &server : servers)
        running.push_back(attempt(server, *number, password, std::nullopt));
    QList<Answer> answers;
    for (auto &task : running)
    {
        const Answer answer = co_await std::move(task);
        answers.append(answer);
    }
    co_return co_await step(answers);
}

// Goes on with the picked option. Options are the same only when both server and network id match,
// so two networks on one server stay apart. A different option that is already signed in gets its
// session closed; one waiting for a code is passed over.
QCoro::Task<KelmarPhoneStep> KelmarPhoneSignIn::choose(KelmarPhoneChoice choice,
                                                       KelmarNetworkOption option, QString phone,
                                                       QString password) const
{
    for (const KelmarNetworkOption &other : choice.options) {
        if (other.serverUrl == option.serverUrl && other.network.id() == option.network.id())
            continue;
        if (!other.step)
            continue;
        if (const auto *signedIn = std::get_if<KelmarPhoneSigned>(&*other.step)) {
            // Not waited for: the chosen network goes on at once.
            if (const auto token = signedIn->accessToken()) {
                // The coroutine holds copies of the sender, address and token, and dropping the
                // task handle does not stop it: QCoro lets it run to its end.
                QCoro::Task<void> running = signOut(m_sender, other.serverUrl, *token);
                Q_UNUSED(running);
            }
        }
    }
    // An option with a step has passed its login already, so the password is not sent a second
    // time.
    if (option.step)
        co_return kelmarStepOf(*option.step);
    QList<Answer> answers;
    // The repeated login names the network this time, and its single answer goes through step, so
    // failures are ranked as in signIn.
    const Answer answer = co_await attempt(option.serverUrl, kelmarLoginOf(phone), password, option.network.id());
    answers.append(answer);
    co_return co_await step(std::move(answers));
}
