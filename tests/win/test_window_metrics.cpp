// DPI scaling of the window's placement and the minimum tracking size.
#include "check.h"

#include "win/window_metrics.h"

using namespace kds::win;

// Each expected number is the 96 DPI placement times dpi / 96 with the fraction dropped: at 120
// DPI, 10 becomes 12.5 and then 12, while 1280 becomes 1600.
TEST(scalesThePlacementForTheMonitorsDpi)
{
    const struct
    {
        unsigned dpi;
        Placement placement;
    } cases[] = {
        {96, {10, 10, 1280, 720}},
        {120, {12, 12, 1600, 900}},
        {144, {15, 15, 1920, 1080}},
        {192, {20, 20, 2560, 1440}},
        // 100 / 96 truncates: 10.41, 1333.3, 750
        {100, {10, 10, 1333, 750}},
        // 168 / 96 = 1.75: 17.5 truncates to 17
        {168, {17, 17, 2240, 1260}},
    };
    for (const auto &c : cases) {
        check::row() = "dpi " + std::to_string(c.dpi);
        const Placement got = scalePlacement(hostWindowPlacement, c.dpi);
        CHECK_EQ(got.x, c.placement.x);
        CHECK_EQ(got.y, c.placement.y);
        CHECK_EQ(got.width, c.placement.width);
        CHECK_EQ(got.height, c.placement.height);
    }
}

// The minimum client size is scaled first and the frame, already in pixels, is added unscaled: at
// 144 DPI, 480 * 1.5 + 22 = 742 and 600 * 1.5 + 53 = 953. For 481 the scaled 721.5 drops to 721,
// so the track width is 722.
TEST(minimumTrackSizeAddsTheFrame)
{
    const struct
    {
        const char *label;
        PixelSize minimum;
        unsigned dpi;
        PixelSize frame;
        // Empty when either minimum dimension is zero: one dimension alone sets no limit.
        std::optional<PixelSize> track;
    } cases[] = {
        {"96 dpi", hostMinimumClient, 96, {16, 39}, PixelSize{496, 639}},
        {"144 dpi", hostMinimumClient, 144, {22, 53}, PixelSize{742, 953}},
        {"192 dpi", hostMinimumClient, 192, {30, 70}, PixelSize{990, 1270}},
        {"truncated before the frame is added", {481, 601}, 144, {1, 1}, PixelSize{722, 902}},
        {"no frame", hostMinimumClient, 96, {0, 0}, PixelSize{480, 600}},
        {"no minimum width", {0, 600}, 96, {16, 39}, std::nullopt},
        {"no minimum height", {480, 0}, 96, {16, 39}, std::nullopt},
    };
    for (const auto &c : cases) {
        check::row() = c.label;
        const auto got = minimumTrackSize(c.minimum, c.dpi, c.frame);
        // Compares presence first, so a result missing on one side is reported here and the sizes
        // are read only when both exist.
        CHECK_EQ(got.has_value(), c.track.has_value());
        if (got && c.track) {
            CHECK_EQ(got->width, c.track->width);
            CHECK_EQ(got->height, c.track->height);
        }
    }
}

CHECK_MAIN
