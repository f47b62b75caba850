#pragma once
#include <SDL.h>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>
#include "ThreadGates.h"

// This program's SDL audio calls land here, not in SDL: the test plays SDL's
// audio thread itself (Pull) and decides how long a device takes to close.
// It notes every teardown that SDL would block or crash on.
class ScriptedSdlAudio {
public:
    static ScriptedSdlAudio& Get();
    void Reset();

    // SDL's audio thread asking for one period of `bytes` samples.
    void Pull(int bytes);

    // SDL_CloseAudioDevice waits here: closed to script a device that is slow to stop.
    Gate closeGate;
    // Latches: how many closes have begun and how many have finished.
    void AwaitClosesBegun(int count);
    int ClosesFinished();
    int AudioInits();
    std::vector<std::string> Faults();

    // The SDL entry points, called by the fakes below.
    SDL_AudioDeviceID Open(const SDL_AudioSpec* desired, SDL_AudioSpec* obtained);
    void CloseDevice(SDL_AudioDeviceID id);
    void InitAudio();
    void QuitAudio(const char* how);

private:
    void Fault(const std::string& what);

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
    std::vector<std::string> faults;
};
