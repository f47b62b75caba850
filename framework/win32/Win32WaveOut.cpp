#include "Win32WaveOut.h"
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include "UndoWindowsMacros.h"
#include <mmsystem.h>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <vector>
#include "../common/WaveOutWorker.h"

// The owner's header and winmm's own carry the same flags: a finished header's are copied across.
static_assert(kHeaderDone == WHDR_DONE && kHeaderPrepared == WHDR_PREPARED && kHeaderInQueue == WHDR_INQUEUE,
              "wave header flags");

namespace {

// How long the close lets an owner's winmm call on the device finish first.
const auto kCallWait = std::chrono::milliseconds(250);

template <typename T>
void EraseOne(std::vector<T>& items, T item) {
    auto found = std::find(items.begin(), items.end(), item);
    if (found != items.end()) items.erase(found);
}

bool Holds(const std::vector<WAVEHDR*>& items, WAVEHDR* item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

}  // namespace

// An open winmm device. Each prepared WaveHeader has a WAVEHDR of the
// device's own (in the header's reserved field) that winmm plays; winmm's
// callback only hands finished headers to the worker, which calls the owner:
// winmm forbids wave calls inside its callback.
//
// Who may free one of the device's own headers, at every moment: while an
// owner's winmm call on it is in flight (it is in `inCall`), that caller, and
// only if its unprepare succeeded; otherwise the device, which frees every
// header still prepared when it closes. The close waits for calls in flight
// before it touches the handle or a header.
class WaveOutDevice : public WaveOutWorker {
public:
    HWAVEOUT handle = nullptr;
    WAVEFORMATEX format = {};

    // Guarded by `lock`, which is never held across a winmm call.
    std::vector<WAVEHDR*> prepared;  // the device's own headers, freed at the latest by the close
    std::vector<WAVEHDR*> queued;    // those winmm has and has not finished yet
    std::vector<WAVEHDR*> inCall;    // those in an owner's winmm call, once per call
    std::condition_variable callEnded;
    bool resetInCallback = false;  // closed from the callback with blocks still queued

    // With `lock` held: a winmm call on `own` begins or ends.
    void BeginCall(WAVEHDR* own) { inCall.push_back(own); }
    void EndCall(WAVEHDR* own) {
        EraseOne(inCall, own);
        callEnded.notify_all();
    }

protected:
    bool OpenPlatform() override;

    void ReturnQueued() override {
        // Only the headers still queued are the owner's to have back. The others the owner
        // already has, and may have freed.
        for (WAVEHDR* own : queued) {
            auto* theirs = reinterpret_cast<WaveHeader*>(own->dwUser);
            theirs->dwFlags &= ~kHeaderInQueue;
            theirs->reserved = nullptr;
        }
        resetInCallback = !queued.empty();
        queued.clear();
    }

    // winmm reads a queued block until it is reset: the owner may free what it
    // has back once Close returns, so a close from the callback resets at once.
    void StopFromCallback() override {
        bool reset = false;
        {
            std::lock_guard<std::mutex> guard(lock);
            std::swap(reset, resetInCallback);
        }
        if (reset) waveOutReset(handle);
    }

