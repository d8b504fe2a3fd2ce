#pragma once

#include "kit/connect/login_network.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

class KelmarStrings;

// Signed in on a server: the whole reply of the successful sign-in (its "accessToken" is the
// person's token) and the network it named.
struct KelmarPhoneSigned
{
    QString serverUrl;
    QJsonObject body;
    std::optional<KelmarLoginNetwork> network;

    // The reply's "accessToken" when it is text.
    std::optional<QString> accessToken() const;
};

// The password fits but a second factor is needed; with enrol, an authenticator must be set up
// first.
struct KelmarPhoneCode
{
    QString serverUrl;
    QString challenge;
    bool enrol = false;
    std::optional<KelmarLoginNetwork> network;
};

// A step reached on one server, kept in a network choice.
using KelmarPhoneReached = std::variant<KelmarPhoneSigned, KelmarPhoneCode>;

// One network of a choice: the server, its network (with its logo once downloaded) and the step
// already reached there, or none when the network still has to be chosen on that server.
struct KelmarNetworkOption
{
    QString serverUrl;
    KelmarLoginNetwork network;
    std::optional<KelmarPhoneReached> step;
};

// The administrator must choose a network.
struct KelmarPhoneChoice
{
    QList<KelmarNetworkOption> options;
};

// Why a phone sign-in failed.
enum class KelmarPhoneProblem {
    wrong,       // no server took the number and password
    notPhone,    // no server is known and the login is no phone number
    limited,     // too many attempts, or the account is locked
    offline,     // the device has no internet
    unreachable, // no server (or the directory) answered
    other,       // a server refused for another reason
};

// The sign-in failed.
struct KelmarPhoneFailed
{
    KelmarPhoneProblem problem = KelmarPhoneProblem::other;
    // The server's or the directory's own words, if any.
    std::optional<QString> message;
    // For a locked account: the refusal's details when they say how long to wait
    // ("retryAfterSeconds" or "lockedUntil"); the text then names the minutes.
    std::optional<QJsonObject> lock;

    // The text to show, in the language of the table.
    QString messageIn(const KelmarStrings &strings) const;
};

// What one step of the phone sign-in gives.
using KelmarPhoneStep =
    std::variant<KelmarPhoneSigned, KelmarPhoneCode, KelmarPhoneChoice, KelmarPhoneFailed>;

// The step as a general step.
KelmarPhoneStep kelmarStepOf(const KelmarPhoneReached &reached);
// The network of a signed-in or code step.
const std::optional<KelmarLoginNetwork> &kelmarNetworkOf(const KelmarPhoneReached &reached);
// The server of a signed-in or code step.
const QString &kelmarServerOf(const KelmarPhoneReached &reached);
