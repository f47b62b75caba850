#include "LinuxWaveOut.h"
#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include "../common/WaveOutWorker.h"
#include "AlsaErrors.h"
#include "tarn/Tarn.h"

namespace {

// SDL's own buffer, in samples: small, so that it adds little to the
// latency the owner's queued blocks already give (256 at 11025 Hz: 23 ms).
const Uint16 kDeviceSamples = 256;

// How long a device whose output went away waits before it tries to open
// it again, when SDL does not say that it came back.
const auto kReopenPeriod = std::chrono::milliseconds(1000);

// SDL_InitSubSystem calls of opened devices still to be balanced at clean-up.
std::mutex audioInitsLock;
int audioInits = 0;

void CountAudioInit(int change) {
    std::lock_guard<std::mutex> initsGuard(audioInitsLock);
    audioInits += change;
}

int SDLCALL WatchAudioEvents(void* userdata, SDL_Event* event);
void SDLCALL FillStream(void* userdata, Uint8* stream, int len);

}  // namespace

// An open SDL audio device: written blocks wait in `queued` for SDL's
// callback, which copies them out in order and hands each consumed block to
// the worker, which calls the owner's callback.
//
// When SDL reports that the output went away (a sound server killed or
// restarted), the worker closes SDL's device and opens it again, at once
// when SDL reports a device back and every kReopenPeriod otherwise. The
// blocks queued meanwhile wait where they are: the owner sees only a pause.
class WaveOutDevice : public WaveOutWorker {
public:
    SDL_AudioSpec want{};
    unsigned char silence = 128;

    // Guarded by `lock`, as are the flags of queued headers.
    SDL_AudioDeviceID id = 0;  // 0 while SDL has no device open for it
    std::deque<WaveHeader*> queued;
    uint32_t offset = 0;      // bytes of queued.front() already consumed
    bool removed = false;     // SDL said the output is gone; not opened again yet
    bool deviceBack = false;  // SDL said a device came back since

protected:
    bool OpenPlatform() override {
        SilenceAlsaLibraryErrors();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        SDL_AudioSpec have{};
        // No changes allowed: SDL converts to whatever the hardware takes.
        const SDL_AudioDeviceID newId = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (newId == 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        CountAudioInit(+1);
        // Watched from the first open to the last close, the gaps between included (when SDL
        // reports a device back). Set again each time: an SDL that let all of its audio and
        // events go between two opens forgot it.
        if (watching) SDL_DelEventWatch(WatchAudioEvents, this);
        SDL_AddEventWatch(WatchAudioEvents, this);
        watching = true;
        bool play = false;
        {
            std::lock_guard<std::mutex> guard(lock);
            silence = have.silence;
            id = newId;
            play = !closed;
        }
        // A late open, given up on meanwhile, is closed by the worker and never played.
        // Not under `lock`: SDL's thread takes it inside SDL's own lock.
        if (play) SDL_PauseAudioDevice(newId, 0);
        return true;
    }

    void ReturnQueued() override {
        for (WaveHeader* header : queued) header->dwFlags &= ~kHeaderInQueue;
        queued.clear();
    }

    // Joins SDL's thread, which may be waiting for `lock`: not held. SDL's
    // thread meets `closed` and plays silence until then.
    void ClosePlatform() override {
        CloseSdlDevice();
        if (watching) SDL_DelEventWatch(WatchAudioEvents, this);
        watching = false;
    }

    // SDL keeps an error buffer for each thread that calls it and frees it only
    // for threads of its own.
    void LeaveWorkerThread() override { SDL_TLSCleanup(); }

    bool NeedsRepair() const override { return removed; }

    void Repair(std::unique_lock<std::mutex>& guard) override {
        if (id != 0) {
            guard.unlock();
            Tarn::GetDebugger()->PrintError("*** the sound output is gone\n");
            // SDL's device stays useless: its init is balanced now, not at clean-up.
            CloseSdlDevice();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            CountAudioInit(-1);
            guard.lock();
        }
        wake.wait_for(guard, kReopenPeriod, [this] { return closed || deviceBack; });
        deviceBack = false;
        if (closed) return;
        guard.unlock();
        const bool back = OpenPlatform();
        if (back) Tarn::GetDebugger()->Print("The sound output is back.\n");
        guard.lock();
        if (back) removed = false;
    }

private:
    void CloseSdlDevice() {
        SDL_AudioDeviceID closing = 0;
        {
            std::lock_guard<std::mutex> guard(lock);
            std::swap(closing, id);
        }
        if (closing != 0) SDL_CloseAudioDevice(closing);
    }

    bool watching = false;  // the worker's own: WatchAudioEvents is set for this device
};

namespace {

// SDL's report of a device gone or come back, on whichever thread SDL noted it.
int SDLCALL WatchAudioEvents(void* userdata, SDL_Event* event) {
    if (event->type != SDL_AUDIODEVICEREMOVED && event->type != SDL_AUDIODEVICEADDED) return 0;
    if (event->adevice.iscapture) return 0;
    auto* device = static_cast<WaveOutDevice*>(userdata);
    {
        std::lock_guard<std::mutex> guard(device->lock);
        if (event->type == SDL_AUDIODEVICEADDED) {
            device->deviceBack = true;
        } else if (device->id != 0 && event->adevice.which == device->id) {
            device->removed = true;
            device->deviceBack = false;
        } else {
            return 0;
        }
    }
    device->wake.notify_all();
    return 0;
}

// SDL's audio thread: copy queued blocks out in order, silence when none.
void SDLCALL FillStream(void* userdata, Uint8* stream, int len) {
    auto* device = static_cast<WaveOutDevice*>(userdata);
    std::lock_guard<std::mutex> guard(device->lock);
    bool handedBack = false;
    while (len > 0) {
        if (device->closed || device->queued.empty()) {
            std::memset(stream, device->silence, static_cast<size_t>(len));
            break;
        }
        WaveHeader* header = device->queued.front();
        const uint32_t n = std::min<uint32_t>(header->dwBufferLength - device->offset, static_cast<uint32_t>(len));
        std::memcpy(stream, header->lpData + device->offset, n);
        stream += n;
        len -= static_cast<int>(n);
        device->offset += n;
        if (device->offset >= header->dwBufferLength) {
            // Room first, so that a block is never both played and lost: out of memory, it
            // waits at the front (played again) until there is.
            try {
                device->done.push_back(header);
            } catch (const std::bad_alloc&) {
                device->offset = 0;
                continue;
            }
            device->queued.pop_front();
            device->offset = 0;
            header->dwFlags = (header->dwFlags & ~kHeaderInQueue) | kHeaderDone;
            handedBack = true;
        }
    }
    if (handedBack) device->wake.notify_all();
}

class LinuxWaveOut : public WaveOutDriverBase<LinuxWaveOut, WaveOutDevice> {
public:
    bool Open(WaveOutDevice** out, const WaveFormat& format, WaveOutCallback callback, uintptr_t instance) override {
        *out = nullptr;
        if (format.wFormatTag != kWaveFormatPcm || format.nChannels == 0 ||
            (format.wBitsPerSample != 8 && format.wBitsPerSample != 16))
            return false;
        auto device = std::make_shared<WaveOutDevice>();
        device->callback = callback;
        device->instance = instance;
        device->want.freq = static_cast<int>(format.nSamplesPerSec);
        device->want.format = format.wBitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
        device->want.channels = static_cast<Uint8>(format.nChannels);
        device->want.samples = kDeviceSamples;
        device->want.callback = FillStream;
        device->want.userdata = device.get();
        if (!WaveOutWorker::Open(device, device.get())) return false;
        *out = device.get();
        return true;
    }

