// `--overlay` on the commands that draw: the picture gains the performance overlay in its top-right
// corner, under the menu button at every screen shape, and nothing else in it changes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/cli.h"
#include "support/png_image.h"
#include "support/temp_dir.h"
#include "support/test_game.h"

namespace {

// Runs the command line on the shipped assets with a fresh settings store; the exit status.
int run(std::vector<std::string> args) {
    const testing_support::TempDir data;
    args.insert(args.begin(), "quillmarsh");
    args.push_back("--data-dir");
    args.push_back(data.path().string());
    std::vector<const char*> argv;
    for (const std::string& a : args) {
        argv.push_back(a.c_str());
    }
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int code =
        runCommandLine(int(argv.size()), argv.data(), testing_support::shippedAssets());
    std::fflush(stdout);
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("error"), std::string::npos) << err;
    return code;
}

struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;  // inclusive, rows from the top
    bool empty() const { return x1 < 0; }
};

}  // namespace

TEST(OverlayScreenshotTest, OnlyTheCornerUnderTheMenuButtonChangesAtEveryShape) {
    const testing_support::TempDir dir;
    struct Shape {
        int w, h;
    };
    for (Shape s : {Shape{1280, 720}, Shape{1024, 768}, Shape{720, 1280}, Shape{1680, 720}}) {
        const std::string size = std::to_string(s.w) + "x" + std::to_string(s.h);
        SCOPED_TRACE(size);
        const auto plain = dir.path() / ("plain" + size + ".png");
        const auto shown = dir.path() / ("overlay" + size + ".png");
        ASSERT_EQ(run({"screenshot", "1", "--size", size, "--out", plain.string()}), 0);
        ASSERT_EQ(run({"screenshot", "1", "--size", size, "--overlay", "--out", shown.string()}),
                  0);
        const testing_support::PngImage a(plain), b(shown);
        ASSERT_TRUE(a.ok() && b.ok());
        Box box;
        long darker = 0, changed = 0;
        for (int y = 0; y < s.h; ++y) {
            for (int x = 0; x < s.w; ++x) {
                const testing_support::Rgb pa = a.pixel(x, y), pb = b.pixel(x, y);
                if (pa == pb) {
                    continue;
                }
                ++changed;
                darker += (pb.r + pb.g + pb.b < pa.r + pa.g + pa.b) ? 1 : 0;
                box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x),
                       std::max(box.y1, y)};
            }
        }
        ASSERT_FALSE(box.empty());
        // The controls' camera keeps 12.8 units across and 7.2 high at least; the menu button
        // spans 0.15 to 1.25 units in from the top-right corner.
        const double unit = std::min(s.w / 12.8, s.h / 7.2);
        EXPECT_LE(box.x1, s.w - 0.15 * unit + 1);
        EXPECT_GE(box.y0, 1.25 * unit);
        EXPECT_GT(box.x0, s.w / 2);
        EXPECT_LT(box.y1, s.h / 2);
        // A panel, not a few stray pixels: most of its box changed, mostly darker.
        const long area = long(box.x1 - box.x0 + 1) * (box.y1 - box.y0 + 1);
        EXPECT_GT(changed, area * 9 / 10);
        EXPECT_GT(darker, changed * 3 / 4);
        std::printf("%s: overlay %dx%d at (%d, %d)\n", size.c_str(), box.x1 - box.x0 + 1,
                    box.y1 - box.y0 + 1, box.x0, box.y0);
    }
}

TEST(OverlayScreenshotTest, PlayScreenshotShowsItToo) {
    const testing_support::TempDir dir;
    const auto plain = dir.path() / "plain.png", shown = dir.path() / "overlay.png";
    // One second of a run without a bridge: not completed (1), the last frame written all the same.
    ASSERT_EQ(run({"play", "1", "--seconds", "1", "--screenshot", plain.string()}), 1);
    ASSERT_EQ(run({"play", "1", "--seconds", "1", "--screenshot", shown.string(), "--overlay"}), 1);
    const testing_support::PngImage a(plain), b(shown);
    ASSERT_TRUE(a.ok() && b.ok());
    long inCorner = 0, elsewhere = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ++(x > a.width() / 2 && y < a.height() / 2 ? inCorner : elsewhere);
            }
        }
    }
    EXPECT_GT(inCorner, 10000);
    EXPECT_EQ(elsewhere, 0);
}
