#include "ProgramsList.h"

#include <cstddef>
#include <string>
#include <vector>

namespace ProgramsList {

// At the 32nd column and padded to the 72nd with tabs, as the settings dialog lays out an entry
// of this length, so that the list reads as one column and the dialog's next write of the file
// gives this line back unchanged.
const char* const kKivaLine = "  GL: \t\t\t\tkiva --root\t\t\t\t    \\n\\\n";

namespace {

// The same entry as the list's last line: the resource ends after it.
const char* const kKivaLastLine = "  GL: \t\t\t\tkiva --root\t\t\t\t    \\n\n";

const char* const kMadeNote =
    "# Made by kiva-add-to-xscreensaver: XScreenSaver's own list of programs, with\n"
    "# Kiva's at its end. xscreensaver-settings writes its other settings here\n"
    "# once you change one; kiva-add-to-xscreensaver --remove takes Kiva out again.\n"
    "\n";

// The file as lines, each with its '\n' (the last one may have none).
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, next - start));
        start = next;
    }
    return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line;
    return text;
}

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The line without its '\n'.
std::string Body(const std::string& line) {
    return !line.empty() && line.back() == '\n' ? line.substr(0, line.size() - 1) : line;
}

// A backslash at the line's end carries the resource on to the next line.
bool Continued(const std::string& line) {
    const std::string body = Body(line);
    return !body.empty() && body.back() == '\\';
}

std::size_t SkipBlanks(const std::string& text, std::size_t at) {
    while (at < text.size() && Blank(text[at])) ++at;
    return at;
}

// Where the value of a `programs:` line starts (after its colon), or npos for any other line.
// The app-defaults file names it "*programs", the user's file "programs".
std::size_t ProgramsValue(const std::string& line) {
    std::size_t at = SkipBlanks(line, 0);
    if (at < line.size() && line[at] == '*') ++at;
    static const std::string key = "programs";
    if (line.compare(at, key.size(), key) != 0) return std::string::npos;
    at = SkipBlanks(line, at + key.size());
    return at < line.size() && line[at] == ':' ? at + 1 : std::string::npos;
}

bool Comment(const std::string& line) {
    const std::size_t at = SkipBlanks(line, 0);
    return at < line.size() && (line[at] == '#' || line[at] == '!');
}

std::string LineFault(std::size_t index, const std::string& what) {
    return "line " + std::to_string(index + 1) + ": " + what;
}

// The `programs:` resource: its first and last line.
struct Resource {
    bool found = false;
    std::size_t first = 0, last = 0;
};

Resource FindResource(const std::vector<std::string>& lines, std::string& fault) {
    Resource resource;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::size_t last = i;
        while (last + 1 < lines.size() && Continued(lines[last])) ++last;
        if (!Comment(lines[i]) && ProgramsValue(lines[i]) != std::string::npos) {
            if (resource.found) {
                fault = LineFault(i, "a second programs: (the first is on line " + std::to_string(resource.first + 1) +
                                         "); keep one");
                return {};
            }
            resource = {true, i, last};
        }
        i = last;
    }
    return resource;
}

// One entry of the list: "[-] [visual:] ["name"] command".
struct Entry {
    bool kiva = false, disabled = false;
    std::vector<std::size_t> lines;  // the lines its characters other than blanks are on
};

// Reads the entry's text; fault names what it cannot read.
bool ReadEntry(const std::string& text, Entry& entry, std::string& fault) {
    std::size_t at = SkipBlanks(text, 0);
    if (at < text.size() && text[at] == '-') {
        entry.disabled = true;
        at = SkipBlanks(text, at + 1);
    }
    auto wordEnd = [&](std::size_t from) {
        while (from < text.size() && !Blank(text[from])) ++from;
        return from;
    };
    std::size_t end = wordEnd(at);
    if (end > at && text[end - 1] == ':' && text[at] != '"') at = SkipBlanks(text, end);  // the visual
    if (at < text.size() && text[at] == '"') {
        const std::size_t close = text.find('"', at + 1);
        if (close == std::string::npos) {
            fault = "a program's name opens a quote and never closes it";
            return false;
        }
        at = SkipBlanks(text, close + 1);
    }
    end = wordEnd(at);
    const std::string program = text.substr(at, end - at);
    const std::size_t slash = program.rfind('/');
    entry.kiva = program.substr(slash == std::string::npos ? 0 : slash + 1) == "kiva";
    return true;
}

