// XScreenSaver's list of programs (the `programs:` resource of ~/.xscreensaver and of its
// app-defaults file), edited the way kiva-add-to-xscreensaver does it: Kiva's one line added
// or taken out, and every other byte of the file left as it was. Standard library only.
#pragma once

#include <string>

namespace ProgramsList {

// Kiva's entry as xscreensaver-settings writes one: a GL hack, its command padded with tabs
// to the list's column of line ends, then the entry's end and the resource's continuation.
extern const char* const kKivaLine;

enum class Outcome {
    kMade,         // no user's file: one made of the system's list and Kiva's line
    kAddedList,    // a user's file without programs: the system's list and Kiva's line added
    kAdded,        // Kiva's line added to the user's list
    kPresent,      // Kiva already in the list; nothing changed
    kDisabled,     // Kiva already in the list, turned off with a leading -; nothing changed
    kRemoved,      // Kiva's line taken out
    kRemovedFile,  // Kiva's line taken out of a file this command made, left as it made it: the file goes
    kAbsent,       // Kiva is not in the list (or there is no list); nothing changed
    kFault,        // the text cannot be edited: fault says why
};

struct Edit {
    Outcome outcome = Outcome::kFault;
    std::string text;       // the file's new bytes (for kMade, kAddedList, kAdded, kRemoved)
    std::string fault;      // for kFault: what is wrong, naming the line ("line 12: ...")
    bool inSystem = false;  // for kFault: the fault is the system's text's, not the user's
};

// The file made for a user who has none: a note of what made it and the `programs:` resource,
// the system's list (from the app-defaults text) with Kiva's line at its end when withKiva.
// fault is set (and the result empty) when the system's text holds no list it can read.
std::string MadeFile(const std::string& systemDefaults, bool withKiva, std::string& fault);

// Kiva's line added at the end of the user's list (or, with no list, the system's list with
// it at the end of the file). systemDefaults is read only when the user's file holds no list.
Edit Add(const std::string& user, const std::string& systemDefaults);

// A user who has no ~/.xscreensaver yet.
Edit AddToNoFile(const std::string& systemDefaults);

// Every Kiva entry taken out of the user's list, each with its line; a file that is then
// what MadeFile(systemDefaults, false) gives is kRemovedFile.
Edit Remove(const std::string& user, const std::string& systemDefaults);

}  // namespace ProgramsList
