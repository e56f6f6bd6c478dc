// The keyboard as the platform has it: the state of each key, characters
// made from key messages (TranslateMessage), and accelerator tables that
// turn key presses into commands.
#pragma once

#include <span>

#include "platform/user/User.h"
#include "platform/win32/Types.h"

#ifndef VPLAT_HACCEL
#define VPLAT_HACCEL
VPLAT_DECLARE_HANDLE(HACCEL);
#endif

#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106

// Accelerator flags.
#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};

// The high bit set while the key is down, the low bit toggled by each press
// (Caps Lock's state). Any thread; the state is the process's.
SHORT GetKeyState(int virtualKey);
SHORT GetAsyncKeyState(int virtualKey);

// A new table of the resource registered under the id (shared handle of the
// id, never destroyed); NULL when there is none.
HACCEL LoadAcceleratorsA(HINSTANCE instance, LPCSTR name);
HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
// A WM_KEYDOWN or WM_SYSKEYDOWN (virtual-key entries, with exactly the
// entry's Shift, Ctrl and Alt held) or WM_CHAR (character entries) that the
// table holds is sent to the window as WM_COMMAND with the entry's command
// and 1 in the high word of wParam; TRUE then, and the message is used up.
int TranslateAcceleratorA(HWND hwnd, HACCEL table, const MSG* msg);
#define LoadAccelerators LoadAcceleratorsA
#define TranslateAccelerator TranslateAcceleratorA

namespace vplat {

// Registers (or replaces) the accelerator table of a resource id; the
// entries are copied.
void registerAcceleratorTable(UINT id, std::span<const ACCEL> entries);

// Presses or releases a key for GetKeyState (the test driver's and the
// display's keyboard).
void setKeyDown(int virtualKey, bool down);

// The character a key gives with the keys held now, as the platform's US
// keyboard layout has it (Ctrl with a letter gives its control code); 0 for
// keys that give none.
unsigned char characterOfKey(UINT virtualKey);

}  // namespace vplat
