#pragma once
#include <cstddef>

namespace fuzz {

// Installs a log sink that drops every line: the readers log each refusal,
// and printing millions of them would slow the run to a crawl.
void SilenceLog();

// Reads every byte GL would read from pixels for a width x height image of
// the given components, rows padded to the unpack alignment in effect.
void TouchPixels(const void* pixels, long width, long height, long components);

// Every settings file the framework opens reads these bytes (until served again).
void ServeSettingsFile(const void* data, size_t size);

// Reads count bytes at data, so that ASan checks the whole span.
void TouchBytes(const void* data, size_t count);

}  // namespace fuzz
