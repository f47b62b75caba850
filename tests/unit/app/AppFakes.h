/*
 * Replaces the framework's system, window, input, wave output and debugger with in-memory versions
 * that a test steers through public fields. The fixture owns one call log, and the system, window
 * and input fakes hold a reference to it, so their entries stand in the order the calls were made.
 * Debugger lines, error boxes' texts and debug output are kept in lists of their own. SetUp
 * installs the fakes before the test body, and TearDown shuts the application down before it takes
 * them out again. The folder and file helpers work without the fixture.
 */
#pragma once
// Stand-ins for the framework's services, all writing into one call log so a
// test can check the order across them.
#include <gtest/gtest.h>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include "app/KivaApp.h"
#include "tarn/Tarn.h"

using CallLog = std::vector<std::string>;

class FakeSystem : public System {
public:
    explicit FakeSystem(CallLog& callLog) : log(callLog) {}
    bool GetModulePath(std::string& path) override {
        // Throws a plain int, which a handler for std::exception does not catch; only a catch for
        // int or a catch-all stops it.
        if (throwFromModulePath) throw 7;
        // On this failure the caller's string is left as it was.
        if (!modulePathWhole) return false;
        path = modulePath;
        return true;
    }
    const char* GetProcessCommandLine() override { return processCommandLine.c_str(); }
    bool SetCurrentDirectory(const char* path) override {
        // Logged before the attempt, so a change of folder that fails is in the log too. The
        // change itself is real and affects the whole process.
        log.push_back(std::string("cd ") + path);
        std::error_code error;
        std::filesystem::current_path(path, error);
        return !error;
    }
    void OutputDebugString(const char* text) override { debugOutput.push_back(text); }
    void ShowErrorBox(const char* text, const char* caption) override {
        log.push_back("box");
        boxes.push_back({text, caption});
    }
    bool ClaimInstance(const char* name) override {
        log.push_back(std::string("claim ") + name);
        // True means the name was free and is now ours; setting instanceClaimed plays a second
        // copy finding the first one running.
        return !instanceClaimed;
    }
    bool FindTopLevelWindow(const char* title) override {
        log.push_back(std::string("find ") + title);
        return windowFound;
    }
    void ShowCursor(bool show) override { log.push_back(show ? "cursor on" : "cursor off"); }
    void* GetModuleHandle() override { return nullptr; }
    void KeepFailureLine(const char* line, bool written) override { keptLines.push_back({line, written}); }
    unsigned RandomSeedSalt() override { return seedSalt; }

    struct Box {
        std::string text, caption;
    };
    CallLog& log;
    std::string modulePath = "kiva";
    std::string processCommandLine = "kiva";
    bool windowFound = false;
    bool instanceClaimed = false;  // by another process
    bool throwFromModulePath = false;
    bool modulePathWhole = true;
    std::vector<std::string> debugOutput;
    std::vector<Box> boxes;
    std::vector<std::pair<std::string, bool>> keptLines;  // each line handed on, and whether it was written
    unsigned seedSalt = 0;
};

class FakeWindow : public Window {
public:
    explicit FakeWindow(CallLog& callLog) : log(callLog) {}
    bool Create(const String& title) override {
        log.push_back(std::string("create ") + title.GetText());
        return createSucceeds;
    }
    void Show() override { log.push_back("show"); }
    void Activate() override { log.push_back("activate"); }
    void AddListener(Pointer<WindowListener> listener) override {
        log.push_back("window listener");
        listeners.push_back(listener);
    }
    void Close() override {}

    CallLog& log;
    // False by default, so a test that needs start-up to get past window creation has to set it.
    bool createSucceeds = false;
    std::vector<Pointer<WindowListener>> listeners;
};

class FakeInput : public Input {
public:
    explicit FakeInput(CallLog& callLog) : log(callLog) {}
    // Keys count as held for as long as their code is in the set; the test inserts and erases them
    // itself.
    bool IsKeyDown(int keyCode) override { return keys.count(keyCode) != 0; }
    bool IsFirstButtonDown() override { return firstButton; }
    bool IsSecondButtonDown() override { return secondButton; }
    void AddListener(Pointer<InputListener> listener) override {
        log.push_back("input listener");
        listeners.push_back(listener);
    }
    void GetPointerPosition(int& x, int& y) override {
        x = pointerX;
        y = pointerY;
    }
    bool KeysReachListeners() override { return keysReach; }

