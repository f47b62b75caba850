#pragma once
#include <string>
#include <vector>
#include "tarn/Options.h"

// The bytes of a settings file with the options in shown set to their values in settings, for a
// program that saves a user's choices into the file the user may also write by hand: every line
// of a shown key gets the new value in its place (the spacing and a comment after it kept), a
// shown key the file lacks is added at its end, and every other line stays as it was, with its
// own line end (CR LF or LF) and the byte-order mark, if any. A line the reader would refuse is
// made one it takes: a shown key's is written anew, any other is turned into a comment, so that
// the file that comes out reads without a fault. An empty file (a new one) starts with the
// comment newFileComment, and the lines it gains end in newLineEnd, as do those added to a file
// without any line end yet. A result too large for the reader is written as a new file.
std::string RewriteSettings(const std::string& bytes, const std::vector<const Option*>& shown,
                            const PlatformSettings& settings, const std::string& newFileComment,
                            const std::string& newLineEnd);
