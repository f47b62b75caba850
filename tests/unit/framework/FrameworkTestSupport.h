/*
 * Gives the framework tests a log they can read back, a scratch folder and a System without
 * effects. CapturedLog and TempFolder act in their constructors and undo it in their destructors,
 * so the scope they stand in decides how long they hold. Messages are stored already formatted, so
 * a test compares the finished text.
 */
#pragma once
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>
#include "tarn/Tarn.h"

// Keeps every line it is given.
class CaptureDebugger : public Debugger {
public:
    std::vector<std::string> prints, errors;
    void Print(const char* format, ...) override {
        va_list args;
        va_start(args, format);
        prints.push_back(Format(format, args));
        va_end(args);
    }
    void PrintError(const char* format, ...) override {
        va_list args;
        va_start(args, format);
        errors.push_back(Format(format, args));
        va_end(args);
    }

private:
    // The caller starts and ends the argument list. A message is cut to 2047 characters and the
    // terminator, so a longer expected text would not match.
    static std::string Format(const char* format, va_list args) {
        char buffer[2048];
        std::vsnprintf(buffer, sizeof buffer, format, args);
        return buffer;
    }
};

// Installs a CaptureDebugger for one test and takes it away afterwards.
struct CapturedLog {
    // The test's own reference: the body of the destructor runs before members go, so the sink
    // outlives its time in the framework.
    Pointer<CaptureDebugger> log{new CaptureDebugger};
    CapturedLog() { Tarn::SetDebugger(Pointer<Debugger>(log.Get())); }
    // An earlier sink is not put back, so two of these do not nest.
    ~CapturedLog() { Tarn::SetDebugger(nullptr); }
};

// A fresh folder, removed with everything in it.
struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        // An array, not a pointer to a literal, because mkdtemp writes the folder's real name over
        // the X's.
        char pattern[] = "/tmp/tarn-test-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    // Replaces a file of the same name and keeps the bytes as they are, NULs and line ends
    // included. The full path comes back, ready to be passed on.
    std::string Write(const std::string& name, const std::string& text) const {
        std::filesystem::path file = path / name;
        std::FILE* f = std::fopen(file.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        return file.string();
    }
};

// A System that does nothing: a test overrides what it watches.
class QuietSystem : public System {
public:
    bool GetModulePath(std::string&) override { return false; }
    const char* GetProcessCommandLine() override { return ""; }
    bool SetCurrentDirectory(const char*) override { return true; }
    void OutputDebugString(const char*) override {}
    void ShowErrorBox(const char*, const char*) override {}
    bool ClaimInstance(const char*) override { return true; }
    bool FindTopLevelWindow(const char*) override { return false; }
    void ShowCursor(bool) override {}
    void* GetModuleHandle() override { return nullptr; }
    void KeepFailureLine(const char*, bool) override {}
    unsigned RandomSeedSalt() override { return 0; }
};
