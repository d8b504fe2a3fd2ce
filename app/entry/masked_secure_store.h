#pragma once

#include "app/state/secure_store.h"
#include "app/state/stored_keys.h"
#include "kit/diag/log_redactor.h"

#include <memory>

// The protected store as the program uses it: every value read from it or written to it (the
// device token) becomes a secret the log masks wherever it appears. The queue of waiting taps is
// not a secret and would only make every line slower to mask.
class MaskedSecureStore : public SecureStore
{
public:
    explicit MaskedSecureStore(std::unique_ptr<SecureStore> inner)
        : m_inner(std::move(inner))
    {
    }

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        std::optional<QString> value = co_await m_inner->read(key);
        if (value && key != storedKey::pendingTaps)
            LogRedactor::addSecret(*value);
        co_return value;
    }

    QCoro::Task<void> write(QString key, std::optional<QString> value) override
    {
        if (value && key != storedKey::pendingTaps)
            LogRedactor::addSecret(*value);
        co_await m_inner->write(key, value);
    }

private:
    std::unique_ptr<SecureStore> m_inner;
};
