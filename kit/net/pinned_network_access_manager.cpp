/*
 * Builds network managers that pass the certificate errors of their replies to applyPin, together
 * with the fingerprint function itself, so that its value need not be fixed when the manager is
 * created.
 */
#include "kit/net/pinned_network_access_manager.h"

#include <QNetworkReply>

PinnedNetworkAccessManager::PinnedNetworkAccessManager(FingerprintFn fingerprint, QObject *parent)
    : QNetworkAccessManager(parent), m_fingerprint(std::move(fingerprint))
{
    connect(this, &QNetworkAccessManager::sslErrors, this,
            [this](QNetworkReply *reply, const QList<QSslError> &errors) {
                applyPin(reply, errors, m_fingerprint);
            });
}

std::unique_ptr<PinnedNetworkAccessManager> pinnedHttpClient(FingerprintFn fingerprint)
{
    return std::make_unique<PinnedNetworkAccessManager>(std::move(fingerprint));
}
