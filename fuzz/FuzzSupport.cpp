#include "FuzzSupport.h"
#include "tarn/Debugger.h"
#include "tarn/Tarn.h"

namespace {

// Where the touched bytes go, so that the reads are not optimised away.
volatile unsigned char touchSink;

class SilentDebugger : public Debugger {
public:
    void Print(const char*, ...) override {}
    void PrintError(const char*, ...) override {}
};

}  // namespace

namespace fuzz {

void SilenceLog() { Tarn::SetDebugger(new SilentDebugger); }

void TouchBytes(const void* data, size_t count) {
    const volatile unsigned char* bytes = static_cast<const volatile unsigned char*>(data);
    unsigned char sum = 0;
    for (size_t i = 0; i < count; ++i) sum = static_cast<unsigned char>(sum + bytes[i]);
    touchSink = sum;
}

}  // namespace fuzz
