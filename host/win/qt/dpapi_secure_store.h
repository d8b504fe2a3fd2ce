#pragma once

#include "app/state/secure_store.h"
#include "win/secure_file_store.h"

// The protected store on Windows: one DPAPI-protected file per key in the user's local
// application data (Credential Manager would cap a value at 2,560 bytes; the offline queue grows
// far beyond that). Keys and values are stored as UTF-8.
class DpapiSecureStore : public SecureStore
{
public:
    explicit DpapiSecureStore(std::wstring folder = kds::win::SecureFileStore::defaultFolder());
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, std::optional<QString> value) override;

private:
    kds::win::SecureFileStore m_files;
};
