#include "SdlWaveOut.h"
#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// SDL's own buffer, in samples: small, so that it adds little to the
// latency the owner's queued blocks already give (256 at 11025 Hz: 23 ms).
const Uint16 kDeviceSamples = 256;
// How long clean-up lets an owner finish closing its stream, and how long a
// close waits for the device's worker to leave its callback.
const auto kOwnerCloseWait = std::chrono::milliseconds(400);
const auto kWorkerExitWait = std::chrono::milliseconds(500);

// Header flags, as the Windows interface names them.
const uint32_t kHeaderDone = 0x01;
const uint32_t kHeaderPrepared = 0x02;
const uint32_t kHeaderInQueue = 0x10;

}  // namespace

// An open SDL audio device: written blocks wait in `queued` for SDL's
// callback, which copies them out in order and hands each consumed block to
// the worker thread; the worker calls the owner's callback. SDL's callback
// never calls the owner.
class WaveOutDevice : public std::enable_shared_from_this<WaveOutDevice> {
public:
    SDL_AudioDeviceID id = 0;
    WaveOutCallback callback = nullptr;
    uintptr_t instance = 0;
    unsigned char silence = 128;

    std::mutex lock;  // guards everything below and the flags of queued headers
    std::condition_variable wake;
    std::deque<WaveHeader*> queued;
    uint32_t offset = 0;  // bytes of queued.front() already consumed
    std::deque<WaveHeader*> done;
    bool closed = false;    // Close has begun: no output, no more hand-backs
    bool stopping = false;  // SDL's thread is gone: the worker may leave
    std::thread::id worker;
};

namespace {

// Devices whose worker still runs. Never destroyed: a worker may outlive
// static destruction if a close timed out.
struct Registry {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::shared_ptr<WaveOutDevice>> devices;
    int audioInits = 0;  // SDL_InitSubSystem calls still to be balanced
};

Registry& GetRegistry() {
    static Registry* registry = new Registry;
    return *registry;
}

bool IsRegistered(Registry& r, const WaveOutDevice* device) {
    return std::any_of(r.devices.begin(), r.devices.end(),
                       [device](const std::shared_ptr<WaveOutDevice>& d) { return d.get() == device; });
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
            device->queued.pop_front();
            device->offset = 0;
            header->dwFlags = (header->dwFlags & ~kHeaderInQueue) | kHeaderDone;
            device->done.push_back(header);
            handedBack = true;
        }
    }
    if (handedBack) device->wake.notify_one();
}

void RunWorker(std::shared_ptr<WaveOutDevice> device) {
    std::unique_lock<std::mutex> guard(device->lock);
    for (;;) {
        device->wake.wait(guard, [&] { return device->stopping || (!device->closed && !device->done.empty()); });
        if (device->stopping) break;
        WaveHeader* header = device->done.front();
        device->done.pop_front();
        guard.unlock();
        device->callback(device.get(), kWaveOutDone, device->instance, reinterpret_cast<uintptr_t>(header), 0);
        guard.lock();
    }
    guard.unlock();
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> registryGuard(r.lock);
    r.devices.erase(std::remove(r.devices.begin(), r.devices.end(), device), r.devices.end());
    r.changed.notify_all();
}

class SdlWaveOut : public WaveOutDriver {
public:
    bool Open(WaveOutDevice** out, const WaveFormat& format, WaveOutCallback callback,
              uintptr_t instance) override {
        *out = nullptr;
        if (format.wFormatTag != kWaveFormatPcm || format.nChannels == 0 ||
            (format.wBitsPerSample != 8 && format.wBitsPerSample != 16))
            return false;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;

        auto device = std::make_shared<WaveOutDevice>();
        device->callback = callback;
        device->instance = instance;
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(format.nSamplesPerSec);
        want.format = format.wBitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
        want.channels = static_cast<Uint8>(format.nChannels);
        want.samples = kDeviceSamples;
        want.callback = FillStream;
        want.userdata = device.get();
        SDL_AudioSpec have{};
        // No changes allowed: SDL converts to whatever the hardware takes.
        device->id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device->id == 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        device->silence = have.silence;

        Registry& r = GetRegistry();
        {
            std::lock_guard<std::mutex> registryGuard(r.lock);
            r.devices.push_back(device);
            ++r.audioInits;
        }
        {
            std::lock_guard<std::mutex> guard(device->lock);
            std::thread worker(RunWorker, device);
            device->worker = worker.get_id();
            worker.detach();
        }
        SDL_PauseAudioDevice(device->id, 0);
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
        if (device->closed || !(header->dwFlags & kHeaderPrepared) || (header->dwFlags & kHeaderInQueue))
            return false;
        header->dwFlags = (header->dwFlags & ~kHeaderDone) | kHeaderInQueue;
        device->queued.push_back(header);
        return true;
    }

    bool UnprepareHeader(WaveOutDevice* device, WaveHeader* header) override {
        if (device == nullptr || header == nullptr) return false;
        std::lock_guard<std::mutex> guard(device->lock);
        if (header->dwFlags & kHeaderInQueue) return false;
        header->dwFlags &= ~kHeaderPrepared;
        return true;
    }

    // From the worker (inside the owner's callback) or from any other thread.
    bool Close(WaveOutDevice* device) override {
        if (device == nullptr) return false;
        std::shared_ptr<WaveOutDevice> self = device->shared_from_this();
        {
            std::lock_guard<std::mutex> guard(device->lock);
            if (device->closed) return false;
            device->closed = true;
            // Blocks not yet handed back belong to the owner again.
            for (WaveHeader* header : device->queued) header->dwFlags &= ~kHeaderInQueue;
            device->queued.clear();
            device->done.clear();
        }
        // Joins SDL's thread, which may be waiting for device->lock: not held.
        SDL_CloseAudioDevice(device->id);
        {
            std::lock_guard<std::mutex> guard(device->lock);
            device->stopping = true;
        }
        device->wake.notify_all();
        if (std::this_thread::get_id() != device->worker) {
            // The worker leaves once any callback in progress has returned.
            Registry& r = GetRegistry();
            std::unique_lock<std::mutex> registryGuard(r.lock);
            r.changed.wait_for(registryGuard, kWorkerExitWait, [&] { return !IsRegistered(r, device); });
        }
        return true;
    }
};

}  // namespace

WaveOutDriver* SdlWaveOutDriver() {
    static SdlWaveOut driver;
    return &driver;
}

void SdlWaveOutCleanUp() {
    Registry& r = GetRegistry();
    std::vector<std::shared_ptr<WaveOutDevice>> open;
    {
        // An owner that is closing its stream closes the device itself
        // within a few blocks' time.
        std::unique_lock<std::mutex> registryGuard(r.lock);
        r.changed.wait_for(registryGuard, kOwnerCloseWait, [&] { return r.devices.empty(); });
        open = r.devices;
    }
    for (const std::shared_ptr<WaveOutDevice>& device : open) SdlWaveOutDriver()->Close(device.get());

    std::lock_guard<std::mutex> registryGuard(r.lock);
    // A worker still inside its owner's callback would run over SDL: leave it.
    if (!r.devices.empty()) return;
    for (; r.audioInits > 0; --r.audioInits) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
