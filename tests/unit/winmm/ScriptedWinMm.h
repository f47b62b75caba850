#pragma once
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>
#include "ThreadGates.h"
#include "fake/mmsystem.h"

// A scripted winmm for the wave-out device built natively: one device, blocks
// that finish when the test says so (PlayNext, on the test's thread as on
// winmm's), and a call that can be held mid-way to open a race's window. It
// notes every call winmm would fail or crash on.
class ScriptedWinMm {
public:
    enum class Call { Open, Write, Unprepare, Close };

    static ScriptedWinMm& Get();
    void Reset();

    // The next call of this kind waits (an open, a write or a close before it
    // begins, an unprepare once it has done its work) until Release.
    void PauseNext(Call call);
    void AwaitPaused();
    void Release();

    // winmm finishes the oldest queued block and calls the device back.
    void PlayNext();

    bool HandleOpen();
    void AwaitHandleClosed();
    int PreparedCount();
    int Writes();  // blocks written, in all
    std::vector<std::string> Faults();

    MMRESULT Open(HWAVEOUT* handle, DWORD_PTR callback, DWORD_PTR instance);
    MMRESULT Prepare(HWAVEOUT handle, WAVEHDR* header);
    MMRESULT Write(HWAVEOUT handle, WAVEHDR* header);
    MMRESULT Unprepare(HWAVEOUT handle, WAVEHDR* header);
    MMRESULT ResetDevice(HWAVEOUT handle);
    MMRESULT Close(HWAVEOUT handle);

private:
    typedef void (*Callback)(HWAVEOUT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR);

    void PauseIf(Call call);
    bool CheckHandle(HWAVEOUT handle, const char* call);  // with `lock` held
    void Notify(UINT message, WAVEHDR* header);

    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    Callback callback = nullptr;
    DWORD_PTR instance = 0;
    std::set<WAVEHDR*> prepared;
    std::deque<WAVEHDR*> queued;
    int writes = 0;
    bool armed = false;
    Call armedCall = Call::Write;
    std::shared_ptr<Gate> pause;
    std::vector<std::string> faults;
};
