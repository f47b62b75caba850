// Linked into each plug-in module: its calls into the framework are bound, when first made,
// to the program that loaded it (the process's executable), whatever that program's file is
// called. Users rename screen savers; an import by file name would then find nothing.
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <delayimp.h>

namespace {

FARPROC WINAPI BindToProgram(unsigned notification, PDelayLoadInfo) {
    if (notification == dliNotePreLoadLibrary) return reinterpret_cast<FARPROC>(GetModuleHandleW(nullptr));
    return nullptr;  // everything else the usual way
}

}  // namespace

// Declared by delayimp.h (C linkage); the delay-load helper asks it first.
PfnDliHook __pfnDliNotifyHook2 = BindToProgram;
