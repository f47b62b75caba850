#pragma once
#include <atomic>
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
// callback never calls the owner), the close, and the registry of devices
// whose worker still runs. Each platform's WaveOutDevice derives from it and
// adds its own state, guarded by the same lock.
//
// The platform device is opened by the worker, and always closed by it, once
// its last callback has returned: an open that never returns holds the worker,
// never its owner, a close from the owner's callback never waits inside it, and
// a platform that takes for ever to stop holds the worker, never its owner.
class WaveOutWorker : public std::enable_shared_from_this<WaveOutWorker> {
public:
    virtual ~WaveOutWorker() = default;

    WaveOutCallback callback = nullptr;
    uintptr_t instance = 0;

    std::mutex lock;  // guards everything below and the platform's own state
    std::condition_variable wake;
    std::deque<WaveHeader*> done;  // finished blocks the worker is yet to hand back
    bool closed = false;           // Close has begun: no more hand-backs, the worker closes and leaves

    // The driver's Open: registers the device and starts its worker, which
    // opens the platform device. True once that is open; false when it failed,
    // or did not open within a bounded time. The device is then abandoned to
    // its worker, which closes the platform device if its open returns after
    // all, and never uses it.
    static bool Open(const std::shared_ptr<WaveOutWorker>& device, WaveOutDevice* asDevice);
    // The driver's Close, from any thread. From the owner's callback it returns
    // true at once. Elsewhere it returns true once the worker has closed the
    // platform device and left, whoever began the close, and false when that
    // takes too long: the device is then abandoned to its worker, which starts
    // no callback any more but may still be inside one, or inside the
    // platform's close.
    bool Close();

    // Clean-up: gives owners that are closing their streams a bounded time to
    // close their devices, then closes those still open.
    static void CloseRemaining();
    // Runs `action` (under the registry's lock) only when no worker runs any
    // more; false when one does.
    static bool IfNoneRunning(const std::function<void()>& action);
    // The program's last step, after clean-up: returns `code`, unless a device
    // abandoned meanwhile may still be inside its owner's callback, which
    // reaches the program's statics. The process then ends at once with
    // `code`, its output flushed, so that static destruction frees nothing
    // under that callback.
    static int EndProcess(int code);

protected:
    // On the worker, without the lock, first of all: open the platform device.
    // May take long, or never return.
    virtual bool OpenPlatform() = 0;
    // Under `lock`, as Close begins: blocks the platform still holds are the owner's again.
    virtual void ReturnQueued() = 0;
    // On the worker, without the lock, when the owner's callback has begun the
    // close: make the platform let go of the blocks given back, if it still reads them.
    virtual void StopFromCallback() {}
    // On the worker after its last callback, without the lock, when
    // OpenPlatform succeeded: stop and close the platform device. May take
    // long, or never return.
    virtual void ClosePlatform() = 0;
    // Under `lock`: the platform device needs the worker (it went away, say).
    virtual bool NeedsRepair() const { return false; }
    // On the worker, with `lock` held in `guard`, when NeedsRepair: one step of
    // mending the platform device. May unlock meanwhile; returns with the lock
    // held, and soon when `closed` is set.
    virtual void Repair(std::unique_lock<std::mutex>& guard) {}
    // On the worker, without the lock, as its thread ends (whether or not the
    // open succeeded): let go of what the platform keeps for this thread.
    virtual void LeaveWorkerThread() {}

private:
    static void Run(std::shared_ptr<WaveOutWorker> device);
    // The owner's callback, on the worker: nothing it throws leaves the worker.
    void CallOwner(WaveHeader* header);

    WaveOutDevice* asDevice = nullptr;  // this device as its owner knows it
    std::thread::id worker;
    bool opening = true;                   // the worker is still in OpenPlatform
    bool opened = false;                   // and what came of it
    std::atomic<bool> openGivenUp{false};  // its open took too long: clean-up waits for it no more
};

// What every platform's driver has in common: one instance, never destroyed (an abandoned
// device's late callback may still call it), whose Close is the device's own. Device is the
// platform's WaveOutDevice, derived from WaveOutWorker.
template <class Driver, class Device>
class WaveOutDriverBase : public WaveOutDriver {
public:
    static WaveOutDriver* Get() {
        static Driver* driver = new Driver;
        return driver;
    }
    // From the worker (inside the owner's callback) or from any other thread.
    bool Close(WaveOutDevice* device) override { return device != nullptr && static_cast<Device*>(device)->Close(); }
};
