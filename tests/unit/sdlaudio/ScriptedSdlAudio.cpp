/*
 * Plays SDL's audio device in memory: the SDL functions at the end forward to one shared object,
 * which records what the device code asks for. The test drives the other side, pulling blocks,
 * taking the output away and holding opens and closes at their gates. One mutex guards the
 * recorded state, and it is let go before a gate wait, the audio callback or a watch, since these
 * can block or call back in. The object outlives a test, so Reset comes before each use.
 */
#include "ScriptedSdlAudio.h"
#include <cstring>

ScriptedSdlAudio& ScriptedSdlAudio::Get() {
    static ScriptedSdlAudio* audio = new ScriptedSdlAudio;  // outlives any late worker
    return *audio;
}

void ScriptedSdlAudio::Reset() {
    openGate.Open();
    closeGate.Open();
    std::lock_guard<std::mutex> guard(lock);
    // nextId is not set back, so a late close with an id from before the reset cannot match a
    // device opened after it.
    openId = 0;
    opens = failedOpens = unpaused = 0;
    outputGone = false;
    watches.clear();
    callback = nullptr;
    userdata = nullptr;
    closesBegun = closesFinished = closing = 0;
    audioInits = 0;
    faults.clear();
}

// Runs the device's callback on the calling thread and returns when it does. Without an open
// device, with a close begun or with the output gone, nothing is called.
void ScriptedSdlAudio::Pull(int bytes) {
    SDL_AudioCallback fill;
    void* data;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (openId == 0 || closing > 0 || outputGone) return;
        fill = callback;
        data = userdata;
    }
    std::vector<Uint8> stream(static_cast<size_t>(bytes));
    fill(data, stream.data(), bytes);
}

// The count runs from the last Reset, so a close that began before this call satisfies it too.
void ScriptedSdlAudio::AwaitClosesBegun(int count) {
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [&] { return closesBegun >= count; });
}

int ScriptedSdlAudio::ClosesFinished() {
    std::lock_guard<std::mutex> guard(lock);
    return closesFinished;
}

int ScriptedSdlAudio::AudioInits() {
    std::lock_guard<std::mutex> guard(lock);
    return audioInits;
}

std::vector<std::string> ScriptedSdlAudio::Faults() {
    std::lock_guard<std::mutex> guard(lock);
    return faults;
}

// The caller holds the lock; taking it again here would deadlock.
void ScriptedSdlAudio::Fault(const std::string& what) { faults.push_back(what); }

void ScriptedSdlAudio::RemoveOutput() {
    SDL_AudioDeviceID id;
    {
        std::lock_guard<std::mutex> guard(lock);
        // Set before the report, so a reopen tried from a watch already fails. openId stays, as
        // the device still has to be closed.
        outputGone = true;
        id = openId;
    }
    Report(SDL_AUDIODEVICEREMOVED, id);
}

void ScriptedSdlAudio::ReturnOutput() {
    {
        std::lock_guard<std::mutex> guard(lock);
        outputGone = false;
    }
    Report(SDL_AUDIODEVICEADDED, 0);
}

void ScriptedSdlAudio::ReturnOutputUnreported() {
    std::lock_guard<std::mutex> guard(lock);
    outputGone = false;
}

int ScriptedSdlAudio::FailedOpens() {
    std::lock_guard<std::mutex> guard(lock);
    return failedOpens;
}

// As SDL does: the watches are called on the thread that noted the change.
void ScriptedSdlAudio::Report(Uint32 type, SDL_AudioDeviceID which) {
    // A copy, so a watch can add or remove watches while the loop runs.
    std::vector<std::pair<SDL_EventFilter, void*>> called;
    {
        std::lock_guard<std::mutex> guard(lock);
        called = watches;
    }
    SDL_Event event{};
    event.adevice.type = type;
    event.adevice.which = which;
    for (auto& watch : called) watch.first(watch.second, &event);
}

void ScriptedSdlAudio::AwaitOpens(int count) {
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [&] { return opens >= count; });
}

bool ScriptedSdlAudio::DeviceOpen() {
    std::lock_guard<std::mutex> guard(lock);
    return openId != 0;
}

int ScriptedSdlAudio::Unpaused() {
    std::lock_guard<std::mutex> guard(lock);
    return unpaused;
}

