#pragma once

#include "kit/net/kelmar_http.h"
#include "kit/connect/network_connect_error.h"
#include "kit/connect/network_link.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <chrono>
#include <optional>

// Client of the maker's directory of networks: finds a network's server by its code or by an
// administrator's phone number, and checks a joined network on its own server. Every request uses
// a client of its own and follows no redirect (kelmarSendHttp). The directory must outlive its
// running operations.
class NetworkDirectory
{
public:
    // The maker's endpoints, used unless a setting says otherwise.
    static QString defaultBaseUrl();
    static QString defaultProbeUrl();
    // Largest logo accepted, in bytes.
    static constexpr qint64 maxLogoBytes = 1024 * 1024;

    // Throws KelmarArgumentError (parameter "url") unless baseUrl is empty (no directory), https,
    // or http to localhost or 127.0.0.1.
    explicit NetworkDirectory(const QString &baseUrl = defaultBaseUrl(),
                              const QString &probeUrl = defaultProbeUrl());

    // The directory's base address without trailing slashes; empty when there is no directory.
    QString baseUrl() const { return m_baseUrl; }
    // Same rule as the constructor; on failure the old address stays.
    void setBaseUrl(const QString &url);
    // A public endpoint that answers any request; tells a device without internet from a directory
    // that is down.
    QString probeUrl() const { return m_probeUrl; }
    void setProbeUrl(const QString &url) { m_probeUrl = url; }
    // Limit for sending a request and receiving the reply's headers, and again for reading the body.
    std::chrono::milliseconds timeout() const { return m_timeout; }
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

    // The servers that know this (normalised) phone number, in the directory's order, without
    // duplicates; may be empty. Throws NetworkConnectError.
    QCoro::Task<QStringList> serversOf(QString phone) const;
    // The confirmed new link when the link's network has moved to another server; none when nothing
    // changed, the link has no code or no usable answer came.
    QCoro::Task<std::optional<NetworkLink>> recheck(NetworkLink link) const;
    // The network's current code from its own server, only when it differs from the link's code.
    QCoro::Task<std::optional<QString>> currentCode(NetworkLink link) const;
    // The logo at an https address; none for any other address, any failure, an empty body or one
    // of more than maxLogoBytes.
    QCoro::Task<std::optional<QByteArray>> logo(std::optional<QString> url) const;

    // The steps of recheck. lookup: the directory's link for a code (normalised first), without
    // networkId and logo. confirm: the link as the network's server confirms it, with its logo.
    // Both throw NetworkConnectError.
    QCoro::Task<NetworkLink> lookup(QString code) const;
    QCoro::Task<NetworkLink> confirm(NetworkLink link) const;

private:
    // The reply, or none when no whole reply arrived.
    QCoro::Task<std::optional<PinnedResponse>> send(QByteArray method, QString url,
                                                    std::optional<QJsonObject> body = std::nullopt,
                                                    std::optional<qint64> maxBodyBytes = std::nullopt) const;
    QCoro::Task<std::optional<PinnedResponse>> get(QString url) const;
    QCoro::Task<std::optional<QByteArray>> download(QString url) const;
    // The connectivity probe's verdict, for the caller to raise: directoryDown when the probe
    // answers, directoryUnavailable when it does not.
    QCoro::Task<NetworkConnectProblem> silent() const;

    QString m_baseUrl;
    QString m_probeUrl;
    std::chrono::milliseconds m_timeout{10000};
};
