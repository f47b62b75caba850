// Hands the linked-in archive to the framework's resource table, under the
// designation the loader asks for, before the program's entry runs.
#include <cstdint>
#include "tarn/Tarn.h"

extern "C" const unsigned char kiva_archive_data[];
extern "C" const std::uint64_t kiva_archive_size;

namespace {

const bool archiveRegistered = [] {
    Tarn::AddResource("IDR_DATA", "DAT", kiva_archive_data, std::size_t(kiva_archive_size));
    return true;
}();

}  // namespace