    void ClosePlatform() override {
        std::vector<WAVEHDR*> own;
        {
            std::unique_lock<std::mutex> guard(lock);
            callEnded.wait_for(guard, kCallWait, [this] { return inCall.empty(); });
            // A call that outlived the wait keeps its header: freed by its caller if it
            // unprepared it, never otherwise.
            std::vector<WAVEHDR*> kept;
            for (WAVEHDR* header : prepared) (Holds(inCall, header) ? kept : own).push_back(header);
            prepared.swap(kept);
        }
        // Everything still queued comes back at once; the callback no longer passes it on.
        waveOutReset(handle);
        for (WAVEHDR* header : own) {
            waveOutUnprepareHeader(handle, header, sizeof(WAVEHDR));
            delete header;
        }
        waveOutClose(handle);
    }
};

namespace {

// winmm's thread: note the finished header and wake the worker, nothing more.
void CALLBACK WaveCallback(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR) {
    if (message != WOM_DONE) return;
    auto* device = reinterpret_cast<WaveOutDevice*>(instance);
    {
        std::lock_guard<std::mutex> guard(device->lock);
        // Once closing, the owner's headers may be gone: touch nothing.
        if (device->closed) return;
        auto* own = reinterpret_cast<WAVEHDR*>(param1);
        EraseOne(device->queued, own);
        auto* header = reinterpret_cast<WaveHeader*>(own->dwUser);
        header->dwFlags = own->dwFlags;
        try {
            device->done.push_back(header);
        } catch (const std::bad_alloc&) {
            return;  // out of memory: the block is lost to the stream, which goes on with the others
        }
    }
    device->wake.notify_all();
}

}  // namespace

bool WaveOutDevice::OpenPlatform() {
    return waveOutOpen(&handle, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(WaveCallback),
                       reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION) == MMSYSERR_NOERROR;
}

namespace {

WAVEHDR* OwnHeader(WaveHeader* header) { return static_cast<WAVEHDR*>(header->reserved); }

// What the first step of an owner's winmm call decided: the device's own header to call winmm
// on, or none, and then the answer to give without calling.
struct CallPlan {
    WAVEHDR* own = nullptr;
    bool answer = false;
};

// One owner's winmm call on a header of the device's own. Under the device's lock `plan` checks
// the device and the header and readies them; then winmm is called without the lock, the header
// marked in the call meanwhile, so that a close waits for it; then, under the lock again,
// `settle` takes the call's result and gives the answer. Memory runs out only in `plan`, before
// anything has changed: the call is then refused.
template <typename Call, typename Plan, typename Settle>
bool CallWinMm(WaveOutDevice* device, Call call, Plan plan, Settle settle) {
    CallPlan planned;
    try {
        std::lock_guard<std::mutex> guard(device->lock);
        if (device->closed) return false;
        device->inCall.reserve(device->inCall.size() + 1);
        planned = plan();
        if (planned.own == nullptr) return planned.answer;
        device->BeginCall(planned.own);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const bool ok = call(device->handle, planned.own, sizeof(WAVEHDR)) == MMSYSERR_NOERROR;
    std::lock_guard<std::mutex> guard(device->lock);
    device->EndCall(planned.own);
    return settle(planned.own, ok);
}

class Win32WaveOut : public WaveOutDriverBase<Win32WaveOut, WaveOutDevice> {
public:
    bool Open(WaveOutDevice** out, const WaveFormat& format, WaveOutCallback callback, uintptr_t instance) override {
        *out = nullptr;
        if (callback == nullptr) return false;
        auto device = std::make_shared<WaveOutDevice>();
        device->callback = callback;
        device->instance = instance;
        WAVEFORMATEX& wave = device->format;
        wave.wFormatTag = format.wFormatTag;
        wave.nChannels = format.nChannels;
        wave.nSamplesPerSec = format.nSamplesPerSec;
        wave.nAvgBytesPerSec = format.nAvgBytesPerSec;
        wave.nBlockAlign = format.nBlockAlign;
        wave.wBitsPerSample = format.wBitsPerSample;
        wave.cbSize = 0;  // plain PCM: no extra format data
        if (!WaveOutWorker::Open(device, device.get())) return false;
        *out = device.get();
        return true;
    }

    bool PrepareHeader(WaveOutDevice* device, WaveHeader* header) override {
        if (device == nullptr || header == nullptr || header->lpData == nullptr) return false;
        std::unique_ptr<WAVEHDR> fresh;
        try {
            fresh = std::make_unique<WAVEHDR>();
        } catch (const std::bad_alloc&) {
            return false;
        }
        fresh->lpData = reinterpret_cast<LPSTR>(header->lpData);
        fresh->dwBufferLength = header->dwBufferLength;
        fresh->dwLoops = header->dwLoops;
        fresh->dwUser = reinterpret_cast<DWORD_PTR>(header);
        return CallWinMm(
            device, waveOutPrepareHeader,
            [&] {
                if (OwnHeader(header) && Holds(device->prepared, OwnHeader(header)))
                    return CallPlan{nullptr, true};  // prepared already
                device->prepared.reserve(device->prepared.size() + 1);
                return CallPlan{fresh.get()};
            },
            [&](WAVEHDR* own, bool ok) {
                // Closed meanwhile: the close has not seen this header, so it is still ours to drop.
                if (!ok || device->closed) return false;
                device->prepared.push_back(fresh.release());
                header->reserved = own;
                header->dwFlags = own->dwFlags;
                return true;
            });
    }

    bool Write(WaveOutDevice* device, WaveHeader* header) override {
        if (device == nullptr || header == nullptr) return false;
        return CallWinMm(
            device, waveOutWrite,
            [&] {
                WAVEHDR* own = OwnHeader(header);
                if (own == nullptr || !Holds(device->prepared, own) || Holds(device->queued, own)) return CallPlan{};
                device->queued.push_back(own);
                // The owner may have refilled or shortened the block since it was prepared.
                own->lpData = reinterpret_cast<LPSTR>(header->lpData);
                own->dwBufferLength = header->dwBufferLength;
                // Marked queued before winmm has it: its completion may come before the write returns.
                header->dwFlags = (own->dwFlags & ~kHeaderDone) | kHeaderInQueue;
                return CallPlan{own};
            },
            [&](WAVEHDR* own, bool ok) {
                if (ok) return true;
                // Not queued after all; a close meanwhile has given the header back already.
                if (Holds(device->queued, own)) {
                    EraseOne(device->queued, own);
                    header->dwFlags &= ~kHeaderInQueue;
                }
                return false;
            });
    }

    bool UnprepareHeader(WaveOutDevice* device, WaveHeader* header) override {
        if (device == nullptr || header == nullptr) return false;
        return CallWinMm(
            device, waveOutUnprepareHeader,
            [&] {
                WAVEHDR* own = OwnHeader(header);
                if (own == nullptr || !Holds(device->prepared, own) || Holds(device->inCall, own)) return CallPlan{};
                return CallPlan{own};
            },
            [&](WAVEHDR* own, bool ok) {
                if (!ok) return false;
                // Unprepared: the header is this caller's, whatever a close did meanwhile.
                EraseOne(device->prepared, own);
                if (!device->closed) {
                    header->reserved = nullptr;
                    header->dwFlags = own->dwFlags;
                }
                delete own;
                return true;
            });
    }
};

}  // namespace

WaveOutDriver* Win32WaveOutDriver() { return Win32WaveOut::Get(); }

void Win32WaveOutCleanUp() { WaveOutWorker::CloseRemaining(); }
