#pragma once

// A protected store in memory, for controller tests that need to see or break what is stored.
// The real Secret Service has its own tests; this one lets a test make reads or writes fail.

#include "app/state/secure_store.h"

#include <QHash>

class MemorySecureStore : public SecureStore
{
public:
    struct Data
    {
        QHash<QString, QString> values;
        bool failReads = false;
        bool failWrites = false;
        int writes = 0;
    };

    // The data lives outside the store, so a test keeps it after handing the store to a controller.
    explicit MemorySecureStore(std::shared_ptr<Data> data)
        : m_data(std::move(data))
    {
    }

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        if (m_data->failReads)
            throw SecureStoreError("reads fail in this test");
        const auto it = m_data->values.constFind(key);
        co_return it == m_data->values.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }

    QCoro::Task<void> write(QString key, std::optional<QString> value) override
    {
        if (m_data->failWrites)
            throw SecureStoreError("writes fail in this test");
        ++m_data->writes;
        if (value)
            m_data->values.insert(key, *value);
        else
            m_data->values.remove(key);
        co_return;
    }

private:
    std::shared_ptr<Data> m_data;
};