    bool PrepareHeader(WaveOutDevice* device, WaveHeader* header) override {
        if (device == nullptr || header == nullptr || header->lpData == nullptr) return false;
        std::lock_guard<std::mutex> guard(device->lock);
        header->dwFlags = (header->dwFlags & ~kHeaderDone) | kHeaderPrepared;
        return true;
    }

    bool Write(WaveOutDevice* device, WaveHeader* header) override {
        if (device == nullptr || header == nullptr) return false;
        std::lock_guard<std::mutex> guard(device->lock);
        if (device->closed || !(header->dwFlags & kHeaderPrepared) || (header->dwFlags & kHeaderInQueue)) return false;
        try {
            device->queued.push_back(header);
        } catch (const std::bad_alloc&) {
            return false;  // not queued: the owner still has it
        }
        header->dwFlags = (header->dwFlags & ~kHeaderDone) | kHeaderInQueue;
        return true;
    }

    bool UnprepareHeader(WaveOutDevice* device, WaveHeader* header) override {
        if (device == nullptr || header == nullptr) return false;
        std::lock_guard<std::mutex> guard(device->lock);
        if (header->dwFlags & kHeaderInQueue) return false;
        header->dwFlags &= ~kHeaderPrepared;
        return true;
    }
};

}  // namespace

WaveOutDriver* LinuxWaveOutDriver() { return LinuxWaveOut::Get(); }

bool LinuxWaveOutCleanUp() {
    WaveOutWorker::CloseRemaining();
    // A worker still closing its device is inside SDL's audio: leave SDL's audio
    // alone, to the process's exit.
    return WaveOutWorker::IfNoneRunning([] {
        std::lock_guard<std::mutex> initsGuard(audioInitsLock);
        for (; audioInits > 0; --audioInits) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    });
}
