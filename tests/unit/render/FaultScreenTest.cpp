#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "render/BitmapText.h"
#include "render/FaultScreen.h"

namespace {

using Rows = std::vector<std::string>;

TEST(FaultScreen, TextIsWrappedAtBlanksAndAfterAPathsSlashesElseCut) {
    const struct {
        const char* text;
        size_t columns;
        Rows rows;
    } cases[] = {
        {"a setting is wrong", 10, {"a setting", "is wrong"}},
        {"a setting is wrong", 9, {"a setting", "is wrong"}},  // the blank after a full row
        {"fits", 4, {"fits"}},
        {"", 10, {""}},
        {"/tmp/kiva/config/platform.cfg", 12, {"/tmp/kiva/", "config/", "platform.cfg"}},
        {"file: /home/ada/platform.cfg", 14, {"file: /home/", "ada/", "platform.cfg"}},
        {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"x", 0, {"x"}},
    };
    for (const auto& c : cases) EXPECT_EQ(WrapText(c.text, c.columns), c.rows) << c.text << " in " << c.columns;
}

// A row never runs past the window's margin, and every line's words are kept in order.
TEST(FaultScreen, TheLayoutFitsTheWindowAtTheLargestScaleThatReadsWell) {
    const Rows lines = {"Kiva cannot start: a setting is wrong.", "",
                        "/home/ada/.config/kiva/platform.cfg:2: bad value 'loud' for volume (expected a whole "
                        "number of per cent from 0 to 100)"};
    const struct {
        int width, height;
        int pixel;
    } cases[] = {
        {1920, 1080, 4},                 // 77 columns
        {1280, 720, 4},                  // 50 columns
        {640, 480, 2},                   // 4 and 3 would leave 24 and 32 columns
        {320, 240, 1},   {160, 100, 1},  // the smallest scale, however little fits
        {1280, 150, 2},                  // wide but low: the rows must fit the height
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const FaultLayout layout = LayOutFault(lines, c.width, c.height);
        EXPECT_EQ(layout.pixel, c.pixel);
        std::string joined;
        for (const std::string& row : layout.rows) {
            EXPECT_LE(2 * kFaultMargin * layout.pixel + static_cast<int>(row.size()) * kGlyphAdvance * layout.pixel,
                      c.width)
                << row;
            for (char ch : row)
                if (ch != ' ') joined += ch;
        }
        // The blanks the rows were broken at are dropped.
        EXPECT_NE(joined.find("badvalue'loud'forvolume(expectedawholenumberofpercentfrom0to100)"), std::string::npos)
            << joined;
        if (c.pixel > 1) {
            EXPECT_LE(static_cast<int>(layout.rows.size()) * kFaultRowPitch * layout.pixel, c.height);
        }
    }
}

}  // namespace
