// A stand-in for the release's installer: records where and how it was started, then ends.
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t **argv)
{
    wchar_t record[MAX_PATH];
    if (GetEnvironmentVariableW(L"KDS_STANDIN_RECORD", record, MAX_PATH) == 0)
        return 2;
    FILE *out = _wfopen(record, L"w, ccs=UTF-8");
    if (!out)
        return 3;
    wchar_t folder[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, folder);
    std::fwprintf(out, L"%ls\n", folder);
    for (int i = 0; i < argc; ++i)
        std::fwprintf(out, L"%ls\n", argv[i]);
    std::fclose(out);
    return 0;
}
