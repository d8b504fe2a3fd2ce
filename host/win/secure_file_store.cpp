/*
 * Keeps each value in its own DPAPI-encrypted file, named after its key. Writing encrypts in
 * memory, puts the result in a temporary file, flushes it and renames it over the old one, so a
 * reader meets the old value or the new one, not a half-written file. Reading loads the whole file
 * and decrypts it with the same key-derived entropy. Failures throw an error whose kind separates
 * a bad key, an unavailable store and an unreadable value. Constructing a store also clears out
 * old temporary files.
 */
#include "win/secure_file_store.h"

#include <windows.h>
#include <dpapi.h>
#include <shlobj.h>

#include <atomic>
#include <memory>
#include <vector>

namespace kds::win {

namespace {

constexpr wchar_t tempSuffix[] = L".tmp";

std::string describe(const char *what, DWORD code)
{
    return std::string(what) + " (Windows error " + std::to_string(code) + ")";
}

// The default code is read at the call, so no other Windows call may come between the failure and
// this one. Callers that must clean up first save the code and pass it in.
[[noreturn]] void fail(SecureFileStoreError::Kind kind, const char *what, DWORD code = ::GetLastError())
{
    throw SecureFileStoreError(kind, describe(what, code), code);
}

// An empty folder, as when the default one cannot be determined, does not stop construction; it is
// reported here, on the first read or write.
void checkFolder(const std::wstring &folder)
{
    if (folder.empty())
        throw SecureFileStoreError(SecureFileStoreError::Kind::unavailable,
                                   "no folder for the protected store");
}

void checkKey(std::string_view key)
{
    if (key.empty())
        throw SecureFileStoreError(SecureFileStoreError::Kind::badKey, "empty key");
    if (key.size() > SecureFileStore::maxKeyBytes)
        throw SecureFileStoreError(SecureFileStoreError::Kind::badKey, "key too long");
}

// The DPAPI "entropy": the key's name, so each value only decrypts under its own key.
std::string entropyFor(std::string_view key)
{
    return "vemba-kds:" + std::string(key);
}

struct HandleCloser
{
    void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using FileHandle = std::unique_ptr<void, HandleCloser>;

FileHandle openFile(const std::wstring &path, DWORD access, DWORD share, DWORD disposition,
                    DWORD flags = FILE_ATTRIBUTE_NORMAL)
{
    const HANDLE handle = ::CreateFileW(path.c_str(), access, share, nullptr, disposition, flags, nullptr);
    // CreateFileW signals failure with INVALID_HANDLE_VALUE, which is not null. Mapping it to null
    // lets callers test the handle plainly and keeps the closer from running on it.
    return FileHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

struct LocalFreer
{
    void operator()(void *memory) const { ::LocalFree(memory); }
};

// Creates the folder and its parents; an existing folder is fine.
void makeFolder(const std::wstring &folder)
{
    // This function returns its error code directly, so the result is passed on instead of the
    // last error.
    const int result = ::SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    if (result != ERROR_SUCCESS && result != ERROR_ALREADY_EXISTS)
        fail(SecureFileStoreError::Kind::unavailable, "cannot create the store's folder",
             static_cast<DWORD>(result));
    // "Already exists" may also mean that a plain file has that name, so the attributes are
    // checked as well.
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        fail(SecureFileStoreError::Kind::unavailable, "the store's folder is not a folder",
             ERROR_DIRECTORY);
}

void writeAll(HANDLE file, const BYTE *data, std::size_t size)
{
    while (size > 0) {
        // WriteFile takes a 32-bit length, so the data goes out in pieces of at most 1 GiB. A
        // write that reports success with no bytes counts as a failure; otherwise the loop would
        // never end.
        const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!::WriteFile(file, data, chunk, &written, nullptr) || written == 0)
            fail(SecureFileStoreError::Kind::unavailable, "cannot write the value");
        data += written;
        size -= written;
    }
}

// Tells apart temporary files of the same process; the process id in the name tells apart the
// processes.
std::atomic<unsigned> g_tempCounter{0};
void (*g_partialWriteHook)() = nullptr;

} // namespace

SecureFileStoreError::SecureFileStoreError(Kind kind, const std::string &message, unsigned long systemError)
    : std::runtime_error(message)
    , m_kind(kind)
    , m_systemError(systemError)
{
}

SecureFileStore::SecureFileStore(std::wstring folder)
    : m_folder(std::move(folder))
{
    // Trailing separators go because paths are built by adding a backslash and the file name.
    while (!m_folder.empty() && (m_folder.back() == L'\\' || m_folder.back() == L'/'))
        m_folder.pop_back();
    sweepStaleTemporaries();
}

std::wstring SecureFileStore::defaultFolder()
{
    PWSTR base = nullptr;
    std::wstring folder;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &base)))
        folder = base;
    ::CoTaskMemFree(base);
    if (folder.empty())
        return {};
    return folder + L"\\Vemba\\kds\\secure";
}

