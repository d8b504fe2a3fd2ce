// The DPAPI-protected file store: round trips, replacement, deletion, damage and torn writes.
#include "check.h"

#include "win/secure_file_store.h"

#include <fstream>

using kds::win::SecureFileStore;
using kds::win::SecureFileStoreError;
using Kind = SecureFileStoreError::Kind;

namespace {

// A fresh folder under the temporary folder, removed with everything in it at the end.
class TempFolder
{
public:
    // The process id keeps test programs running side by side apart, and the counter does the same
    // for folders within one process, as in kds-store-4120-1 and kds-store-4120-2. GetTempPathW
    // ends its result with a backslash, so none is added.
    TempFolder()
    {
        wchar_t base[MAX_PATH];
        ::GetTempPathW(MAX_PATH, base);
        static int counter = 0;
        m_path = std::wstring(base) + L"kds-store-" + std::to_wstring(::GetCurrentProcessId()) + L"-"
            + std::to_wstring(++counter);
        ::CreateDirectoryW(m_path.c_str(), nullptr);
    }
    ~TempFolder() { removeTree(m_path); }
    const std::wstring &path() const { return m_path; }

    std::vector<std::wstring> files() const { return filesIn(m_path); }

    // Lists one level only, subfolders included, in whatever order the file system gives; callers
    // therefore compare a single name or a count. A folder that can't be searched gives an empty
    // list.
    static std::vector<std::wstring> filesIn(const std::wstring &path)
    {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW found{};
        const HANDLE search = ::FindFirstFileW((path + L"\\*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE)
            return names;
        // FindFirstFileW has already delivered an entry, so the body must run before FindNextFileW
        // overwrites it.
        do {
            const std::wstring name = found.cFileName;
            if (name != L"." && name != L"..")
                names.push_back(name);
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
        return names;
    }

private:
    // Works from the deepest level up, because RemoveDirectoryW only removes an empty folder. The
    // search handle is closed first, since an open one keeps the folder in use.
    static void removeTree(const std::wstring &path)
    {
        WIN32_FIND_DATAW found{};
        const HANDLE search = ::FindFirstFileW((path + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = found.cFileName;
                // Without this the recursion would enter the same folder again, or climb to the
                // parent and delete what is there.
                if (name == L"." || name == L"..")
                    continue;
                const std::wstring full = path + L"\\" + name;
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    removeTree(full);
                else
                    ::DeleteFileW(full.c_str());
            } while (::FindNextFileW(search, &found));
            ::FindClose(search);
        }
        ::RemoveDirectoryW(path.c_str());
    }

    // Has no trailing backslash; code that appends a name adds its own.
    std::wstring m_path;
};

// Binary mode keeps CR LF pairs and every other byte as stored. A missing file reads as empty, so
// a caller that needs the file to exist must check for that.
std::string readBytes(const std::wstring &path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Goes round the store to put raw bytes in place, replacing what was there. The stream closes on
// return, so the next read sees the whole content.
void writeBytes(const std::wstring &path, const std::string &bytes)
{
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The kind of error a read throws, or none when it does not throw.
std::optional<Kind> readError(const SecureFileStore &store, std::string_view key)
{
    // None covers both a value that was read and a key without a value. Exceptions of other types
    // pass through to the caller.
    try {
        store.read(key);
    } catch (const SecureFileStoreError &e) {
        return e.kind();
    }
    return std::nullopt;
}

// Pseudo-random bytes that depend on the size alone, so a test can call this again for the
// expected value instead of keeping a copy.
std::string bigValue(std::size_t size)
{
    std::string value(size, '\0');
    unsigned state = 12345;
    for (char &c : value) {
        // Unsigned arithmetic wraps modulo 2^32. The top byte is taken because the low bits of
        // such a generator repeat quickly: the first state is 3554416254, which gives the byte
        // 0xD3.
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 24);
    }
    return value;
}

} // namespace

TEST(roundTripsValues)
{
    TempFolder folder;
    // The folder does not exist yet: the first write makes it.
    SecureFileStore store(folder.path() + L"\\Vemba\\kds\\secure");
    // A missing folder reads as no value, not as an error.
    CHECK_EQ(store.read("deviceToken"), std::optional<std::string>());

    // The binary case passes its length of 4, because building the string from the bare literal
    // would stop at the null after "a".
    const struct
    {
        const char *label;
        std::string key;
        std::string value;
    } cases[] = {
        {"small", "deviceToken", "dev_3f9a0c"},
        {"empty text is a value, not none", "empty", ""},
        {"non-ASCII", "\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87", "\xD0\x9A\xD1\x83\xD1\x85\xD0\xBD\xD1\x8F \xE2\x88\x92 \xF0\x9F\x98\x80"},
        {"binary bytes", "bytes", std::string("a\0b\xff", 4)},
        {"1 MB queue", "pendingTaps", bigValue(1 << 20)},
        {"8 MB", "large", bigValue(8 << 20)},
    };
    for (const auto &c : cases) {
        check::row() = c.label;
        store.write(c.key, c.value);
        CHECK_EQ(store.read(c.key), std::optional<std::string>(c.value));
        // A second store on the same folder (the next start of the program) reads it too.
        CHECK_EQ(SecureFileStore(store.folder()).read(c.key), std::optional<std::string>(c.value));
    }
}

TEST(keepsTheValueEncrypted)
{
    TempFolder folder;
    SecureFileStore store(folder.path());
    const std::string secret = "dev_secret_token_0123456789";
    store.write("deviceToken", secret);
    const std::string onDisk = readBytes(store.pathFor("deviceToken"));
    // readBytes gives an empty string for a missing file, and both searches below would then pass
    // without proving anything.
    CHECK(!onDisk.empty());
    CHECK(onDisk.find(secret) == std::string::npos);
    // The shorter piece also catches a file that holds only part of the secret in the clear.
    CHECK(onDisk.find("dev_secret") == std::string::npos);
}

TEST(replacesAndDeletes)
{
    TempFolder folder;
    SecureFileStore store(folder.path());
    // Goes from 1 MB to 2 bytes and then to 3 MB, so bytes left over from a longer value, or a
    // length kept from a shorter one, would show up in the reads.
    store.write("pendingTaps", bigValue(1 << 20));
    store.write("pendingTaps", "[]");
    CHECK_EQ(store.read("pendingTaps"), std::optional<std::string>("[]"));
    store.write("pendingTaps", bigValue(3 << 20));
    CHECK_EQ(store.read("pendingTaps"), std::optional<std::string>(bigValue(3 << 20)));

    // The second key shows that deleting one value leaves the others alone, and is the one file
    // expected in the listing at the end.
    store.write("deviceToken", "t1");
    store.write("pendingTaps", std::nullopt);
    CHECK_EQ(store.read("pendingTaps"), std::optional<std::string>());
    CHECK_EQ(store.read("deviceToken"), std::optional<std::string>("t1"));
    // Deleting a missing key is not an error.
    store.write("pendingTaps", std::nullopt);
    store.write("neverWritten", std::nullopt);
    // Only the value files are left: no temporary files.
    CHECK_EQ(folder.files(), std::vector<std::wstring>{SecureFileStore::fileNameFor("deviceToken")});
}

// The damage is done to the encrypted bytes on disk. The empty file matters as a case of its own:
// it must be reported as unreadable, while a missing file reads as no value.
TEST(damagedFileIsUnreadable)
{
    TempFolder folder;
    SecureFileStore store(folder.path());
    const std::string value = bigValue(4096);
    const struct
    {
        const char *label;
        // A plain function pointer is enough since the lambdas capture nothing. Each takes its own
        // copy of the bytes and returns the damaged one.
        std::string (*damage)(std::string);
    } cases[] = {
        {"byte flipped in the middle", [](std::string s) { s[s.size() / 2] ^= 0x5A; return s; }},
        {"last byte flipped", [](std::string s) { s.back() ^= 0x01; return s; }},
        {"cut in half", [](std::string s) { return s.substr(0, s.size() / 2); }},
        {"empty file", [](std::string) { return std::string(); }},
        {"not DPAPI at all", [](std::string) { return std::string("{\"token\":\"plain\"}"); }},
    };
    for (const auto &c : cases) {
        check::row() = c.label;
        // Written afresh for each case, so one kind of damage does not add to the next.
        store.write("deviceToken", value);
        const std::wstring path = store.pathFor("deviceToken");
        writeBytes(path, c.damage(readBytes(path)));
        CHECK_EQ(readError(store, "deviceToken"), std::optional<Kind>(Kind::unreadable));
        // The caller deletes an unreadable value; a new value can then be stored.
        store.write("deviceToken", std::nullopt);
        CHECK_EQ(store.read("deviceToken"), std::optional<std::string>());
    }
}

// The copied bytes are intact and belong to the same user, so decryption alone gives no reason to
// refuse them. The store has to tie a file's content to its key.
TEST(valueMovedToAnotherKeyIsUnreadable)
{
    TempFolder folder;
    SecureFileStore store(folder.path());
    store.write("pendingTaps", "[{\"taskId\":\"t1\"}]");
    REQUIRE(::CopyFileW(store.pathFor("pendingTaps").c_str(), store.pathFor("deviceToken").c_str(), FALSE));
    CHECK_EQ(readError(store, "deviceToken"), std::optional<Kind>(Kind::unreadable));
    CHECK_EQ(store.read("pendingTaps"), std::optional<std::string>("[{\"taskId\":\"t1\"}]"));
}

// Child mode: writes a large value into the folder and dies halfway through the write.
int dieDuringWrite(const std::wstring &folder)
{
    // Ends the process on the spot, with no destructors and no clean-up, as a kill from outside
    // would. The hook is set through a static function, so it belongs in a child process and not
    // in the one running the tests.
    SecureFileStore::setPartialWriteHookForTesting([] { ::TerminateProcess(::GetCurrentProcess(), 7); });
    SecureFileStore(folder).write("pendingTaps", bigValue(1 << 20));
    return 0; // not reached
}

TEST(tornWriteNeverReplacesTheOldValue)
{
    TempFolder folder;
    SecureFileStore store(folder.path());
    store.write("pendingTaps", "old queue");

    // Another process starts replacing the value and is killed with half of the new file written.
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    // The switch must match the one main looks for. The quotes keep a temporary path with spaces
    // as one argument, which the argc == 3 test there depends on.
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" --die-during-write \"" + folder.path() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    REQUIRE(::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &process));
    ::WaitForSingleObject(process.hProcess, 30000);
    // Starts at 0 so that a failed query can't pass for 7. A child still running after 30 s gives
    // STILL_ACTIVE (259), which fails as well.
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
    // 7 comes from the hook, so the child died inside the write; 0 would mean that the write ran
    // to its end.
    CHECK_EQ(code, DWORD(7));

    // Its half-written file is left beside the value, which is still the old one.
    std::vector<std::wstring> names = folder.files();
    CHECK_EQ(names.size(), std::size_t(2));
    // The temporary file's name is not assumed: it is whichever file is not the value's own.
    std::wstring torn;
    for (const std::wstring &name : names)
        if (name != SecureFileStore::fileNameFor("pendingTaps"))
            torn = folder.path() + L"\\" + name;
    REQUIRE(!torn.empty());
    // Proves that the child had begun writing, so the reads below really are tested against a torn
    // file.
    CHECK(!readBytes(torn).empty());
    CHECK_EQ(store.read("pendingTaps"), std::optional<std::string>("old queue"));
    // Opening a new store beside the torn file must not pick it up either.
    CHECK_EQ(SecureFileStore(folder.path()).read("pendingTaps"), std::optional<std::string>("old queue"));

    // The next write goes through and replaces the value whole.
    store.write("pendingTaps", "new queue");
    CHECK_EQ(store.read("pendingTaps"), std::optional<std::string>("new queue"));

    // A fresh leftover may be another copy's write still running: it is kept. An old one is
    // removed when the store is opened.
    SecureFileStore(folder.path());
    CHECK(::GetFileAttributesW(torn.c_str()) != INVALID_FILE_ATTRIBUTES);
    // Changing the times needs only FILE_WRITE_ATTRIBUTES. Nothing is shared, so the handle must
    // be closed before the store is reopened, or the file could not be deleted.
    const HANDLE file = ::CreateFileW(torn.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    REQUIRE(file != INVALID_HANDLE_VALUE);
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    // Joins the two halves so that the subtraction can borrow across them.
    ULARGE_INTEGER old{{now.dwLowDateTime, now.dwHighDateTime}};
    // File times count 100 ns steps: 3600 s x 10,000,000 = 36,000,000,000 an hour. Only the last
    // write time is moved back, so that is the age the store has to go by.
    old.QuadPart -= 2 * 36'000'000'000ULL; // two hours
    const FILETIME past{old.LowPart, old.HighPart};
    ::SetFileTime(file, nullptr, nullptr, &past);
    ::CloseHandle(file);
    SecureFileStore reopened(folder.path());
    CHECK(::GetFileAttributesW(torn.c_str()) == INVALID_FILE_ATTRIBUTES);
    CHECK_EQ(reopened.read("pendingTaps"), std::optional<std::string>("new queue"));
}

TEST(keysNeverLeaveTheFolder)
{
    TempFolder folder;
    // One level below the temporary folder, so a key such as ../escape that got out would appear
    // beside "store" in the listing at the end.
    const std::wstring inner = folder.path() + L"\\store";
    SecureFileStore store(inner);
    // Parent steps, absolute and device paths, reserved device names, a stream separator,
    // wildcards, an embedded null, non-ASCII text, and the trailing dots and spaces that Windows
    // drops from names.
    const std::string keys[] = {
        "..\\..\\escape", "../escape", "C:\\Windows\\x", "\\\\?\\C:\\x", "CON", "NUL.txt", "a:b",
        "*?<>|\"", std::string("nul\0byte", 8), "\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87", " trailing. ",
    };
    for (const std::string &key : keys) {
        check::row() = "key " + key;
        store.write(key, "v:" + key);
        CHECK_EQ(store.read(key), std::optional<std::string>("v:" + key));
        const std::wstring name = SecureFileStore::fileNameFor(key);
        // The text is a set of allowed characters, not a pattern. It has no slash, backslash or
        // colon, so the name can't act as a path.
        CHECK(name.find_first_not_of(L"k-0123456789abcdef.dpapi") == std::wstring::npos);
    }
    // Everything landed inside the store's folder, one file per key.
    CHECK_EQ(folder.files(), std::vector<std::wstring>{L"store"});
    // Two keys that mapped to the same file would make this fewer than 11, and a temporary file
    // left behind would make it more.
    CHECK_EQ(TempFolder::filesIn(inner).size(), std::size(keys));
}

TEST(rejectsKeysThatCannotNameAValue)
{
    TempFolder folder;
    SecureFileStore store(folder.path());
    // One byte over the limit; the key of exactly maxKeyBytes at the end must still work, which
    // pins the limit from both sides.
    const std::string tooLong(SecureFileStore::maxKeyBytes + 1, 'k');
    for (const std::string &key : {std::string(), tooLong}) {
        check::row() = "key of " + std::to_string(key.size()) + " bytes";
        CHECK_EQ(readError(store, key), std::optional<Kind>(Kind::badKey));
        try {
            store.write(key, "v");
            // A negated string literal is false, so reaching this line fails the check, with the
            // text as its message.
            CHECK(!"write accepted the key");
        } catch (const SecureFileStoreError &e) {
            CHECK(e.kind() == Kind::badKey);
        }
    }
    const std::string longest(SecureFileStore::maxKeyBytes, 'k');
    store.write(longest, "v");
    CHECK_EQ(store.read(longest), std::optional<std::string>("v"));
}

TEST(unusableFolderIsUnavailable)
{
    TempFolder folder;
    // The store's folder is taken by a file.
    const std::wstring blocked = folder.path() + L"\\blocked";
    writeBytes(blocked, "not a folder");
    SecureFileStore store(blocked);
    // Opening the store and reading from it must not throw here: with no value file to find, the
    // answer is none. Only the write needs the folder and reports it.
    CHECK_EQ(store.read("deviceToken"), std::optional<std::string>());
    try {
        store.write("deviceToken", "t");
        CHECK(!"write into a file succeeded");
    } catch (const SecureFileStoreError &e) {
        CHECK(e.kind() == Kind::unavailable);
        CHECK(e.systemError() != 0);
        CHECK(std::string(e.what()).find("Windows error") != std::string::npos);
    }
    // The failed write must not have deleted or overwritten the file that was in its way.
    CHECK_EQ(readBytes(blocked), std::string("not a folder"));

    // No folder at all (no profile to put it in): unavailable, never the current drive's root.
    SecureFileStore nowhere(L"");
    try {
        nowhere.write("deviceToken", "t");
        CHECK(!"write without a folder succeeded");
    } catch (const SecureFileStoreError &e) {
        CHECK(e.kind() == Kind::unavailable);
    }
    try {
        // Reading throws here, unlike in the blocked folder above, where it gives none.
        nowhere.read("deviceToken");
        CHECK(!"read without a folder succeeded");
    } catch (const SecureFileStoreError &e) {
        CHECK(e.kind() == Kind::unavailable);
    }
}

TEST(defaultFolderIsPerUserLocalData)
{
    const std::wstring folder = SecureFileStore::defaultFolder();
    CHECK(!folder.empty());
    const std::wstring tail = L"\\Vemba\\kds\\secure";
    // The size test comes first because the subtraction would wrap round for a shorter path. It is
    // strict, so something must stand before the 17 characters of the tail.
    CHECK(folder.size() > tail.size() && folder.compare(folder.size() - tail.size(), tail.size(), tail) == 0);
}

int main(int argc, char **argv)
{
    // Must come before runAll: tornWriteNeverReplacesTheOldValue starts this same program as its
    // child, and the switch and folder are not case names.
    if (argc == 3 && std::string(argv[1]) == "--die-during-write") {
        const std::string folder = argv[2];
        return dieDuringWrite(std::wstring(folder.begin(), folder.end()));
    }
    return check::runAll(argc, argv);
}
