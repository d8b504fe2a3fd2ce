/*
 * Reads a registry value on construction, lets the test overwrite or remove it through the same
 * object, and undoes that on destruction. Create it before anything in the test changes the value,
 * and keep it alive until the test is done with it.
 */
#pragma once

// Sets a registry value of the current user for a test and puts the old state back afterwards.

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

// Remembers a value under HKEY_CURRENT_USER and restores it (or its absence) when destroyed.
class SavedRegistryValue
{
public:
    SavedRegistryValue(std::wstring key, std::wstring name)
        : m_key(std::move(key))
        , m_name(std::move(name))
    {
        // The first call passes no buffer and asks only for the size, the second fetches the data.
        DWORD size = 0;
        if (::RegGetValueW(HKEY_CURRENT_USER, m_key.c_str(), m_name.c_str(), RRF_RT_ANY, &m_type,
                           nullptr, &size)
            == ERROR_SUCCESS) {
            m_data.resize(size);
            if (::RegGetValueW(HKEY_CURRENT_USER, m_key.c_str(), m_name.c_str(), RRF_RT_ANY,
                               &m_type, m_data.data(), &size)
                == ERROR_SUCCESS) {
                // The second call may report fewer bytes than the first one asked for, so the
                // buffer is cut to what was really filled.
                m_data.resize(size);
                m_existed = true;
            }
        }
    }
    ~SavedRegistryValue()
    {
        if (m_existed)
            ::RegSetKeyValueW(HKEY_CURRENT_USER, m_key.c_str(), m_name.c_str(), m_type, m_data.data(),
                              static_cast<DWORD>(m_data.size()));
        else
            remove();
    }
    SavedRegistryValue(const SavedRegistryValue &) = delete;
    SavedRegistryValue &operator=(const SavedRegistryValue &) = delete;

    // Const because only the registry changes; the remembered state stays as it was read.
    bool setDword(DWORD value) const
    {
        return ::RegSetKeyValueW(HKEY_CURRENT_USER, m_key.c_str(), m_name.c_str(), REG_DWORD, &value,
                                 sizeof value)
            == ERROR_SUCCESS;
    }
    bool setText(const std::wstring &value) const
    {
        // The size is in bytes and includes the terminating null: "ab" gives (2 + 1) * 2 = 6.
        return ::RegSetKeyValueW(HKEY_CURRENT_USER, m_key.c_str(), m_name.c_str(), REG_SZ,
                                 value.c_str(), static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)))
            == ERROR_SUCCESS;
    }
    void remove() const
    {
        ::RegDeleteKeyValueW(HKEY_CURRENT_USER, m_key.c_str(), m_name.c_str());
    }

private:
    std::wstring m_key;
    std::wstring m_name;
    DWORD m_type = 0;
    std::vector<BYTE> m_data;
    bool m_existed = false;
};
