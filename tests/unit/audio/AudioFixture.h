/*
 * Gives audio tests a known starting state and a record of the error lines. AudioTest installs the
 * recorder before it resets the application's audio, and afterwards resets the audio again before
 * it removes the driver and the debugger. Clips borrow bytes that the test owns.
 */
#pragma once
#include <gtest/gtest.h>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>
#include "app/KivaApp.h"
#include "audio/AudioStream.h"

// Keeps every PrintError line, from any thread.
class RecordingDebugger : public Debugger {
public:
    void Print(const char*, ...) override {}
    void PrintError(const char* format, ...) override {
        char line[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        // The line is formatted on the caller's own stack, so only the shared list needs the lock.
        std::lock_guard<std::mutex> guard(lock);
        errors.push_back(line);
    }
    std::vector<std::string> Errors() {
        std::lock_guard<std::mutex> guard(lock);
        return errors;
    }

private:
    std::mutex lock;
    std::vector<std::string> errors;
};

// A clip over bytes of the test's own.
struct FakeClip {
    FakeClip(std::vector<uint8_t> s) : bytes(std::move(s)) {
        clip.samples = bytes.data();
        clip.length = static_cast<uint32_t>(bytes.size());
    }
    ~FakeClip() {
        // The vector owns these bytes. The clip is destroyed after this body, and with a null
        // pointer it has nothing to free.
        clip.samples = nullptr;
        clip.length = 0;
        clip.loaded = false;
    }
    std::vector<uint8_t> bytes;
    SoundClip clip;
};

// The application's audio state emptied around each test, errors recorded.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        recorder = Pointer<RecordingDebugger>(new RecordingDebugger);
        Tarn::SetDebugger(recorder);
        GetApp().ResetAudio();
    }
    void TearDown() override {
        GetApp().ResetAudio();
        Tarn::SetWaveOut(nullptr);
        Tarn::SetDebugger(nullptr);
    }
    std::vector<std::string> Errors() { return recorder->Errors(); }

    Pointer<RecordingDebugger> recorder;
};
