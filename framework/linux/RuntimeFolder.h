#pragma once
#include <string>

// The user's runtime folder, XDG_RUNTIME_DIR, is where the sound server listens. Some savers
// (MATE's) start their hacks without it in the environment, and the sound library then looks
// for the server in places it does not use.

// The folder XDG_RUNTIME_DIR is to name, given its value now (nullptr: unset): root/uid when the
// variable is unset or empty and that is a folder (not a link to one) that belongs to uid and is
// the user's alone (mode 0700), as the session would have set it; "" when the variable is to stay
// as it is.
std::string RuntimeFolderToSet(const char* current, const std::string& root, unsigned uid);

// Sets XDG_RUNTIME_DIR to the user's /run/user/<uid> by that rule. Before any thread starts: a
// setenv is not safe beside a getenv on another thread.
void SetRuntimeFolderWhenUnset();
