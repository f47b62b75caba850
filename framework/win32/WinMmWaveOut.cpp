#include "WinMmWaveOut.h"
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include "Win32Names.h"
#include <mmsystem.h>
#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>
#include "../common/WaveOutWorker.h"

// An open winmm device. Each prepared WaveHeader has a WAVEHDR of the
// device's own (in the header's reserved field) that winmm plays; winmm's
// callback only hands finished headers to the worker, which calls the owner:
// winmm forbids wave calls inside its callback.
class WaveOutDevice : public WaveOutWorker {
public:
    HWAVEOUT handle = nullptr;

    // Guarded by `lock`, which is never held across a winmm call.
    std::vector<WAVEHDR*> prepared;  // the device's own headers, freed at the latest by Close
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
        auto* header = reinterpret_cast<WaveHeader*>(own->dwUser);
        header->dwFlags = own->dwFlags;
        device->done.push_back(header);
    }
    device->wake.notify_one();
}

WAVEHDR* OwnHeader(WaveHeader* header) { return static_cast<WAVEHDR*>(header->reserved); }

class WinMmWaveOut : public WaveOutDriver {
public:
    bool Open(WaveOutDevice** out, const WaveFormat& format, WaveOutCallback callback,
              uintptr_t instance) override {
        *out = nullptr;
        if (callback == nullptr) return false;
        auto device = std::make_shared<WaveOutDevice>();
        device->callback = callback;
        device->instance = instance;
        WAVEFORMATEX wave = {};
        wave.wFormatTag = format.wFormatTag;
        wave.nChannels = format.nChannels;
        wave.nSamplesPerSec = format.nSamplesPerSec;
        wave.nAvgBytesPerSec = format.nAvgBytesPerSec;
        wave.nBlockAlign = format.nBlockAlign;
        wave.wBitsPerSample = format.wBitsPerSample;
        wave.cbSize = 0;  // plain PCM: no extra format data
        if (waveOutOpen(&device->handle, WAVE_MAPPER, &wave, reinterpret_cast<DWORD_PTR>(WaveCallback),
                        reinterpret_cast<DWORD_PTR>(device.get()), CALLBACK_FUNCTION) != MMSYSERR_NOERROR)
            return false;

        WaveOutWorker::Start(device, device.get());
        *out = device.get();
        return true;
    }

    bool PrepareHeader(WaveOutDevice* device, WaveHeader* header) override {
        if (device == nullptr || header == nullptr || header->lpData == nullptr) return false;
        {
            std::lock_guard<std::mutex> guard(device->lock);
            if (device->closed) return false;
            if (OwnHeader(header) && std::count(device->prepared.begin(), device->prepared.end(), OwnHeader(header)))
                return true;  // prepared already
        }
        auto* own = new WAVEHDR{};
        own->lpData = reinterpret_cast<LPSTR>(header->lpData);
        own->dwBufferLength = header->dwBufferLength;
        own->dwLoops = header->dwLoops;
        own->dwUser = reinterpret_cast<DWORD_PTR>(header);
        if (waveOutPrepareHeader(device->handle, own, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
            delete own;
            return false;
        }
        std::lock_guard<std::mutex> guard(device->lock);
        device->prepared.push_back(own);
        header->reserved = own;
        header->dwFlags = own->dwFlags;
        return true;
    }

    bool Write(WaveOutDevice* device, WaveHeader* header) override {
        if (device == nullptr || header == nullptr) return false;
        WAVEHDR* own = nullptr;
        {
            std::lock_guard<std::mutex> guard(device->lock);
            own = OwnHeader(header);
            if (device->closed || own == nullptr || !(own->dwFlags & WHDR_PREPARED) || (own->dwFlags & WHDR_INQUEUE))
                return false;
            // The owner may have refilled or shortened the block since it was prepared.
            own->lpData = reinterpret_cast<LPSTR>(header->lpData);
            own->dwBufferLength = header->dwBufferLength;
            // Marked queued before winmm has it: its completion may come before the write returns.
            header->dwFlags = (own->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
        }
        if (waveOutWrite(device->handle, own, sizeof(WAVEHDR)) == MMSYSERR_NOERROR) return true;
        std::lock_guard<std::mutex> guard(device->lock);
        header->dwFlags = own->dwFlags;
        return false;
    }

    bool UnprepareHeader(WaveOutDevice* device, WaveHeader* header) override {
        if (device == nullptr || header == nullptr) return false;
        WAVEHDR* own = nullptr;
        {
            std::lock_guard<std::mutex> guard(device->lock);
            own = OwnHeader(header);
            if (device->closed || own == nullptr) return false;
            auto found = std::find(device->prepared.begin(), device->prepared.end(), own);
            if (found == device->prepared.end()) return false;
        }
        if (waveOutUnprepareHeader(device->handle, own, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) return false;
        std::lock_guard<std::mutex> guard(device->lock);
        device->prepared.erase(std::remove(device->prepared.begin(), device->prepared.end(), own),
                               device->prepared.end());
        header->reserved = nullptr;
        header->dwFlags = own->dwFlags;
        delete own;
        return true;
    }

    // From the worker (inside the owner's callback) or from any other thread.
    bool Close(WaveOutDevice* device) override {
        if (device == nullptr) return false;
        std::shared_ptr<WaveOutWorker> self = device->shared_from_this();
        std::vector<WAVEHDR*> own;
        {
            std::lock_guard<std::mutex> guard(device->lock);
            if (device->closed) return false;
            device->closed = true;
            device->done.clear();
            own.swap(device->prepared);
            // Blocks still queued are the owner's again. Only those are touched: a header the
            // owner already has back may be freed.
            for (WAVEHDR* header : own) {
                if (!(header->dwFlags & WHDR_INQUEUE)) continue;
                auto* theirs = reinterpret_cast<WaveHeader*>(header->dwUser);
                theirs->dwFlags &= ~WHDR_INQUEUE;
                theirs->reserved = nullptr;
            }
        }
        // Everything still queued comes back at once; the callback no longer passes it on.
        waveOutReset(device->handle);
        for (WAVEHDR* header : own) {
            waveOutUnprepareHeader(device->handle, header, sizeof(WAVEHDR));
            delete header;
        }
        waveOutClose(device->handle);
        device->Stop();
        return true;
    }
};

}  // namespace

WaveOutDriver* WinMmWaveOutDriver() {
    static WinMmWaveOut driver;
    return &driver;
}

void WinMmWaveOutCleanUp() {
    for (const std::shared_ptr<WaveOutWorker>& device : WaveOutWorker::WaitForOwners())
        WinMmWaveOutDriver()->Close(static_cast<WaveOutDevice*>(device.get()));
}
