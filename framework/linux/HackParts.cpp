// A screen saver's hack: what it is made of besides the saver's window (HackWindow.cpp).
#include <unistd.h>
#include "HackMode.h"
#include "LinuxBackend.h"

namespace {

// Spreads neighbouring process ids over the whole seed (Knuth's multiplicative hash), so that a
// pid one higher a second later does not give the same seed.
constexpr unsigned kSaltMultiplier = 2654435761u;

// The saver holds the keyboard and the pointer: nothing reaches a hack's listeners.
class HackInput : public InputBase {
public:
    bool KeysReachListeners() override { return false; }
    void Reset() override { ForgetAll(); }
};

// The program's own services, but where the saver has the say.
class HackSystem : public LinuxSystem {
public:
    // A saver runs one hack per screen itself: no instance stands in another's way.
    bool ClaimInstance(const char*) override { return true; }
    bool FindTopLevelWindow(const char*) override { return false; }
    // The saver's window has the saver's cursor.
    void ShowCursor(bool) override {}
    // A saver runs one hack per screen, all started in the same second.
    unsigned RandomSeedSalt() override { return static_cast<unsigned>(getpid()) * kSaltMultiplier; }
    void ApplyDefaultSettings(PlatformSettings& settings) override { ApplyHackDefaults(TheHackMode(), settings); }
    bool ApplyCommandLineSettings(PlatformSettings& settings, std::string& fault) override {
        return ApplyHackSettings(TheHackMode(), settings, fault);
    }
    // The saver shows only that its hack ended, and starts it again at its next cycle: the
    // reason is shown in its window instead, until it ends us.
    bool HoldsFaultsOnScreen() override { return true; }

protected:
    // A hack has no window of its own to put a box on, and the saver holds the input: a box
    // would wait for a click that cannot come. The saver logs the error stream.
    bool ShowPlatformErrorBox(const char*, const char*) override { return false; }
};

}  // namespace

BackendParts HackParts() {
    // Never destroyed, as the program's own: static destruction must not reach the listeners.
    static HackInput* input = new HackInput;
    static HackSystem* system = new HackSystem;
    return {&TheHackWindow(), input, system};
}
