#include <gtest/gtest.h>
#include "framework/win32/SettingsDialog.h"

// Which command lines open the Windows settings dialog, and the owner each names: Screen Saver
// Settings' Settings button passes /c:HWND, other callers /c HWND or /c, Explorer's Configure
// nothing; everything else goes to the program's own rule.
TEST(ReadSettingsSwitch, TheDialogsCommandLinesAndTheirOwner) {
    struct Case {
        const char* arguments;
        bool dialog;
        unsigned long long owner;
    } cases[] = {
        {nullptr, true, 0},     {"", true, 0},           {" \t", true, 0},        {"/c", true, 0},
        {"/C", true, 0},        {"/c:1234", true, 1234}, {"/c 1234", true, 1234}, {"/C:65552 ", true, 65552},
        {"/c \t 77", true, 77}, {"/c:", true, 0},        {"/c:12x", true, 0},     {"/c junk", true, 0},
        {"/s", false, 0},       {"/S", false, 0},        {"/cx", false, 0},       {"/c1", false, 0},
        {"/p 123", false, 0},   {"-c", false, 0},        {"c", false, 0},         {"/s /c", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments ? c.arguments : "(none)");
        unsigned long long owner = 99;
        EXPECT_EQ(ReadSettingsSwitch(c.arguments, owner), c.dialog);
        if (c.dialog) {
            EXPECT_EQ(owner, c.owner);
        }
    }
}
