#include "audio/AudioStream.h"
#include <array>
#include <cstring>
#include <new>
#include <vector>
#include "app/KivaApp.h"
#include "app/KivaOptions.h"

namespace {

const int kBufferCount = kStreamBlocks;
const uint32_t kBlockBytes = kStreamBlockBytes;
const unsigned char kSilence = kStreamSilence;

// Every buffer the stream owns, wherever it is; guarded by soundLock. A
// buffer leaves this set exactly once, by whoever frees it.
std::array<WaveHeader*, kBufferCount> streamBuffers{};

WaveHeader* NewBuffer() {
    auto* header = new WaveHeader{};
    header->lpData = new unsigned char[kBlockBytes];
    std::memset(header->lpData, kSilence, kBlockBytes);
    header->dwBufferLength = kBlockBytes;
    header->dwFlags = 0;
    header->dwLoops = 0;
    return header;
}

void DeleteBuffer(WaveHeader* header) {
    delete[] header->lpData;
    delete header;
}

void Track(WaveHeader* header) {
    for (WaveHeader*& slot : streamBuffers) {
        if (slot == nullptr) {
            slot = header;
            return;
        }
    }
}

// Frees header if the stream still owns it.
void Release(WaveHeader* header) {
    for (WaveHeader*& slot : streamBuffers) {
        if (slot == header) {
            slot = nullptr;
            DeleteBuffer(header);
            return;
        }
    }
}

void ReleaseAll() {
    for (WaveHeader*& slot : streamBuffers) {
        if (slot != nullptr) DeleteBuffer(slot);
        slot = nullptr;
    }
}

// With soundLock held, when the device was abandoned: its late callback may
// still write into the stream's buffers, and the device still read them, so
// they are the stream's no more and are never freed.
void KeepForGood() {
    static auto* kept = new std::vector<WaveHeader*>;
    for (WaveHeader*& slot : streamBuffers) {
        if (slot != nullptr) kept->push_back(slot);
        slot = nullptr;
    }
}

int TrackedCount() {
    int n = 0;
    for (WaveHeader* slot : streamBuffers) n += slot != nullptr;
    return n;
}

// With soundLock held: a device left without buffers can never deliver the
// completion that would close it, so close it now.
void CloseIfDrained(KivaApp& app, WaveOutDriver* driver) {
    if (app.waveOut == nullptr || TrackedCount() > 0) return;
    driver->Close(app.waveOut);
    app.waveOut = nullptr;
}

}  // namespace

int CountAudioBuffers() {
    std::lock_guard<std::mutex> lock(GetApp().soundLock);
    return TrackedCount();
}

void KivaApp::StartAudio() {
    {
        std::lock_guard<std::mutex> lock(soundLock);
        audioClosing = false;
        // With no device open, no buffer of an earlier stream is out.
        if (waveOut == nullptr) ReleaseAll();
    }
    // Sound turned off: no device at all, so nothing plays and nothing waits at the exit.
    if (!Tarn::GetPlatform().Get(KivaOptions::kSound)) return;
    WaveOutDriver* driver = Tarn::GetWaveOut();
    WaveOutDevice* device = nullptr;
    if (driver == nullptr || !driver->Open(&device, kStreamFormat, WaveCallback, 0)) {
        Tarn::GetDebugger()->PrintError("*** waveOutOpen failed!\n");
        return;
    }
    {
        // Set before the first write: its completion may come at once.
        std::lock_guard<std::mutex> lock(soundLock);
        waveOut = device;
    }

    for (int i = 0; i < kBufferCount; ++i) {
        WaveHeader* header = NewBuffer();
        if (!driver->PrepareHeader(device, header)) {
            Tarn::GetDebugger()->PrintError("*** waveOutPrepareHeader failed!\n");
            DeleteBuffer(header);
            continue;
        }
        {
            std::lock_guard<std::mutex> lock(soundLock);
            Track(header);
        }
        if (!driver->Write(device, header)) {
            Tarn::GetDebugger()->PrintError("*** waveOutWrite failed!\n");
            driver->UnprepareHeader(device, header);
            // Not under soundLock: closing waits for the device's worker,
            // which may be waiting for the lock in a completion.
            const bool closed = driver->Close(device);
            std::lock_guard<std::mutex> lock(soundLock);
            waveOut = nullptr;
            // The device hands nothing back once closed.
            if (closed) ReleaseAll();
            else KeepForGood();
            return;
        }
    }

    // No buffer went out: nothing will ever come back to close the device.
    {
        std::lock_guard<std::mutex> lock(soundLock);
        if (TrackedCount() > 0) return;
    }
    driver->Close(device);
    std::lock_guard<std::mutex> lock(soundLock);
    waveOut = nullptr;
}

void KivaApp::StopAudio() {
    std::lock_guard<std::mutex> lock(soundLock);
    audioClosing = true;
    returnedBuffers = 0;
}

void WaveCallback(WaveOutDevice*, unsigned message, uintptr_t, uintptr_t param1, uintptr_t) {
    if (message != kWaveOutDone) return;
    auto* header = reinterpret_cast<WaveHeader*>(param1);
    KivaApp& app = GetApp();
    WaveOutDriver* driver = Tarn::GetWaveOut();

    std::unique_lock<std::mutex> lock(app.soundLock);
    WaveOutDevice* device = app.waveOut;
    if (device == nullptr) return;  // closed under it; the buffer is freed already
    if (app.audioClosing) {
        if (!driver->UnprepareHeader(device, header))
            Tarn::GetDebugger()->PrintError("waveOutUnprepareHeader failed!\n");
        Release(header);
        ++app.returnedBuffers;
        CloseIfDrained(app, driver);
        return;
    }
    lock.unlock();

    bool queued = false;
    try {
        app.MixBlock(header->lpData, static_cast<int32_t>(header->dwBufferLength));
        queued = driver->Write(device, header);
    } catch (const std::bad_alloc&) {
        // Out of memory in the mix (a finished sound's removal): the block is not queued.
    }
    if (!queued) {
        Tarn::GetDebugger()->PrintError("waveOutWrite in callback failed!\n");
        // Out of circulation for good: give its memory back.
        driver->UnprepareHeader(device, header);
        lock.lock();
        Release(header);
        CloseIfDrained(app, driver);
    }
}
