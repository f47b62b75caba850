#include "LinuxWaveOut.h"
#include <SDL.h>
#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include "../common/WaveOutWorker.h"
#include "AlsaErrors.h"

namespace {

// SDL's own buffer, in samples: small, so that it adds little to the
// latency the owner's queued blocks already give (256 at 11025 Hz: 23 ms).
const Uint16 kDeviceSamples = 256;

// SDL_InitSubSystem calls of opened devices still to be balanced at clean-up.
std::mutex audioInitsLock;
int audioInits = 0;

}  // namespace

// An open SDL audio device: written blocks wait in `queued` for SDL's
// callback, which copies them out in order and hands each consumed block to
// the worker, which calls the owner's callback.
class WaveOutDevice : public WaveOutWorker {
public:
    SDL_AudioDeviceID id = 0;
    unsigned char silence = 128;

    // Guarded by `lock`, as are the flags of queued headers.
    std::deque<WaveHeader*> queued;
    uint32_t offset = 0;  // bytes of queued.front() already consumed

protected:
    void ReturnQueued() override {
        for (WaveHeader* header : queued) header->dwFlags &= ~kHeaderInQueue;
        queued.clear();
    }
    // Joins SDL's thread, which may be waiting for `lock`: not held. SDL's
    // thread meets `closed` and plays silence until then.
    void ClosePlatform() override { SDL_CloseAudioDevice(id); }
};

namespace {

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

class LinuxWaveOut : public WaveOutDriverBase<LinuxWaveOut, WaveOutDevice> {
public:
    bool Open(WaveOutDevice** out, const WaveFormat& format, WaveOutCallback callback, uintptr_t instance) override {
        *out = nullptr;
        if (format.wFormatTag != kWaveFormatPcm || format.nChannels == 0 ||
            (format.wBitsPerSample != 8 && format.wBitsPerSample != 16))
            return false;
        SilenceAlsaLibraryErrors();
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

        {
            std::lock_guard<std::mutex> initsGuard(audioInitsLock);
            ++audioInits;
        }
        WaveOutWorker::Start(device, device.get());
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
        if (device->closed || !(header->dwFlags & kHeaderPrepared) || (header->dwFlags & kHeaderInQueue)) return false;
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
