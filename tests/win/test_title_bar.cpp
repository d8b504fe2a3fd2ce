// The title-bar theme: the registry value decides, DwmSetWindowAttribute (attribute 20) applies.
#include "check.h"
#include "registry_fixture.h"

#include "win/title_bar.h"

using namespace kds::win;

namespace {

struct Call
{
    HWND window;
    DWORD attribute;
    BOOL value;
};
std::vector<Call> g_calls;

// Stands in for the DWM call: it records the arguments and returns S_OK without touching a window.
// A size other than sizeof(BOOL) is stored as -1, which matches neither TRUE nor FALSE, so the
// value check in the test below fails.
HRESULT WINAPI recordAttribute(HWND window, DWORD attribute, LPCVOID data, DWORD size)
{
    g_calls.push_back({window, attribute, size == sizeof(BOOL) ? *static_cast<const BOOL *>(data) : -1});
    return S_OK;
}

} // namespace

TEST(decidesFromTheValue)
{
    // Zero means dark and any other number tested means light, so 2 gives the same answer as 1. No
    // value gives no decision, which is different from false.
    CHECK_EQ(darkTitleFor(DWORD(0)), std::optional<bool>(true));
    CHECK_EQ(darkTitleFor(DWORD(1)), std::optional<bool>(false));
    CHECK_EQ(darkTitleFor(DWORD(2)), std::optional<bool>(false));
    CHECK_EQ(darkTitleFor(std::nullopt), std::optional<bool>());
}

TEST(readsAndAppliesTheRegistryValue)
{
    const SavedRegistryValue saved(personalizeKey, appsUseLightThemeValue);
    setDwmAttributeSetterForTesting(&recordAttribute);
    // No window has to exist behind this handle, since the recorder only stores it for comparison.
    const auto window = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x4242));

    const struct
    {
        const char *label;
        std::optional<DWORD> value; // none: the test removes it
        std::optional<bool> dark;
    } cases[] = {
        {"0: apps use the dark theme", DWORD(0), true},
        {"1: apps use the light theme", DWORD(1), false},
        {"missing", std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        check::row() = c.label;
        if (c.value)
            REQUIRE(saved.setDword(*c.value));
        else
            saved.remove();
        CHECK_EQ(readAppsUseLightTheme(), c.value);
        // Emptied for each case so that the counts below cover this one call to
        // applyTitleBarTheme.
        g_calls.clear();
        CHECK_EQ(applyTitleBarTheme(window), c.dark);
        // With a decision there must be exactly one call, counted before g_calls[0] is read.
        // Without one, the attribute must not be set at all.
        if (c.dark) {
            REQUIRE(g_calls.size() == 1);
            CHECK(g_calls[0].window == window);
            CHECK_EQ(g_calls[0].attribute, DWORD(20));
            CHECK_EQ(g_calls[0].value, *c.dark ? TRUE : FALSE);
        } else {
            CHECK_EQ(g_calls.size(), std::size_t(0));
        }
    }

    check::row() = "not a DWORD";
    // Text "0" would mean dark if it were parsed as a number. It has to count as no value, with no
    // attribute call.
    REQUIRE(saved.setText(L"0"));
    CHECK_EQ(readAppsUseLightTheme(), std::optional<DWORD>());
    g_calls.clear();
    CHECK_EQ(applyTitleBarTheme(window), std::optional<bool>());
    CHECK_EQ(g_calls.size(), std::size_t(0));

    setDwmAttributeSetterForTesting(nullptr);
}

CHECK_MAIN
