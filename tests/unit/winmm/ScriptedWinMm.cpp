/*
 * Stands in for winmm by routing the six waveOut functions to one process-wide object, which
 * tracks headers by address and hands blocks back only on PlayNext or a device reset. One mutex
 * guards the open flag, the callback, the prepared set and the queue. It is dropped before the
 * device's callback runs and before a call pauses at a gate, so other threads can call in
 * meanwhile. A test arms a pause, waits until some call has arrived at it, looks or acts, then
 * releases it. Misuse ends up as text in the fault list, which the test reads at the end.
 */
#include "ScriptedWinMm.h"
#include <algorithm>

namespace {

char theDevice;  // the one handle this winmm gives out
// The address serves only as a unique, non-null value to compare against; nothing may look behind
// it.
HWAVEOUT Handle() { return reinterpret_cast<HWAVEOUT>(&theDevice); }

}  // namespace

ScriptedWinMm& ScriptedWinMm::Get() {
    static ScriptedWinMm* winmm = new ScriptedWinMm;  // outlives any late worker
    return *winmm;
}

void ScriptedWinMm::Reset() {
    // Runs before the lock is taken, because Release locks the same non-recursive mutex. It also
    // frees a thread still held by an earlier test's pause.
    Release();
    std::lock_guard<std::mutex> guard(lock);
    open = false;
    callback = nullptr;
    prepared.clear();
    queued.clear();
    writes = 0;
    armed = false;
    faults.clear();
}

void ScriptedWinMm::PauseNext(Call call) {
    std::lock_guard<std::mutex> guard(lock);
    armed = true;
    armedCall = call;
    // A new gate for each pause. Shared ownership keeps the previous one alive for a thread that
    // is still inside its Wait.
    pause = std::make_shared<Gate>(false);
}

void ScriptedWinMm::AwaitPaused() {
    std::shared_ptr<Gate> gate;
    {
        std::lock_guard<std::mutex> guard(lock);
        // Only the pointer is copied under the lock. Waiting with the lock held would stop the
        // awaited call from getting through PauseIf, and neither side would move.
        gate = pause;
    }
    if (gate) gate->AwaitArrivals(1);
}

void ScriptedWinMm::Release() {
    std::shared_ptr<Gate> gate;
    {
        std::lock_guard<std::mutex> guard(lock);
        gate = pause;
        // Disarming as well lets a call that has not come yet pass straight through PauseIf.
        armed = false;
    }
    if (gate) gate->Open();
}

void ScriptedWinMm::PauseIf(Call call) {
    std::shared_ptr<Gate> gate;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!armed || armedCall != call) return;
        // Disarmed under the same lock as the test above, so of two threads making this call only
        // one is held.
        armed = false;
        gate = pause;
    }
    gate->Wait();
}

void ScriptedWinMm::PlayNext() {
    WAVEHDR* header = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!open || queued.empty()) return;
        header = queued.front();
        queued.pop_front();
        // The header is out of the queue and its flags are final before the callback sees it, so
        // the callback may write or unprepare it at once. A prepared, queued block goes from 0x12
        // to 0x03.
        header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
    }
    Notify(WOM_DONE, header);
}

bool ScriptedWinMm::HandleOpen() {
    std::lock_guard<std::mutex> guard(lock);
    return open;
}

void ScriptedWinMm::AwaitHandleClosed() {
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [this] { return !open; });
}

int ScriptedWinMm::Writes() {
    std::lock_guard<std::mutex> guard(lock);
    return writes;
}

int ScriptedWinMm::PreparedCount() {
    std::lock_guard<std::mutex> guard(lock);
    return static_cast<int>(prepared.size());
}

std::vector<std::string> ScriptedWinMm::Faults() {
    std::lock_guard<std::mutex> guard(lock);
    return faults;
}

bool ScriptedWinMm::CheckHandle(HWAVEOUT handle, const char* call) {
    if (open && handle == Handle()) return true;
    faults.push_back(std::string(call) + " on a handle that is not open");
    return false;
}

void ScriptedWinMm::Notify(UINT message, WAVEHDR* header) {
    Callback call;
    DWORD_PTR value;
    {
        std::lock_guard<std::mutex> guard(lock);
        call = callback;
        value = instance;
    }
    // Called without the lock: the callback may itself write or unprepare, and those calls take
    // the same mutex.
    if (call) call(Handle(), message, value, reinterpret_cast<DWORD_PTR>(header), 0);
}

