#include "WaveOutWorker.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// How long an open waits for the platform device (a sound server that does
// not answer holds it for ever), how long clean-up lets an owner finish
// closing its stream, and how long a close waits for the device's worker to
// leave its callback and close the platform device. Together the last two
// bound clean-up, whatever the device does.
const auto kOpenWait = std::chrono::milliseconds(1000);
const auto kOwnerCloseWait = std::chrono::milliseconds(400);
const auto kWorkerExitWait = std::chrono::milliseconds(500);

// Devices whose worker still runs. Never destroyed: a worker may outlive
// static destruction if a close timed out.
struct Registry {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::shared_ptr<WaveOutWorker>> devices;
};

Registry& GetRegistry() {
    static Registry* registry = new Registry;
    return *registry;
}

bool IsRegistered(Registry& r, const WaveOutWorker* device) {
    return std::any_of(r.devices.begin(), r.devices.end(),
                       [device](const std::shared_ptr<WaveOutWorker>& d) { return d.get() == device; });
}

void Unregister(const std::shared_ptr<WaveOutWorker>& device) {
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> registryGuard(r.lock);
    r.devices.erase(std::remove(r.devices.begin(), r.devices.end(), device), r.devices.end());
    r.changed.notify_all();
}

}  // namespace

bool WaveOutWorker::Open(const std::shared_ptr<WaveOutWorker>& device, WaveOutDevice* asDevice) {
    Registry& r = GetRegistry();
    {
        std::lock_guard<std::mutex> registryGuard(r.lock);
        r.devices.push_back(device);
    }
    std::unique_lock<std::mutex> guard(device->lock);
    device->asDevice = asDevice;
    std::thread worker(Run, device);
    device->worker = worker.get_id();
    worker.detach();
    if (device->wake.wait_for(guard, kOpenWait, [&] { return !device->opening; })) return device->opened;
    // Still opening: the worker closes what the open brings, if it ever returns.
    device->closed = true;
    device->openGivenUp = true;
    return false;
}

void WaveOutWorker::CallOwner(WaveHeader* header) {
    try {
        callback(asDevice, kWaveOutDone, instance, reinterpret_cast<uintptr_t>(header), 0);
    } catch (...) {
        // The owner's to handle (a block it could not refill is its loss); a
        // worker that let it through would end the process.
    }
}

void WaveOutWorker::Run(std::shared_ptr<WaveOutWorker> device) {
    const bool opened = device->OpenPlatform();
    // A failed open leaves nothing running: gone from the registry before the owner hears of it.
    if (!opened) {
        device->LeaveWorkerThread();
        Unregister(device);
    }
    std::unique_lock<std::mutex> guard(device->lock);
    device->opening = false;
    device->opened = opened;
    device->wake.notify_all();
    if (!opened) return;
    for (;;) {
        device->wake.wait(guard, [&] { return device->closed || !device->done.empty() || device->NeedsRepair(); });
        if (device->closed) break;
        if (device->done.empty()) {
            device->Repair(guard);
            continue;
        }
        WaveHeader* header = device->done.front();
        device->done.pop_front();
        guard.unlock();
        device->CallOwner(header);
        guard.lock();
    }
    guard.unlock();
    // From here on nothing of the owner's is touched: only the device, kept
    // alive by this thread, and the registry, which is never destroyed.
    device->ClosePlatform();
    device->LeaveWorkerThread();
    Unregister(device);
}

bool WaveOutWorker::Close() {
    std::shared_ptr<WaveOutWorker> self = shared_from_this();
    bool first = false;
    bool onWorker = false;
    {
        std::lock_guard<std::mutex> guard(lock);
        onWorker = std::this_thread::get_id() == worker;
        first = !closed;
        if (first) {
            closed = true;
            done.clear();
            ReturnQueued();
        }
    }
    wake.notify_all();
    // Inside the owner's callback: the worker closes the device once it has returned.
    if (onWorker) {
        if (first) StopFromCallback();
        return true;
    }
    Registry& r = GetRegistry();
    std::unique_lock<std::mutex> registryGuard(r.lock);
    return r.changed.wait_for(registryGuard, kWorkerExitWait, [&] { return !IsRegistered(r, this); });
}

void WaveOutWorker::CloseRemaining() {
    std::vector<std::shared_ptr<WaveOutWorker>> remaining;
    {
        Registry& r = GetRegistry();
        // An owner that is closing its stream closes the device itself within a few blocks' time.
        // A device whose open was given up on is waited for no more: it may never return.
        auto settled = [&] {
            return std::all_of(r.devices.begin(), r.devices.end(),
                               [](const std::shared_ptr<WaveOutWorker>& d) { return d->openGivenUp.load(); });
        };
        std::unique_lock<std::mutex> registryGuard(r.lock);
        r.changed.wait_for(registryGuard, kOwnerCloseWait, settled);
        remaining = r.devices;
    }
    for (const std::shared_ptr<WaveOutWorker>& device : remaining)
        if (!device->openGivenUp) device->Close();
}

bool WaveOutWorker::IfNoneRunning(const std::function<void()>& action) {
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> registryGuard(r.lock);
    if (!r.devices.empty()) return false;
    action();
    return true;
}

int WaveOutWorker::EndProcess(int code) {
    if (IfNoneRunning([] {})) return code;
    std::fflush(nullptr);
    std::_Exit(code);
}
