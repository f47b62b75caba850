#pragma once
#include <SDL.h>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>
#include "ThreadGates.h"

// This program's SDL audio calls land here, not in SDL: the test plays SDL's
// audio thread itself (Pull), decides how long a device takes to open and to
// close, and takes the output away and brings it back as a sound server does.
// It notes every teardown that SDL would block or crash on.
class ScriptedSdlAudio {
public:
    static ScriptedSdlAudio& Get();
    void Reset();

    // SDL's audio thread asking for one period of `bytes` samples.
    void Pull(int bytes);

    // SDL_OpenAudioDevice waits here: closed to script a sound server that does not answer.
    Gate openGate;
    // SDL_CloseAudioDevice waits here: closed to script a device that is slow to stop.
    Gate closeGate;
    // The output goes away: SDL's thread stops pulling and reports the device removed, and
    // opens fail until Return, which reports a device added.
    void RemoveOutput();
    void ReturnOutput();
    // Back without a word, as a restarted sound server that SDL does not report.
    void ReturnOutputUnreported();
    void AwaitOpens(int count);  // opens that succeeded, in all
    int FailedOpens();           // opens refused while the output was gone
    bool DeviceOpen();
    int Unpaused();  // devices set playing
    // Latches: how many closes have begun and how many have finished.
    void AwaitClosesBegun(int count);
    int ClosesFinished();
    int AudioInits();
    std::vector<std::string> Faults();

    // The SDL entry points, called by the fakes below.
    SDL_AudioDeviceID Open(const SDL_AudioSpec* desired, SDL_AudioSpec* obtained);
    void CloseDevice(SDL_AudioDeviceID id);
    void Pause(SDL_AudioDeviceID id, int pause);
    void AddWatch(SDL_EventFilter filter, void* data);
    void DelWatch(SDL_EventFilter filter, void* data);
    void InitAudio();
    void QuitAudio(const char* how);

private:
    void Fault(const std::string& what);
    void Report(Uint32 type, SDL_AudioDeviceID which);

    std::mutex lock;
    std::condition_variable changed;
    SDL_AudioDeviceID openId = 0;
    SDL_AudioDeviceID nextId = 1;
    SDL_AudioCallback callback = nullptr;
    void* userdata = nullptr;
    int closesBegun = 0;
    int closesFinished = 0;
    int closing = 0;  // closes in flight
    int audioInits = 0;
    int opens = 0;
    int failedOpens = 0;
    int unpaused = 0;
    bool outputGone = false;
    std::vector<std::pair<SDL_EventFilter, void*>> watches;
    std::vector<std::string> faults;
};
