#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>
#include "tarn/WaveOut.h"

// What every platform's open wave-out device has in common: the worker thread
// that hands finished blocks to the owner's callback (the platform's audio
// callback never calls the owner), and the registry of devices whose worker
// still runs. Each platform's WaveOutDevice derives from it and adds its own
// state, guarded by the same lock.
class WaveOutWorker : public std::enable_shared_from_this<WaveOutWorker> {
public:
    virtual ~WaveOutWorker() = default;

    WaveOutCallback callback = nullptr;
    uintptr_t instance = 0;

    std::mutex lock;  // guards everything below and the platform's own state
    std::condition_variable wake;
    std::deque<WaveHeader*> done;  // finished blocks the worker is yet to hand back
    bool closed = false;           // Close has begun: no more hand-backs
    bool stopping = false;         // the platform is done with the device: the worker may leave

    // Registers the device and starts its worker, once the platform device is open.
    static void Start(const std::shared_ptr<WaveOutWorker>& device, WaveOutDevice* asDevice);
    // The last step of Close, once the platform device is stopped: the worker
    // leaves. Outside the worker it waits (bounded) until any callback in
    // progress has returned.
    void Stop();

    // Clean-up: gives owners that are closing their streams a bounded time to
    // close their devices, then returns the devices still open.
    static std::vector<std::shared_ptr<WaveOutWorker>> WaitForOwners();
    // Runs `action` (under the registry's lock) only when no worker runs any
    // more; false when one does.
    static bool IfNoneRunning(const std::function<void()>& action);

private:
    static void Run(std::shared_ptr<WaveOutWorker> device);

    WaveOutDevice* asDevice = nullptr;  // this device as its owner knows it
    std::thread::id worker;
};
