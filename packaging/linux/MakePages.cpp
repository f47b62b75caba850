// Writes the pages that name the options, from the option table the program reads them with:
//
//   kiva_pages xml kiva.xml.in kiva.xml   XScreenSaver's settings page
//   kiva_pages man kiva.6.in kiva.6       the man page's switches and settings keys
//
// Each template's marker lines (kXmlMarker; kManSwitches, kManKeys) are replaced by the options.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include "tarn/Options.h"

namespace {

// The markers are comments in their own formats, XML and roff, so an unfilled template still reads
// as a valid page.
const char* const kXmlMarker = "<!-- the options, from the table -->";
const char* const kManSwitches = ".\\\" the switches, from the table";
const char* const kManKeys = ".\\\" the settings keys, from the table";

// The page starts the program as a hack, so it shows a hack's defaults.
std::string XmlOptions() {
    std::ostringstream out;
    // Boxes are gathered apart while sliders go straight to out, so that they end up in one hgroup
    // after the sliders, whatever the table's order.
    std::string boxes;
    for (const Option& option : Options()) {
        if (option.pageLabel == nullptr) continue;
        const int byDefault = HackDefault(option);
        if (option.type == OptionType::kNumber && option.inverse.name) {
            // Laid out as XScreenSaver's GL hacks lay out their frame rate.
            const InverseSwitch& inverse = option.inverse;
            // The slider holds the inverse switch's number, so its default is scale / byDefault
            // rounded to the nearest: with a scale of 1000 and a default of 60, (1000 + 30) / 60
            // gives 17. byDefault must not be 0 here. The invert conversion turns the slider
            // round, so its low-label end stands for the largest number.
            out << "  <number id=\"" << option.key << "\" type=\"slider\" arg=\"--" << inverse.name << " %\"\n"
                << "          _label=\"" << option.pageLabel << "\" _low-label=\"" << option.lowLabel
                << "\" _high-label=\"" << option.highLabel << "\"\n"
                << "          low=\"0\" high=\"" << inverse.pageHigh << "\" default=\""
                << (inverse.scale + byDefault / 2) / byDefault << "\"\n"
                << "          convert=\"invert\"/>\n\n";
        } else if (option.type == OptionType::kNumber) {
            out << "  <number id=\"" << option.key << "\" type=\"slider\" arg=\"--" << option.switchName << " %\"\n"
                << "          _label=\"" << option.pageLabel << "\" _low-label=\"" << option.lowLabel
                << "\" _high-label=\"" << option.highLabel << "\"\n"
                << "          low=\"" << option.low << "\" high=\"" << option.high << "\" default=\"" << byDefault
                << "\"/>\n\n";
        } else {
            // A box gives its switch only when it differs from the default.
            const std::string name = option.switchName;
            // On by default gives arg-unset with the --no- form, off by default gives arg-set with
            // the plain one. An option that gets here needs a switchName, since a std::string
            // cannot be made from null.
            boxes += "   <boolean id=\"" + std::string(option.key) + "\" _label=\"" + option.pageLabel + "\" " +
                     (byDefault ? "arg-unset=\"--no-" + name : "arg-set=\"--" + name) + "\"/>\n";
        }
    }
    if (!boxes.empty()) out << "  <hgroup>\n" << boxes << "  </hgroup>\n";
    return out.str();
}

// Text as roff shows it: a minus, not a hyphen, for every dash.
std::string Roff(const std::string& text) {
    std::string shown;
    for (char c : text) {
        // A text of --no-x comes out as \-\-no\-x. Only plain text may pass through: roff codes
        // such as \fI are added outside, or their backslashes would be doubled.
        if (c == '-' || c == '\\') shown += '\\';
        shown += c;
    }
    return shown;
}

std::string Sentence(const char* help) {
    std::string text = help;
    if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

// Names the option's own default, where the XML page shows HackDefault's.
std::string Values(const Option& option) {
    return ExpectedValue(option) + ", default " + ValueText(option, option.byDefault);
}

std::string ManSwitches() {
    std::ostringstream out;
    for (const Option& option : Options()) {
        if (option.switchName == nullptr) continue;
        const std::string name = Roff(std::string("--") + option.switchName);
        const std::string no = Roff(std::string("--no-") + option.switchName);
        out << ".TP\n";
        if (option.type == OptionType::kYesNo) {
            out << ".BR " << name << " \", \" " << no << "\n";
        } else if (option.noIsLowest) {
            out << ".BR " << name << " \" \\fIn\\fP, \" " << no << "\n";
        } else {
            out << ".BI " << name << " \" n\"\n";
        }
        // The line is left open after the bracket: the colon, semicolon or full stop written next
        // has to join it, so that .BR sets both in roman.
        out << Roff(Sentence(option.help)) << " (the key\n.BR " << Roff(option.key) << " )";
        if (option.type == OptionType::kYesNo) {
            out << ":\n" << no << " sets it to no.\n";
        } else if (option.noIsLowest) {
            out << ";\n" << no << " sets it to " << option.low << ".\n";
        } else {
            out << ".\n";
        }
        if (option.inverse.name) {
            // The inverse switch gets an entry of its own. Its scale is the one behind the slider
            // in XmlOptions: with a scale of 1000, an n of 17 gives 1000 / 17, about 59.
            const InverseSwitch& inverse = option.inverse;
            out << ".TP\n.BI " << Roff(std::string("--") + inverse.name) << " \" n\"\n"
                << "\\fIn\\fP: " << Roff(inverse.kind) << ", as XScreenSaver's GL hacks take it:\n"
                << Roff(option.key) << " becomes " << inverse.scale << " / \\fIn\\fP (rounded, within " << option.low
                << " to " << option.high << "),\nand 0 sets it to " << option.high << ", no limit but vsync's.\n";
        }
    }
    return out.str();
}

std::string ManKeys() {
    std::ostringstream out;
    // Unlike ManSwitches, this leaves no option out: one without a switch still has a key.
    for (const Option& option : Options()) {
        out << ".TP\n.B " << Roff(option.key) << "\n"
            << Roff(Sentence(option.help)) << ": " << Roff(Values(option)) << ".\n";
        const std::string rule = HackRuleText(option);
        if (!rule.empty()) out << Roff(Sentence(rule.c_str())) << ".\n";
    }
    return out.str();
}

bool Fill(const std::string& from, const std::string& to, bool xml) {
    std::ifstream in(from);
    if (!in) {
        std::cerr << from << ": cannot be read\n";
        return false;
    }
    std::ostringstream out;
    std::string line;
    int markers = 0;
    while (std::getline(in, line)) {
        // The XML marker may stand anywhere in its line, and the whole line is replaced. A man
        // marker must be the entire line, so even a trailing space leaves it unmatched.
        if (xml && line.find(kXmlMarker) != std::string::npos) {
            out << XmlOptions();
            ++markers;
        } else if (!xml && line == kManSwitches) {
            out << ManSwitches();
            ++markers;
        } else if (!xml && line == kManKeys) {
            out << ManKeys();
            ++markers;
        } else {
            out << line << '\n';
        }
    }
    // Checked before the output is opened, so a template with a wrong count leaves an earlier
    // output as it was.
    if (markers != (xml ? 1 : 2)) {
        std::cerr << from << ": " << markers << " of the options' marker lines found\n";
        return false;
    }
    std::ofstream file(to, std::ios::binary);
    file << out.str();
    // flush pushes the buffered text out, so that a full disk, like a failed open, shows in the
    // stream's state and through it in the exit status.
    return static_cast<bool>(file.flush());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || (std::string(argv[1]) != "xml" && std::string(argv[1]) != "man")) {
        std::cerr << "usage: kiva_pages xml|man TEMPLATE OUTPUT\n";
        return 2;
    }
    return Fill(argv[2], argv[3], std::string(argv[1]) == "xml") ? 0 : 1;
}
