/*
 * Lets wave-out code compile and link without the Windows SDK, giving the device and the scripted
 * winmm one shared set of structures, messages and result codes.
 */
#pragma once
// The winmm wave-out names the device uses, in winmm's shapes; the functions
// are the scripted winmm of this test (ScriptedWinMm.cpp).
#include "windows.h"

typedef UINT MMRESULT;
// Left incomplete here, so a handle is a pointer type of its own that can be passed and compared
// but not dereferenced.
struct HWAVEOUT__;
typedef HWAVEOUT__* HWAVEOUT;

struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};

struct WAVEHDR {
    LPSTR lpData;
    DWORD dwBufferLength;
    DWORD dwBytesRecorded;
    DWORD_PTR dwUser;
    // A mix of the WHDR_ bits below, each set and cleared on its own: prepared and queued is 0x12,
    // prepared and done 0x03.
    DWORD dwFlags;
    DWORD dwLoops;
    WAVEHDR* lpNext;
    DWORD_PTR reserved;
};

#define WAVE_MAPPER ((UINT)-1)
#define CALLBACK_FUNCTION 0x00030000u
#define MMSYSERR_NOERROR 0u
#define MMSYSERR_INVALHANDLE 5u
#define MMSYSERR_INVALPARAM 11u
#define WAVERR_STILLPLAYING 33u
#define WOM_OPEN 0x3BB
#define WOM_CLOSE 0x3BC
#define WOM_DONE 0x3BD
#define WHDR_DONE 0x01u
#define WHDR_PREPARED 0x02u
#define WHDR_INQUEUE 0x10u

MMRESULT waveOutOpen(HWAVEOUT* handle, UINT device, const WAVEFORMATEX* format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags);
MMRESULT waveOutPrepareHeader(HWAVEOUT handle, WAVEHDR* header, UINT size);
MMRESULT waveOutWrite(HWAVEOUT handle, WAVEHDR* header, UINT size);
MMRESULT waveOutUnprepareHeader(HWAVEOUT handle, WAVEHDR* header, UINT size);
MMRESULT waveOutReset(HWAVEOUT handle);
MMRESULT waveOutClose(HWAVEOUT handle);