MMRESULT ScriptedWinMm::Open(HWAVEOUT* handle, DWORD_PTR function, DWORD_PTR value) {
    PauseIf(Call::Open);
    std::lock_guard<std::mutex> guard(lock);
    // Noted but not refused: the second open still succeeds and replaces the callback and its
    // instance value.
    if (open) faults.push_back("waveOutOpen while a device is open");
    open = true;
    callback = reinterpret_cast<Callback>(function);
    instance = value;
    *handle = Handle();
    return MMSYSERR_NOERROR;
}

MMRESULT ScriptedWinMm::Prepare(HWAVEOUT handle, WAVEHDR* header) {
    std::lock_guard<std::mutex> guard(lock);
    if (!CheckHandle(handle, "waveOutPrepareHeader")) return MMSYSERR_INVALHANDLE;
    prepared.insert(header);
    header->dwFlags = WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT ScriptedWinMm::Write(HWAVEOUT handle, WAVEHDR* header) {
    // Pausing before the checks means a handle closed or a header unprepared in the meantime is
    // caught when the call goes on.
    PauseIf(Call::Write);
    std::lock_guard<std::mutex> guard(lock);
    if (!CheckHandle(handle, "waveOutWrite")) return MMSYSERR_INVALHANDLE;
    // Looked up by address only: the header may be gone.
    if (!prepared.count(header)) {
        faults.push_back("waveOutWrite of a header that is not prepared (freed?)");
        return MMSYSERR_INVALPARAM;
    }
    if (std::count(queued.begin(), queued.end(), header)) {
        faults.push_back("waveOutWrite of a header already queued");
        return MMSYSERR_INVALPARAM;
    }
    header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
    queued.push_back(header);
    ++writes;
    return MMSYSERR_NOERROR;
}

MMRESULT ScriptedWinMm::Unprepare(HWAVEOUT handle, WAVEHDR* header) {
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!CheckHandle(handle, "waveOutUnprepareHeader")) return MMSYSERR_INVALHANDLE;
        // Tested before the prepared set, so a block still playing gets the ordinary refusal and
        // no fault.
        if (std::count(queued.begin(), queued.end(), header)) return WAVERR_STILLPLAYING;
        if (!prepared.count(header)) {
            faults.push_back("waveOutUnprepareHeader of a header that is not prepared (twice?)");
            return MMSYSERR_INVALPARAM;
        }
        prepared.erase(header);
        header->dwFlags &= ~WHDR_PREPARED;
    }
    // By now the header has left the set and is not touched again, so another thread's unprepare
    // of it during the pause is noted as a fault.
    PauseIf(Call::Unprepare);
    return MMSYSERR_NOERROR;
}

MMRESULT ScriptedWinMm::ResetDevice(HWAVEOUT handle) {
    std::deque<WAVEHDR*> returned;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!CheckHandle(handle, "waveOutReset")) return MMSYSERR_INVALHANDLE;
        // Taking the whole queue at once means a block written again from the callbacks below
        // joins the new queue and is not returned by this reset.
        returned.swap(queued);
        for (WAVEHDR* header : returned) header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
    }
    for (WAVEHDR* header : returned) Notify(WOM_DONE, header);
    return MMSYSERR_NOERROR;
}

MMRESULT ScriptedWinMm::Close(HWAVEOUT handle) {
    PauseIf(Call::Close);
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!CheckHandle(handle, "waveOutClose")) return MMSYSERR_INVALHANDLE;
        if (!queued.empty()) {
            faults.push_back("waveOutClose with blocks still queued");
            return WAVERR_STILLPLAYING;
        }
    }
    // Sent while the device still counts as open and the callback is still set. AwaitHandleClosed
    // therefore cannot return until this last callback is over.
    Notify(WOM_CLOSE, nullptr);
    std::lock_guard<std::mutex> guard(lock);
    open = false;
    callback = nullptr;
    changed.notify_all();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutOpen(HWAVEOUT* handle, UINT, const WAVEFORMATEX*, DWORD_PTR callback, DWORD_PTR instance, DWORD) {
    return ScriptedWinMm::Get().Open(handle, callback, instance);
}
MMRESULT waveOutPrepareHeader(HWAVEOUT handle, WAVEHDR* header, UINT) {
    return ScriptedWinMm::Get().Prepare(handle, header);
}
MMRESULT waveOutWrite(HWAVEOUT handle, WAVEHDR* header, UINT) { return ScriptedWinMm::Get().Write(handle, header); }
MMRESULT waveOutUnprepareHeader(HWAVEOUT handle, WAVEHDR* header, UINT) {
    return ScriptedWinMm::Get().Unprepare(handle, header);
}
MMRESULT waveOutReset(HWAVEOUT handle) { return ScriptedWinMm::Get().ResetDevice(handle); }
MMRESULT waveOutClose(HWAVEOUT handle) { return ScriptedWinMm::Get().Close(handle); }