    CallLog& log;
    std::set<int> keys;
    bool firstButton = false, secondButton = false;
    int pointerX = 0, pointerY = 0;
    bool keysReach = true;
    std::vector<Pointer<InputListener>> listeners;
};

// No wave output to be had: the audio start fails quietly into the log.
class NoWaveOut : public WaveOutDriver {
public:
    // Leaves the caller's device pointer untouched, so only the return value tells of the failure.
    bool Open(WaveOutDevice**, const WaveFormat&, WaveOutCallback, uintptr_t) override { return false; }
    bool PrepareHeader(WaveOutDevice*, WaveHeader*) override { return false; }
    bool Write(WaveOutDevice*, WaveHeader*) override { return false; }
    bool UnprepareHeader(WaveOutDevice*, WaveHeader*) override { return false; }
    bool Close(WaveOutDevice*) override { return false; }
};

// Keeps every line, tagged with its kind.
class RecordingDebugger : public Debugger {
public:
    void Print(const char* format, ...) override {
        va_list args;
        va_start(args, format);
        Record("print: ", format, args);
        va_end(args);
    }
    void PrintError(const char* format, ...) override {
        va_list args;
        va_start(args, format);
        Record("error: ", format, args);
        va_end(args);
    }
    std::vector<std::string> lines;

private:
    // Takes a va_list so that both variadic methods can share it; they keep va_start and va_end to
    // themselves. Text beyond 4095 characters is cut off, and the kind is put in front afterwards,
    // so it takes none of that room.
    void Record(const char* kind, const char* format, va_list args) {
        char line[4096];
        std::vsnprintf(line, sizeof line, format, args);
        lines.push_back(std::string(kind) + line);
    }
};

// A fresh folder of its own, entered for the test's length.
class TempFolder {
public:
    // The old folder is noted before anything changes. The new one is named after the running
    // test, so test Starts of suite App gets kiva_app_App_Starts, and tests with different names
    // do not share files.
    TempFolder() : previous(std::filesystem::current_path()) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("kiva_app_") + (info ? info->test_suite_name() : "x") + "_" +
                           (info ? info->name() : "y");
        // Names of parameterized and typed tests contain slashes, which would otherwise turn into
        // nested folders: Suite/0 becomes Suite_0.
        for (char& c : name)
            if (c == '/') c = '_';
        path = std::filesystem::temp_directory_path() / name;
        // Clears what an earlier run that never reached the destructor may have left, so the test
        // starts with an empty folder.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        std::filesystem::current_path(path);
    }
    ~TempFolder() {
        // Goes back first, so that the process is not left standing in a deleted folder. The
        // removal uses the overload with an error code because an exception leaving a destructor
        // would end the program.
        std::filesystem::current_path(previous);
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string File(const char* name) const { return (path / name).string(); }

    std::filesystem::path previous;
    std::filesystem::path path;
};

// Reads in binary, so line endings arrive as they are on disk. A file that cannot be opened gives
// an empty string, the same as an empty file; check that it exists where the difference matters.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Installs the fakes for one test and puts the framework back afterwards.
class FrameworkFakes : public ::testing::Test {
protected:
    // The log is declared ahead of the fakes, so it is built before they bind to it and outlives
    // them.
    FrameworkFakes() : system(log), window(log), input(log) {}
    void SetUp() override {
        Tarn::SetSystem(&system);
        Tarn::SetWindow(&window);
        Tarn::SetInput(&input);
        Tarn::SetWaveOut(&waveOut);
        // The raw pointer is kept only so that tests can read the recorded lines; ownership passes
        // to the Pointer on the next line, so nothing here deletes it.
        debugger = new RecordingDebugger;
        Tarn::SetDebugger(Pointer<Debugger>(debugger));
        Tarn::SetCommandLine(String());
    }
    void TearDown() override {
        // Shutdown comes first because it may still call the services, and the fakes have to be in
        // place to receive that.
        GetApp().Shutdown();
        Tarn::SetDebugger(nullptr);
        Tarn::SetSystem(nullptr);
        Tarn::SetWindow(nullptr);
        Tarn::SetInput(nullptr);
        Tarn::SetWaveOut(nullptr);
        // Puts the regular application back in case the test installed another one, so that the
        // next test does not inherit it.
        Tarn::SetApplication(&GetApp());
    }

    CallLog log;
    FakeSystem system;
    FakeWindow window;
    FakeInput input;
    NoWaveOut waveOut;
    RecordingDebugger* debugger = nullptr;  // held by the framework
};
