#pragma once

#include "kit/net/format_error.h"

#include <QString>

class Strings;

// Why a typed server address was refused.
enum class ServerAddressProblem {
    empty,     // nothing typed
    malformed, // not an http or https address with a host
    cleartext, // plain http to a host outside the local network
};

// The error of normalizeServerUrl: a format error with the message "bad server address".
class ServerAddressError : public FormatError
{
public:
    explicit ServerAddressError(ServerAddressProblem problem);

    ServerAddressProblem problem() const { return m_problem; }
    // The text for the screens: addressEmpty, addressMalformed or addressCleartext.
    QString userMessage(const Strings &strings) const;

private:
    ServerAddressProblem m_problem;
};

// The full API base address for what an administrator typed: "localhost" gives
// "http://localhost:3000/api/v1", "kitchen.example.com" gives "https://kitchen.example.com/api/v1".
// Throws ServerAddressError.
QString normalizeServerUrl(const QString &text);

// True when the host name or address belongs to the local network: localhost, single-label names,
// .local/.lan/.home.arpa/.internal names, private, loopback, link-local and shared IPv4 ranges,
// IPv6 loopback, unique-local and link-local addresses (with or without brackets and zone).
bool isLocalHost(const QString &host);
