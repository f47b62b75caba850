#pragma once
// The few windows.h names the winmm wave-out device uses, for building it
// natively against the scripted winmm of this test (ScriptedWinMm.h).
#include <cstdint>

typedef unsigned int UINT;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef uintptr_t DWORD_PTR;
typedef char* LPSTR;
#define CALLBACK
