#pragma once

#include "kit/net/kelmar_http.h"
#include "kit/connect/phone_steps.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>
#include <variant>

class NetworkDirectory;

// The sign-in engine of an administrator's phone sign-in: tries the password on the server the
// device knows, or on every server the directory names for the number at once, and says what comes
// next. Sends its requests itself, each on a client of its own that follows no redirect
// (kelmarSendHttp).
// The directory must outlive the engine; the engine must outlive its running operations (a sign-out
// started without waiting is the exception: it holds what it needs).
class KelmarPhoneSignIn
{
public:
    using Headers = QList<std::pair<QByteArray, QByteArray>>;
    // Extra headers of every request ("X-Client", "Accept-Language"), asked for each request.
    using HeaderSource = std::function<Headers()>;

    // What one server answered to one password attempt.
    struct Silent // no usable answer: no connection, time-out, 408, 3xx, 5xx
    {
        QString serverUrl;
    };
    struct Refused
    {
        QString serverUrl;
        std::optional<QString> message;
        bool locked = false;
        bool wrongCredentials = false;
        // The details of an "ACCOUNT_LOCKED" refusal that say how long to wait.
        std::optional<QJsonObject> lock;
    };
    struct Choose // the account belongs to several networks on this server
    {
        QString serverUrl;
        QList<KelmarLoginNetwork> networks;
    };
    struct Fit // the password fits
    {
        QString serverUrl;
        KelmarPhoneReached step;
    };
    using Answer = std::variant<Silent, Refused, Choose, Fit>;

    explicit KelmarPhoneSignIn(NetworkDirectory &directory, HeaderSource headers = {},
                               std::chrono::milliseconds timeout = std::chrono::seconds(15));

    NetworkDirectory &directory() const { return m_directory; }
    // Limit for sending a request and receiving the reply's headers, and again for reading the body.
    std::chrono::milliseconds timeout() const { return m_sender.timeout; }
    void setTimeout(std::chrono::milliseconds timeout) { m_sender.timeout = timeout; }

    // The first step. serverUrl and networkId are what the device already knows (its stored link,
    // or an address typed by hand). Throws only what the directory throws besides
    // NetworkConnectError.
    QCoro::Task<KelmarPhoneStep> signIn(QString phone, QString password,
                                        std::optional<QString> networkId,
                                        std::optional<QString> serverUrl) const;
    // Goes on with one option of a choice; the person is signed out wherever else the password
    // had already signed them in.
    QCoro::Task<KelmarPhoneStep> choose(KelmarPhoneChoice choice, KelmarNetworkOption option,
                                        QString phone, QString password) const;

    // --- the steps of the two, public for the tests that drive them
    QCoro::Task<Answer> attempt(QString serverUrl, QString login, QString password,
                                std::optional<QString> networkId) const;
    // Combines the answers, in server order, into the next step.
    QCoro::Task<KelmarPhoneStep> step(QList<Answer> answers) const;
    // The step with its network's logo.
    QCoro::Task<KelmarPhoneReached> withLogo(KelmarPhoneReached step) const;
    // Signs out with the access token of a sign-in reply, if it has one; never fails.
    QCoro::Task<void> logout(QString serverUrl, QJsonObject body) const;
    // The reply, or none when no whole reply arrived.
    QCoro::Task<std::optional<PinnedResponse>> post(QString serverUrl, QString path, QJsonObject body,
                                                    std::optional<QString> token = std::nullopt) const;

private:
    // What a request needs, copied into requests that run on after the engine.
    struct Sender
    {
        HeaderSource headers;
        std::chrono::milliseconds timeout{15000};
    };
    static QCoro::Task<std::optional<PinnedResponse>> send(Sender sender, QString url,
                                                           QJsonObject body,
                                                           std::optional<QString> token);
    static QCoro::Task<void> signOut(Sender sender, QString serverUrl, QString token);

    NetworkDirectory &m_directory;
    Sender m_sender;
};
