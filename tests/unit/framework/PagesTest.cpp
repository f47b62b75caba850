// XScreenSaver's page and the man page, as the build wrote them, against the option table the
// program reads its switches with.
#include <gtest/gtest.h>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include "tarn/Options.h"

namespace {

// A file that cannot be opened gives an empty text, which both tests assert against before they
// search it.
std::string Read(const char* path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Every <name .../> element of the page, as its attributes.
std::vector<std::map<std::string, std::string>> Elements(const std::string& page, const std::string& name) {
    std::vector<std::map<std::string, std::string>> found;
    // Finds self-closing elements only, and the whitespace after the name keeps number from
    // matching a longer tag. Attribute values must be in double quotes, and an element with a '>'
    // inside a value is not read whole.
    const std::regex element("<" + name + "\\s([^>]*)/>"), attribute("([-_a-z]+)=\"([^\"]*)\"");
    for (std::sregex_iterator e(page.begin(), page.end(), element), end; e != end; ++e) {
        std::map<std::string, std::string> attributes;
        // The inner iterators point into this string, so it must be a named copy that outlives
        // their loop.
        const std::string body = (*e)[1];
        for (std::sregex_iterator a(body.begin(), body.end(), attribute); a != end; ++a) attributes[(*a)[1]] = (*a)[2];
        found.push_back(attributes);
    }
    return found;
}

// What the program makes of a switch and its value: "key=value", or the fault.
std::string Take(std::vector<std::string> words) {
    std::vector<const char*> argv = {"kiva"};
    for (const std::string& word : words) argv.push_back(word.c_str());
    std::vector<OptionSetting> settings;
    std::string fault;
    int index = 1;
    if (!ReadOptionSwitch(static_cast<int>(argv.size()), argv.data(), index, settings, fault)) return "not taken";
    if (!fault.empty()) return fault;
    // The reader leaves index on the last word it used: 1 for a lone switch, 2 for a switch with
    // its value. Words left over, or a number of settings other than one, count as taken in part.
    if (index != static_cast<int>(argv.size()) - 1 || settings.size() != 1) return "taken in part";
    return std::string(settings[0].option->key) + "=" + std::to_string(settings[0].value);
}

}  // namespace

TEST(Pages, EverySwitchOnTheSaversPageIsTheProgramsWithTheTablesRangeAndDefault) {
    const std::string page = Read(KIVA_PAGE);
    ASSERT_FALSE(page.empty()) << KIVA_PAGE;
    std::set<std::string> onPage;
    const auto sliders = Elements(page, "number");
    for (const auto& slider : sliders) {
        SCOPED_TRACE(slider.at("id"));
        const std::string arg = slider.at("arg");
        ASSERT_EQ(arg.substr(arg.size() - 2), " %");
        const std::string name = arg.substr(0, arg.size() - 2);
        const Option* option = FindOption(slider.at("id"));
        ASSERT_NE(option, nullptr);
        onPage.insert(option->key);
        EXPECT_EQ(slider.at("type"), "slider");
        const int low = std::stoi(slider.at("low")), high = std::stoi(slider.at("high"));
        const std::string key = std::string(option->key) + "=";
        if (slider.count("convert")) continue;  // the frame rate's, below
        for (int value : {low, std::stoi(slider.at("default")), high})
            EXPECT_EQ(Take({name, std::to_string(value)}), key + std::to_string(value));
        for (int value : {low - 1, high + 1})
            EXPECT_NE(Take({name, std::to_string(value)}).find("bad value"), std::string::npos);
        EXPECT_EQ(std::stoi(slider.at("default")), option->byDefault);
    }

    // The frame rate, first, as XScreenSaver's GL hacks lay it out: microseconds between frames
    // on a slider that runs the other way, from 10 frames a second to no limit but vsync's.
    ASSERT_FALSE(sliders.empty());
    const auto& frameRate = sliders.front();
    EXPECT_EQ(frameRate, (std::map<std::string, std::string>{{"id", "max_fps"},
                                                             {"type", "slider"},
                                                             {"arg", "--delay %"},
                                                             {"_label", "Frame rate"},
                                                             {"_low-label", "Low"},
                                                             {"_high-label", "High"},
                                                             {"low", "0"},
                                                             {"high", "100000"},
                                                             {"default", "16667"},
                                                             {"convert", "invert"}}));
    const struct {
        std::vector<std::string> words;
        const char* taken;
    } frameRates[] = {
        {{"--delay", frameRate.at("low")}, "max_fps=1000"},
        {{"--delay", frameRate.at("default")}, "max_fps=60"},  // the table's default
        {{"--delay", frameRate.at("high")}, "max_fps=10"},
        {{"--delay", "33333"}, "max_fps=30"},
        {{"-delay", "-1"},
         "bad value '-1' for -delay (expected a whole number of microseconds between frames from 0 "
         "to 1000000)"},
        // The same option by its own switch, over its whole range.
        {{"--max-fps", "1"}, "max_fps=1"},
        {{"--max-fps", "60"}, "max_fps=60"},
        {{"--max-fps=1000"}, "max_fps=1000"},
        {{"--max-fps", "0"},
         "bad value '0' for --max-fps (expected a whole number of frames per second from 1 to 1000)"},
        {{"-max-fps", "1001"},
         "bad value '1001' for -max-fps (expected a whole number of frames per second from 1 to 1000)"},
    };
    for (const auto& c : frameRates) EXPECT_EQ(Take(c.words), c.taken) << c.words[0] << " " << c.words.back();
    EXPECT_EQ(FindOption("max_fps")->byDefault, 60);
    for (const auto& box : Elements(page, "boolean")) {
        SCOPED_TRACE(box.at("id"));
        const Option* option = FindOption(box.at("id"));
        ASSERT_NE(option, nullptr);
        onPage.insert(option->key);
        // A box gives its switch only where it differs from the default.
        EXPECT_EQ(box.count("arg-set") + box.count("arg-unset"), 1u);
        if (box.count("arg-set")) {
            EXPECT_EQ(Take({box.at("arg-set")}), std::string(option->key) + "=1");
        } else {
            EXPECT_EQ(Take({box.at("arg-unset")}), std::string(option->key) + "=0");
        }
        // The page starts a hack, so its boxes start at a hack's defaults.
        EXPECT_EQ(HackDefault(*option), box.count("arg-unset") ? 1 : 0);
    }
    std::set<std::string> switches;
    for (const Option& option : Options())
        if (option.switchName) switches.insert(option.key);
    EXPECT_EQ(onPage, switches);
    EXPECT_NE(page.find("<boolean id=\"show_fps\" _label=\"Show frame rate\" arg-set=\"--fps\"/>"), std::string::npos);
    // A hack is silent unless the box is ticked.
    EXPECT_NE(page.find("<boolean id=\"sound\" _label=\"Sound\" arg-set=\"--sound\"/>"), std::string::npos);
    EXPECT_NE(page.find("<command arg=\"--root\"/>"), std::string::npos);
    // The dialog heads the page with the year the description's last line names.
    EXPECT_NE(page.find("; 2026.\n  </_description>"), std::string::npos);
}

TEST(Pages, TheManPageNamesEverySwitchAndKey) {
    const std::string man = Read(KIVA_MAN_PAGE);
    ASSERT_FALSE(man.empty()) << KIVA_MAN_PAGE;
    auto roff = [](std::string text) {
        for (size_t at = 0; (at = text.find('-', at)) != std::string::npos; at += 2) text.insert(at, "\\");
        return text;
    };
    for (const Option& option : Options()) {
        SCOPED_TRACE(option.key);
        EXPECT_NE(man.find(".TP\n.B " + roff(option.key) + "\n"), std::string::npos);
        EXPECT_NE(man.find(roff(ExpectedValue(option) + ", default " + ValueText(option, option.byDefault))),
                  std::string::npos);
        // What a saver's hack does otherwise, after the default (its first letter a capital).
        const std::string rule = HackRuleText(option);
        if (!rule.empty()) {
            EXPECT_NE(man.find(roff(rule.substr(1)) + ".\n"), std::string::npos) << rule;
        }
        if (option.inverse.name) {
            EXPECT_NE(man.find(".TP\n.BI " + roff(std::string("--") + option.inverse.name) + " "), std::string::npos);
        }
        if (option.switchName == nullptr) continue;
        EXPECT_NE(
            man.find(".TP\n.B" + std::string(option.type == OptionType::kNumber && !option.noIsLowest ? "I " : "R ") +
                     roff(std::string("--") + option.switchName) + " "),
            std::string::npos);
    }
    EXPECT_NE(man.find("sound\nThe launches and bursts are heard: yes or no, default yes.\nWith " + roff("--root") +
                       ": default no; with " + roff("--window-id") + " (the preview): always no.\n"),
              std::string::npos);
    EXPECT_EQ(man.find("from the table"), std::string::npos);
}
