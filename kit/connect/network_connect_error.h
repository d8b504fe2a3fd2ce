#pragma once

#include <QString>

#include <chrono>
#include <exception>
#include <optional>
#include <string>

class KelmarStrings;

// Why a question to the directory of networks or to a network's server did not succeed.
enum class NetworkConnectProblem {
    notFound,             // the directory knows no network with this code
    tooManyTries,         // the directory or the network's server asks to wait
    directoryUnavailable, // the device has no internet
    networkUnavailable,   // the network's server cannot be reached or fails
    directoryDown,        // the internet works but the directory does not answer
    badAnswer,            // a redirect or a reply of the wrong form
};

// The error of every directory operation.
class NetworkConnectError : public std::exception
{
public:
    explicit NetworkConnectError(NetworkConnectProblem problem,
                                 std::optional<QString> networkName = std::nullopt,
                                 std::optional<QString> message = std::nullopt,
                                 std::optional<std::chrono::seconds> retryAfter = std::nullopt);

    NetworkConnectProblem problem() const { return m_problem; }
    // The network's name, for networkUnavailable.
    const std::optional<QString> &networkName() const { return m_networkName; }
    // The directory's own words, for tooManyTries.
    const std::optional<QString> &message() const { return m_message; }
    // How long to wait, for tooManyTries of the sign-in lookup.
    const std::optional<std::chrono::seconds> &retryAfter() const { return m_retryAfter; }

    // The text of the error, in Russian.
    QString messageIn() const;
    // The text of the error from this shared table: `message` (the directory's own words) in place
    // of tooManyTries, the network's name (empty when none) in networkUnavailable.
    QString messageIn(const KelmarStrings &strings) const;
    // The same in the language with this code: Kazakh for exactly "kk", Russian for any other.
    QString messageIn(const QString &language) const;
    QString toString() const { return messageIn(); }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    NetworkConnectProblem m_problem;
    std::optional<QString> m_networkName;
    std::optional<QString> m_message;
    std::optional<std::chrono::seconds> m_retryAfter;
    std::string m_what;
};