// The resource's entries, in order, with the lines each is written on. An entry's separator
// (the two characters \n) belongs to the entry it ends.
bool ReadEntries(const std::vector<std::string>& lines, const Resource& resource, std::vector<Entry>& entries,
                 std::string& fault) {
    std::string text, current;
    std::vector<std::size_t> currentLines;
    auto finish = [&](std::size_t lineIndex) {
        Entry entry;
        entry.lines = currentLines;
        const std::string entryText = current;
        current.clear();
        currentLines.clear();
        if (SkipBlanks(entryText, 0) == entryText.size() && entry.lines.empty()) return true;
        if (!ReadEntry(entryText, entry, fault)) {
            fault = LineFault(entry.lines.empty() ? lineIndex : entry.lines.front(), fault);
            return false;
        }
        entries.push_back(entry);
        return true;
    };
    for (std::size_t i = resource.first; i <= resource.last; ++i) {
        std::string value = Body(lines[i]);
        if (i == resource.first) value = value.substr(ProgramsValue(value));
        if (Continued(lines[i])) value.pop_back();
        for (std::size_t at = 0; at < value.size(); ++at) {
            if (!Blank(value[at]) && (currentLines.empty() || currentLines.back() != i)) currentLines.push_back(i);
            if (value.compare(at, 2, "\\n") == 0) {
                if (!finish(i)) return false;
                ++at;
            } else {
                current += value[at];
            }
        }
    }
    return finish(resource.last);
}

// The line's body with a backslash at its end, so that the resource goes on after it.
std::string WithContinuation(const std::string& line) { return Body(line) + "\\\n"; }

// The system's list as the user's file holds it: "programs:" for "*programs:", every line
// carrying the resource on, ready for Kiva's line after it.
bool SystemList(const std::string& systemDefaults, std::string& list, std::string& fault) {
    const std::vector<std::string> lines = Lines(systemDefaults);
    const Resource resource = FindResource(lines, fault);
    if (!fault.empty()) return false;
    if (!resource.found) {
        fault = "it has no programs: list";
        return false;
    }
    std::vector<Entry> entries;
    if (!ReadEntries(lines, resource, entries, fault)) return false;
    const std::string& key = lines[resource.first];
    list = "programs:" + key.substr(ProgramsValue(key));
    std::size_t last = resource.last;
    // A last line that only ends the resource gives way to Kiva's, which ends it instead.
    if (last > resource.first && SkipBlanks(Body(lines[last]), 0) == Body(lines[last]).size()) --last;
    if (last == resource.first) list = WithContinuation(list);
    for (std::size_t i = resource.first + 1; i <= last; ++i) list += i == last ? WithContinuation(lines[i]) : lines[i];
    return true;
}

std::size_t Find(const std::vector<Entry>& entries, bool& anyEnabled) {
    std::size_t found = 0;
    anyEnabled = false;
    for (const Entry& entry : entries) {
        if (!entry.kiva) continue;
        ++found;
        anyEnabled = anyEnabled || !entry.disabled;
    }
    return found;
}

Edit Fault(const std::string& why, bool inSystem = false) { return {Outcome::kFault, "", why, inSystem}; }

}  // namespace

std::string MadeFile(const std::string& systemDefaults, bool withKiva, std::string& fault) {
    std::string list;
    if (!SystemList(systemDefaults, list, fault)) return "";
    return kMadeNote + list + (withKiva ? kKivaLine : "") + "\n";
}