void ScriptedSdlAudio::Pause(SDL_AudioDeviceID id, int pause) {
    std::lock_guard<std::mutex> guard(lock);
    // The call is counted below even when the id is wrong.
    if (id != openId) Fault("a device played that is not open");
    if (pause == 0) ++unpaused;
}

void ScriptedSdlAudio::AddWatch(SDL_EventFilter filter, void* data) {
    std::lock_guard<std::mutex> guard(lock);
    watches.emplace_back(filter, data);
}

void ScriptedSdlAudio::DelWatch(SDL_EventFilter filter, void* data) {
    std::lock_guard<std::mutex> guard(lock);
    for (auto at = watches.begin(); at != watches.end(); ++at) {
        if (at->first == filter && at->second == data) {
            watches.erase(at);
            return;
        }
    }
}

SDL_AudioDeviceID ScriptedSdlAudio::Open(const SDL_AudioSpec* desired, SDL_AudioSpec* obtained) {
    // Waited for without the lock: the output can go or return meanwhile, and the check below sees
    // the latest state.
    openGate.Wait();
    std::lock_guard<std::mutex> guard(lock);
    if (outputGone) {
        ++failedOpens;
        return 0;
    }
    if (openId != 0) Fault("a second device opened");
    ++opens;
    // A waiter needs the lock, held here until openId is set, so AwaitOpens returns with the new
    // device in place.
    changed.notify_all();
    *obtained = *desired;
    obtained->silence = 128;
    callback = desired->callback;
    userdata = desired->userdata;
    openId = nextId++;
    return openId;
}

void ScriptedSdlAudio::CloseDevice(SDL_AudioDeviceID id) {
    {
        std::lock_guard<std::mutex> guard(lock);
        // SDL joins its audio thread here: a second close of the same device at the same time
        // waits on a thread the first one is joining.
        if (closing > 0) Fault("device closed while its close is in flight");
        if (id != openId) Fault("a device closed that is not open");
        ++closing;
        ++closesBegun;
        changed.notify_all();
    }
    // While held here a first close shows closesBegun 1, closesFinished 0 and openId still set, so
    // DeviceOpen stays true though Pull does nothing.
    closeGate.Wait();
    std::lock_guard<std::mutex> guard(lock);
    --closing;
    ++closesFinished;
    if (id == openId) openId = 0;
    changed.notify_all();
}

void ScriptedSdlAudio::InitAudio() {
    std::lock_guard<std::mutex> guard(lock);
    ++audioInits;
}

void ScriptedSdlAudio::QuitAudio(const char* how) {
    std::lock_guard<std::mutex> guard(lock);
    // Tearing down SDL audio closes every device it still has, joining their threads.
    if (closing > 0) Fault(std::string(how) + " while a device close is in flight");
    // SDL_Quit drops all inits at once, 2 to 0, while the subsystem call takes back one, 2 to 1,
    // and stops at 0.
    if (std::strcmp(how, "SDL_Quit") == 0) audioInits = 0;
    else if (audioInits > 0) --audioInits;
}

// In place of SDL's own: the executable's definitions win over the library's.
extern "C" {

int SDL_InitSubSystem(Uint32 flags) {
    if (flags & SDL_INIT_AUDIO) ScriptedSdlAudio::Get().InitAudio();
    return 0;
}

void SDL_QuitSubSystem(Uint32 flags) {
    if (flags & SDL_INIT_AUDIO) ScriptedSdlAudio::Get().QuitAudio("SDL_QuitSubSystem(SDL_INIT_AUDIO)");
}

void SDL_Quit(void) { ScriptedSdlAudio::Get().QuitAudio("SDL_Quit"); }

SDL_AudioDeviceID SDL_OpenAudioDevice(const char*, int, const SDL_AudioSpec* desired, SDL_AudioSpec* obtained, int) {
    return ScriptedSdlAudio::Get().Open(desired, obtained);
}

void SDL_PauseAudioDevice(SDL_AudioDeviceID id, int pause) { ScriptedSdlAudio::Get().Pause(id, pause); }

void SDL_AddEventWatch(SDL_EventFilter filter, void* userdata) { ScriptedSdlAudio::Get().AddWatch(filter, userdata); }

void SDL_DelEventWatch(SDL_EventFilter filter, void* userdata) { ScriptedSdlAudio::Get().DelWatch(filter, userdata); }

void SDL_CloseAudioDevice(SDL_AudioDeviceID id) { ScriptedSdlAudio::Get().CloseDevice(id); }

}  // extern "C"
