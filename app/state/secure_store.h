#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

// The protected store could not be read or written (locked, missing or refusing).
class SecureStoreError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The operating system's protected per-user store: text values under text keys.
// Both operations may fail with SecureStoreError; a written value replaces the old one whole.
class SecureStore
{
public:
    virtual ~SecureStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // Stores the text; none deletes the key (deleting a missing key is not an error).
    virtual QCoro::Task<void> write(QString key, std::optional<QString> value) = 0;

    // The store of this platform: the Secret Service on Linux. None on Windows, where the host
    // hands its store in.
    static std::unique_ptr<SecureStore> platform();
};

#ifndef Q_OS_WIN
// The Secret Service (through QtKeychain), one entry per key under the service "vemba-kds".
class KeychainSecureStore : public SecureStore
{
public:
    explicit KeychainSecureStore(QString service = QStringLiteral("vemba-kds"));
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, std::optional<QString> value) override;

private:
    QString m_service;
};
#endif