Edit AddToNoFile(const std::string& systemDefaults) {
    std::string fault;
    std::string text = MadeFile(systemDefaults, true, fault);
    if (!fault.empty()) return Fault(fault, true);
    return {Outcome::kMade, text, ""};
}

Edit Add(const std::string& user, const std::string& systemDefaults) {
    std::vector<std::string> lines = Lines(user);
    std::string fault;
    const Resource resource = FindResource(lines, fault);
    if (!fault.empty()) return Fault(fault);
    if (!resource.found) {
        // XScreenSaver falls back on the system's list; the user's own list starts as that one.
        std::string list;
        if (!SystemList(systemDefaults, list, fault)) return Fault(fault, true);
        std::string text = user;
        if (!text.empty() && text.back() != '\n') text += '\n';
        if (!text.empty()) text += '\n';
        return {Outcome::kAddedList, text + list + kKivaLine + "\n", ""};
    }
    std::vector<Entry> entries;
    if (!ReadEntries(lines, resource, entries, fault)) return Fault(fault);
    bool enabled = false;
    if (Find(entries, enabled) > 0) return {enabled ? Outcome::kPresent : Outcome::kDisabled, user, ""};

    const std::size_t last = resource.last;
    const std::string body = Body(lines[last]);
    if (Continued(lines[last])) {
        // The file ends inside the list: Kiva's line goes at its end.
        if (lines[last].back() != '\n') lines[last] += '\n';
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(last) + 1, kKivaLine);
    } else if (last > resource.first && SkipBlanks(body, 0) == body.size()) {
        // The settings dialog's own form: a line of nothing ends the list, Kiva's goes before it.
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(last), kKivaLine);
    } else {
        // The list's last entry ends the resource: it carries it on to Kiva's, which ends it.
        // Only the backslash is new on that line, and --remove takes it away again.
        lines[last] = WithContinuation(lines[last]);
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(last) + 1, kKivaLastLine);
    }
    return {Outcome::kAdded, Joined(lines), ""};
}

Edit Remove(const std::string& user, const std::string& systemDefaults) {
    std::vector<std::string> lines = Lines(user);
    std::string fault;
    const Resource resource = FindResource(lines, fault);
    if (!fault.empty()) return Fault(fault);
    if (!resource.found) return {Outcome::kAbsent, user, ""};
    std::vector<Entry> entries;
    if (!ReadEntries(lines, resource, entries, fault)) return Fault(fault);

    // Kiva's entries go line and all: each line must hold nothing but a Kiva entry.
    std::vector<bool> gone(lines.size(), false);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].kiva) continue;
        for (std::size_t line : entries[i].lines) {
            bool shared = line == resource.first;
            for (std::size_t j = 0; j < entries.size() && !shared; ++j) {
                if (j == i || entries[j].kiva) continue;
                for (std::size_t other : entries[j].lines) shared = shared || other == line;
            }
            if (shared) return Fault(LineFault(line, "Kiva's entry shares its line with another; take it out by hand"));
            gone[line] = true;
        }
    }
    bool enabled = false;
    if (Find(entries, enabled) == 0) return {Outcome::kAbsent, user, ""};

    if (gone[resource.last] && !Continued(lines[resource.last])) {
        // The list's end went with Kiva's line: the line before it ends the list again.
        std::size_t previous = resource.last;
        while (gone[previous]) --previous;  // the first line never goes
        const bool newline = !lines[previous].empty() && lines[previous].back() == '\n';
        std::string body = Body(lines[previous]);
        if (!body.empty() && body.back() == '\\') body.pop_back();
        lines[previous] = newline ? body + '\n' : body;
    }
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!gone[i]) kept.push_back(lines[i]);
    }
    std::string text = Joined(kept);
    std::string ignored;
    if (text == MadeFile(systemDefaults, false, ignored)) return {Outcome::kRemovedFile, "", ""};
    return {Outcome::kRemoved, text, ""};
}

}  // namespace ProgramsList