// Hex digits make any key bytes valid in a file name and keep keys apart that differ only in case:
// "a" gives k-61.dpapi and "A" gives k-41.dpapi. The name needs two characters per key byte, so
// the limit on key length also bounds it.
std::wstring SecureFileStore::fileNameFor(std::string_view key)
{
    static constexpr wchar_t digits[] = L"0123456789abcdef";
    std::wstring name = L"k-";
    for (const char c : key) {
        const auto byte = static_cast<unsigned char>(c);
        name += digits[byte >> 4];
        name += digits[byte & 0xF];
    }
    return name + L".dpapi";
}

std::wstring SecureFileStore::pathFor(std::string_view key) const
{
    return m_folder + L"\\" + fileNameFor(key);
}

std::optional<std::string> SecureFileStore::read(std::string_view key) const
{
    checkKey(key);
    checkFolder(m_folder);
    // Sharing delete lets another copy of the program rename its new file over this one meanwhile.
    const FileHandle file = openFile(pathFor(key), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                     OPEN_EXISTING);
    if (!file) {
        const DWORD code = ::GetLastError();
        // A missing file or folder means nothing was stored under the key. Other errors throw, so
        // that a locked or forbidden file is not taken for an absent value.
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
            return std::nullopt;
        fail(SecureFileStoreError::Kind::unavailable, "cannot open the stored value", code);
    }
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size))
        fail(SecureFileStoreError::Kind::unavailable, "cannot read the stored value's size");
    // The read call and DATA_BLOB both hold lengths in 32 bits, so a larger file is refused before
    // the casts below could cut its size.
    if (size.QuadPart >= MAXDWORD)
        fail(SecureFileStoreError::Kind::unreadable, "the stored value is damaged", ERROR_FILE_CORRUPT);
    std::vector<BYTE> sealed(static_cast<std::size_t>(size.QuadPart));
    std::size_t got = 0;
    // A read may return less than asked, so it repeats until the buffer is full. Zero bytes means
    // the file ended early, which the check after the loop reports.
    while (got < sealed.size()) {
        DWORD chunk = 0;
        if (!::ReadFile(file.get(), sealed.data() + got, static_cast<DWORD>(sealed.size() - got), &chunk, nullptr))
            fail(SecureFileStoreError::Kind::unavailable, "cannot read the stored value");
        if (chunk == 0)
            break;
        got += chunk;
    }
    if (got != sealed.size())
        fail(SecureFileStoreError::Kind::unavailable, "the stored value changed while it was read",
             ERROR_READ_FAULT);

    // A named, non-const copy, because DATA_BLOB takes a mutable pointer and the bytes must
    // outlive the call.
    std::string entropy = entropyFor(key);
    DATA_BLOB in{static_cast<DWORD>(sealed.size()), sealed.data()};
    DATA_BLOB salt{static_cast<DWORD>(entropy.size()), reinterpret_cast<BYTE *>(entropy.data())};
    DATA_BLOB out{};
    // An empty file is rejected without calling DPAPI, so no last error belongs to it and a fixed
    // code is reported instead. The flag makes DPAPI fail rather than show a prompt.
    if (sealed.empty()
        || !::CryptUnprotectData(&in, nullptr, &salt, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        fail(SecureFileStoreError::Kind::unreadable, "the stored value cannot be decrypted",
             sealed.empty() ? static_cast<DWORD>(ERROR_FILE_CORRUPT) : ::GetLastError());
    // DPAPI allocates the output, and the caller must release it with LocalFree. The plain text in
    // it is wiped before that; the returned string is a separate copy that the caller looks after.
    const std::unique_ptr<void, LocalFreer> plainMemory(out.pbData);
    std::string value(reinterpret_cast<const char *>(out.pbData), out.cbData);
    ::SecureZeroMemory(out.pbData, out.cbData);
    return value;
}

void SecureFileStore::write(std::string_view key, const std::optional<std::string> &value)
{
    checkKey(key);
    checkFolder(m_folder);
    const std::wstring path = pathFor(key);
    // No value means delete. A file that is already gone counts as success, so deleting twice is
    // fine.
    if (!value) {
        if (!::DeleteFileW(path.c_str())) {
            const DWORD code = ::GetLastError();
            if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND)
                fail(SecureFileStoreError::Kind::unavailable, "cannot delete the stored value", code);
        }
        return;
    }
    if (value->size() >= MAXDWORD)
        throw SecureFileStoreError(SecureFileStoreError::Kind::unavailable, "value too large for DPAPI");

    std::string entropy = entropyFor(key);
    // The cast only satisfies DATA_BLOB's type; DPAPI does not change its input.
    DATA_BLOB in{static_cast<DWORD>(value->size()),
                 reinterpret_cast<BYTE *>(const_cast<char *>(value->data()))};
    DATA_BLOB salt{static_cast<DWORD>(entropy.size()), reinterpret_cast<BYTE *>(entropy.data())};
    DATA_BLOB out{};
    // Encryption comes before any change on disk, so a failure here leaves the old value as it
    // was. Decrypting needs the same entropy, so changing how it is formed would make existing
    // files unreadable.
    if (!::CryptProtectData(&in, L"vemba-kds", &salt, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        fail(SecureFileStoreError::Kind::unavailable, "the value cannot be encrypted");
    const std::unique_ptr<void, LocalFreer> sealedMemory(out.pbData);

    makeFolder(m_folder);
    // A name of its own per write: two copies of the program writing the same key at once each
    // finish their own file, and the later rename wins whole.
    const std::wstring temp = path + L"." + std::to_wstring(::GetCurrentProcessId()) + L"-"
        + std::to_wstring(g_tempCounter.fetch_add(1)) + tempSuffix;
    {
        // Opened without sharing, so the handle must be closed before the rename; the end of this
        // block does that.
        FileHandle file = openFile(temp, GENERIC_WRITE, 0, CREATE_ALWAYS);
        if (!file)
            fail(SecureFileStoreError::Kind::unavailable, "cannot create the new value's file");
        try {
            // Written in two halves so that a test hook can step in with the file incomplete: 5
            // bytes go out as 2 and then 3.
            const std::size_t half = out.cbData / 2;
            writeAll(file.get(), out.pbData, half);
            if (g_partialWriteHook)
                g_partialWriteHook();
            writeAll(file.get(), out.pbData + half, out.cbData - half);
            // The data is flushed before the rename, so the final name is not given to contents
            // still waiting in the system's cache.
            if (!::FlushFileBuffers(file.get()))
                fail(SecureFileStoreError::Kind::unavailable, "cannot flush the new value");
        } catch (...) {
            // The file has to be closed first, since it was opened without delete sharing and the
            // deletion would fail.
            file.reset();
            ::DeleteFileW(temp.c_str());
            throw;
        }
    }
    if (!::MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // Saved first, because deleting the temporary file may overwrite the last error. The old
        // value stays in place.
        const DWORD code = ::GetLastError();
        ::DeleteFileW(temp.c_str());
        fail(SecureFileStoreError::Kind::unavailable, "cannot replace the stored value", code);
    }
}

// The hook is one global for all stores in the process; null removes it.
void SecureFileStore::setPartialWriteHookForTesting(void (*hook)())
{
    g_partialWriteHook = hook;
}

// Removes what a process that ended in the middle of a write left behind. Only names of the form
// k-*.tmp are looked at, so finished values are not touched, and a failed deletion is ignored.
void SecureFileStore::sweepStaleTemporaries() const
{
    if (m_folder.empty())
        return;
    WIN32_FIND_DATAW found{};
    const std::wstring pattern = m_folder + L"\\k-*" + tempSuffix;
    const HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
    // No match and a folder that does not exist yet both end here, with nothing to clean.
    if (search == INVALID_HANDLE_VALUE)
        return;
    FILETIME nowFile{};
    ::GetSystemTimeAsFileTime(&nowFile);
    const ULARGE_INTEGER now{{nowFile.dwLowDateTime, nowFile.dwHighDateTime}};
    // 3,600 seconds times 10,000,000 units per second.
    constexpr unsigned long long hour = 36'000'000'000ULL; // in 100 ns units
    do {
        // In a do-while loop, continue still evaluates the condition, so the search moves on to
        // the next entry.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        // The times are unsigned, so the test below first makes sure the file is not dated in the
        // future; the difference would otherwise wrap to a huge age and the file would be deleted.
        const ULARGE_INTEGER written{{found.ftLastWriteTime.dwLowDateTime, found.ftLastWriteTime.dwHighDateTime}};
        // A younger file may be another copy's write in progress.
        if (now.QuadPart > written.QuadPart && now.QuadPart - written.QuadPart > hour)
            ::DeleteFileW((m_folder + L"\\" + found.cFileName).c_str());
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

} // namespace kds::win
