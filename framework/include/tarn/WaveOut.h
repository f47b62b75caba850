#pragma once
#include <cstdint>

// The wave-output device interface: the framework's portable form of the
// Windows wave-out calls. winmm on Windows, SDL2 audio on Linux.

#pragma pack(push, 2)
// Field layout of the Windows WAVEFORMATEX.
struct WaveFormat {
    uint16_t wFormatTag;
    uint16_t nChannels;
    uint32_t nSamplesPerSec;
    uint32_t nAvgBytesPerSec;
    uint16_t nBlockAlign;
    uint16_t wBitsPerSample;
    uint16_t cbSize;
};
#pragma pack(pop)

enum : uint16_t { kWaveFormatPcm = 1 };

// One output buffer, in the shape of the Windows WAVEHDR.
struct WaveHeader {
    unsigned char* lpData;
    uint32_t dwBufferLength;
    uint32_t dwFlags;
    uint32_t dwLoops;
    void* reserved;  // the device's own use while prepared
};

// The flags of WaveHeader::dwFlags that the devices keep, at the values of winmm's WHDR_*.
enum : uint32_t { kHeaderDone = 0x01, kHeaderPrepared = 0x02, kHeaderInQueue = 0x10 };

enum : unsigned { kWaveOutDone = 957 };

class WaveOutDevice;  // opaque handle of an open device

// Called with kWaveOutDone and the finished WaveHeader* as param1 (other
// messages may come and are to be ignored). The device calls it on a worker
// context of its own, never inside the platform's audio callback, so it may
// call every WaveOutDriver operation, Close included.
typedef void (*WaveOutCallback)(WaveOutDevice* device, unsigned message, uintptr_t instance, uintptr_t param1,
                                uintptr_t param2);

class WaveOutDriver {
public:
    virtual ~WaveOutDriver() = default;
    virtual bool Open(WaveOutDevice** device, const WaveFormat& format, WaveOutCallback callback,
                      uintptr_t instance) = 0;
    virtual bool PrepareHeader(WaveOutDevice* device, WaveHeader* header) = 0;
    virtual bool Write(WaveOutDevice* device, WaveHeader* header) = 0;
    virtual bool UnprepareHeader(WaveOutDevice* device, WaveHeader* header) = 0;
    // Safe from the callback's context. Output stops at once: no new callback
    // starts, the device touches no header of the owner's any more, and buffers
    // not yet handed back are the caller's again and are never called back. A
    // Close that meets a close in progress (the callback's, say) waits for that
    // one to end. The handle is invalid afterwards.
    //
    // True: the device is closed and no callback of it runs any more, so the
    // owner may free its buffers and whatever its callback reaches. From the
    // callback Close returns true at once: the caller's callback is the last,
    // and the device finishes closing after it.
    //
    // The wait is bounded. False: it ran out, and the device is abandoned to
    // its worker. A callback already running goes on to its end (it may still
    // call the driver, whose calls then fail), and the platform may still read
    // the blocks written to it until its own close is done. The owner must keep
    // those blocks, and everything its callback reaches, alive for the rest of
    // the process.
    virtual bool Close(WaveOutDevice* device) = 0;
};
