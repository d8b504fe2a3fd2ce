#pragma once

#include "kit/net/edge_pin.h"

#include <QNetworkAccessManager>

#include <memory>

// A QNetworkAccessManager that accepts a certificate the platform does not trust only by the pin
// test of edge_pin.h, reading the expected fingerprint at each handshake; trusted certificates
// pass as usual, so one manager serves the cloud and the branch edge server.
//
// Keep-alive connections are reused without a new handshake, so a changed fingerprint only reaches
// new connections: PinnedClient moves to a fresh manager when the fingerprint changes; direct users
// call clearConnectionCache() while no request is under way.
class PinnedNetworkAccessManager : public QNetworkAccessManager
{
    Q_OBJECT

public:
    explicit PinnedNetworkAccessManager(FingerprintFn fingerprint = currentEdgeFingerprintValue,
                                        QObject *parent = nullptr);

    const FingerprintFn &fingerprintFunction() const { return m_fingerprint; }

private:
    FingerprintFn m_fingerprint;
};

// The platform HTTP connection object with the edge pin.
std::unique_ptr<PinnedNetworkAccessManager>
pinnedHttpClient(FingerprintFn fingerprint = currentEdgeFingerprintValue);
