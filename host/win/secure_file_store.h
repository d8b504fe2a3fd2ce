#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kds::win {

// A failure of the protected file store.
class SecureFileStoreError : public std::runtime_error
{
public:
    enum class Kind {
        unavailable, // the folder or a file could not be read or written
        unreadable,  // a stored value exists but cannot be decrypted (damaged, or another user's)
        badKey,      // the key cannot name a value (empty or too long)
    };

    SecureFileStoreError(Kind kind, const std::string &message, unsigned long systemError = 0);
    Kind kind() const { return m_kind; }
    // The Windows error code behind the failure, 0 when there is none.
    unsigned long systemError() const { return m_systemError; }

private:
    Kind m_kind;
    unsigned long m_systemError;
};

// The protected store on Windows: one file per key in a folder, each holding the value encrypted
// with the current user's DPAPI key (bound to the key's name, so a file copied under another
// key's name does not decrypt). A write goes to a new file that is flushed and then renamed over
// the old one, so a crash leaves either the old or the new value. Values have no size limit.
class SecureFileStore
{
public:
    // Stale temporary files older than an hour, left by a crashed write, are removed here. An
    // empty folder (no user profile) makes every operation fail as unavailable.
    explicit SecureFileStore(std::wstring folder);

    // The current user's folder: %LOCALAPPDATA%\Vemba\kds\secure.
    static std::wstring defaultFolder();

    // Longest key in UTF-8 bytes (the file name holds it hex-encoded).
    static constexpr std::size_t maxKeyBytes = 100;

    // The stored value, or none. Throws SecureFileStoreError (unreadable, unavailable, badKey).
    std::optional<std::string> read(std::string_view key) const;
    // Stores the value; none deletes the key (a missing key is not an error).
    void write(std::string_view key, const std::optional<std::string> &value);

    const std::wstring &folder() const { return m_folder; }
    // The file that holds a key: the folder plus "k-", the key's UTF-8 bytes in lower-case hex,
    // and ".dpapi". Only hex digits come from the key, so no key can leave the folder.
    std::wstring pathFor(std::string_view key) const;
    static std::wstring fileNameFor(std::string_view key);

    // For tests: called once a write has put the first half of its new file on disk, so a test
    // can end the process right there. Null (the default) for none.
    static void setPartialWriteHookForTesting(void (*hook)());

private:
    void sweepStaleTemporaries() const;

    std::wstring m_folder;
};

} // namespace kds::win
