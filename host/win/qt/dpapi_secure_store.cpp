/*
 * Adapts the synchronous file store to the coroutine interface, converting text between QString
 * and UTF-8 and the file store's errors into SecureStoreError.
 */
#include "win/qt/dpapi_secure_store.h"

DpapiSecureStore::DpapiSecureStore(std::wstring folder)
    : m_files(std::move(folder))
{
}

// File access is synchronous: a value of a few megabytes is read or written in milliseconds.
QCoro::Task<std::optional<QString>> DpapiSecureStore::read(QString key)
{
    std::optional<std::string> value;
    try {
        value = m_files.read(key.toStdString());
    } catch (const kds::win::SecureFileStoreError &e) {
        throw SecureStoreError(e.what());
    }
    // A missing value is a normal result, distinct from a failure, which throws.
    if (!value)
        co_return std::nullopt;
    co_return QString::fromStdString(*value);
}

QCoro::Task<void> DpapiSecureStore::write(QString key, std::optional<QString> value)
{
    // No value passes through as none and deletes the entry; an empty string is still stored.
    try {
        m_files.write(key.toStdString(),
                      value ? std::optional<std::string>(value->toStdString()) : std::nullopt);
    } catch (const kds::win::SecureFileStoreError &e) {
        throw SecureStoreError(e.what());
    }
    co_return;
}
