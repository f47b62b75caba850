#pragma once
// Latches and gates for scripting an interleaving of threads in a test, and a
// way to see that a thread has gone to sleep inside a call without guessing
// with a delay. Header only: the stand-in device programs link nothing else.
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// Closed until Open; Wait blocks while closed. Counts the threads that reached it.
class Gate {
public:
    explicit Gate(bool open = true) : isOpen(open) {}
    void Open() {
        std::lock_guard<std::mutex> guard(lock);
        isOpen = true;
        changed.notify_all();
    }
    void Close() {
        std::lock_guard<std::mutex> guard(lock);
        isOpen = false;
    }
    void Wait() {
        std::unique_lock<std::mutex> guard(lock);
        ++arrived;
        changed.notify_all();
        changed.wait(guard, [this] { return isOpen; });
    }
    // Blocks until `count` threads in all have reached the gate.
    void AwaitArrivals(int count) {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [&] { return arrived >= count; });
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    bool isOpen;
    int arrived = 0;
};

inline pid_t CurrentThreadId() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

// The scheduler's state letter of one of our threads ('R' running, 'S' asleep, ...).
inline char ThreadState(pid_t tid) {
    // Plain reads: the file goes away, mid-read even, once the thread has ended.
    const std::string path = "/proc/self/task/" + std::to_string(tid) + "/stat";
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return '?';
    char text[512];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0) return '?';
    const std::string stat(text, static_cast<size_t>(n));
    const size_t end = stat.rfind(')');  // the name may hold spaces and parentheses
    return end == std::string::npos || end + 2 >= stat.size() ? '?' : stat[end + 2];
}

// Spins until `finished` is set or thread `tid` sleeps (waiting on a lock or a
// condition). A thread that is to wait inside a call is thereby seen waiting;
// one that returns at once is seen returned.
inline void AwaitAsleepOrFinished(pid_t tid, const std::atomic<bool>& finished) {
    while (!finished.load()) {
        const char state = ThreadState(tid);
        if (state == 'S' || state == 'D') return;
        std::this_thread::yield();
    }
}

// A thread that runs `body`, publishes its id first, and says when `body` has returned.
class ScriptedThread {
public:
    template <typename Body>
    explicit ScriptedThread(Body body)
        : thread([this, body] {
              tid.store(CurrentThreadId());
              body();
              finished.store(true);
          }) {
        while (tid.load() == 0) std::this_thread::yield();
    }
    ~ScriptedThread() {
        if (thread.joinable()) thread.join();
    }
    // Returns once the body has returned, or is asleep inside it.
    void AwaitAsleepOrFinished() const { ::AwaitAsleepOrFinished(tid.load(), finished); }
    bool Finished() const { return finished.load(); }
    void Join() { thread.join(); }

private:
    std::atomic<pid_t> tid{0};
    std::atomic<bool> finished{false};
    std::thread thread;
};
