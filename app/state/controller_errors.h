#pragma once

#include <stdexcept>

// The administrator lacks the permission "device.manage".
class BindNotAllowed : public std::runtime_error
{
public:
    BindNotAllowed() : std::runtime_error("no right to bind devices") {}
};

// The device token cannot be written to the protected store.
class SecureStoreUnavailable : public std::runtime_error
{
public:
    SecureStoreUnavailable() : std::runtime_error("the protected store is unavailable") {}
};

// The screen is to leave its network while actions are still queued.
class TapsNotSent : public std::runtime_error
{
public:
    explicit TapsNotSent(bool unbound)
        : std::runtime_error("waiting taps were not sent")
        , m_unbound(unbound)
    {
    }
    // True when no device record is loaded.
    bool unbound() const { return m_unbound; }

private:
    bool m_unbound;
};
