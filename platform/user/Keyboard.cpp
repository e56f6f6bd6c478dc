// Key states, characters of keys and accelerator tables.
#include "platform/user/Keyboard.h"

#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "platform/user/Observer.h"
#include "platform/user/User.h"

namespace {

// Turns key presses into characters and commands, using one record of held and toggled keys for
// the whole process. setKeyDown feeds that record; TranslateMessage and TranslateAcceleratorA read
// it to learn the modifiers, the first posting character messages and the second sending
// WM_COMMAND for a matching table entry. Accelerator tables live in a separate store, where those
// registered under a resource id keep one handle for good. Each store has its own mutex, and
// neither is held while messages are posted or sent.
constexpr int kShift = 0x10;
constexpr int kControl = 0x11;
constexpr int kMenu = 0x12;
constexpr int kCapital = 0x14;

// A key in toggled is in its "on" state, as with Caps Lock; this is kept for every key and does
// not depend on whether the key is held now.
struct KeyState {
    std::mutex mutex;
    std::set<int> down;
    std::set<int> toggled;
};

KeyState& keys() {
    static KeyState* k = new KeyState;
    return *k;
}

// Tables made at run time are found only by handle; those of a resource also through their id.
// Both kinds draw handles from next.
struct Tables {
    std::mutex mutex;
    std::map<uintptr_t, std::vector<ACCEL>> tables;  // by handle
    std::map<UINT, uintptr_t> resources;             // resource id -> handle
    uintptr_t next = 0x30000;
};

Tables& tables() {
    static Tables* t = new Tables;
    return *t;
}

// Takes the key lock through GetKeyState, so it must not be called with that lock held.
bool held(int key) {
    return (GetKeyState(key) & 0x8000) != 0;
}

// The shifted characters of the digit row and the punctuation keys.
unsigned char shiftedOf(unsigned char c) {
    // The two strings match position by position, in the US layout: ';' and ':' both stand at
    // index 15. A change to one needs the same change in the other.
    static const char* plain = "1234567890-=[]\\;',./`";
    static const char* shifted = "!@#$%^&*()_+{}|:\"<>?~";
    for (int i = 0; plain[i]; ++i)
        if (plain[i] == c)
            return static_cast<unsigned char>(shifted[i]);
    return c;
}

// Gives the unshifted US character of a punctuation key, or 0 for a key that has none.
unsigned char oemOf(UINT key) {
    switch (key) {
        case 0xBA:
            return ';';
        case 0xBB:
            return '=';
        case 0xBC:
            return ',';
        case 0xBD:
            return '-';
        case 0xBE:
            return '.';
        case 0xBF:
            return '/';
        case 0xC0:
            return '`';
        case 0xDB:
            return '[';
        case 0xDC:
            return '\\';
        case 0xDD:
            return ']';
        case 0xDE:
            return '\'';
        default:
            return 0;
    }
}

}  // namespace

SHORT GetKeyState(int virtualKey) {
    KeyState& k = keys();
    std::lock_guard<std::mutex> g(k.mutex);
    // The high bit says the key is down and makes the result negative; the low bit carries the
    // toggle.
    SHORT s = k.down.count(virtualKey) ? static_cast<SHORT>(0x8000) : 0;
    if (k.toggled.count(virtualKey))
        s |= 1;
    return s;
}

SHORT GetAsyncKeyState(int virtualKey) {
    // Reads the same record as GetKeyState but leaves out the toggle bit.
    return static_cast<SHORT>(GetKeyState(virtualKey) & 0x8000);
}

void vplat::setKeyDown(int virtualKey, bool down) {
    KeyState& k = keys();
    std::lock_guard<std::mutex> g(k.mutex);
    const bool was = k.down.count(virtualKey) != 0;
    if (down) {
        k.down.insert(virtualKey);
        // Only the step from up to down flips the toggle, so a repeated down while the key is held
        // changes nothing. erase returns 0 if the key was off, and then it is switched on; if it
        // was on, the erase has already switched it off.
        if (!was && !k.toggled.erase(virtualKey))
            k.toggled.insert(virtualKey);
    } else {
        k.down.erase(virtualKey);
    }
}

unsigned char vplat::characterOfKey(UINT key) {
    const bool shift = held(kShift);
    const bool control = held(kControl);
    if (key >= 'A' && key <= 'Z') {
        // Control wins over Shift and Caps Lock: Ctrl+A gives 1 and Ctrl+Z gives 26.
        if (control)
            return static_cast<unsigned char>(key - 'A' + 1);
        // Shift and Caps Lock cancel each other, so with both on the letter is lower case.
        const bool upper = shift != ((GetKeyState(kCapital) & 1) != 0);
        return static_cast<unsigned char>(upper ? key : key - 'A' + 'a');
    }
    // Beyond the letters, Control leaves only Enter with a character, a line feed.
    if (control)
        return key == 0x0D ? '\n' : 0;
    if (key >= '0' && key <= '9')
        return shift ? shiftedOf(static_cast<unsigned char>(key)) : static_cast<unsigned char>(key);
    if (key >= 0x60 && key <= 0x69)  // the number pad
        return static_cast<unsigned char>('0' + key - 0x60);
    switch (key) {
        case 0x08:
        case 0x09:
        case 0x0D:
        case 0x1B:
        case 0x20:
            return static_cast<unsigned char>(key);
        default:
            break;
    }
    // Keys without a character, such as arrows and function keys, end up here as 0, which
    // TranslateMessage takes as nothing to post.
    const unsigned char oem = oemOf(key);
    return shift && oem ? shiftedOf(oem) : oem;
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    const UINT charMessage = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    // The bits above 32 may carry characters and must not reach the posted message.
    const LPARAM bits = msg->lParam & 0xFFFFFFFF;
    // A real keyboard names the characters of its keys (see Observer.h).
    if (msg->lParam & vplat::kKeyCharsGiven) {
        // Up to two characters sit in bits 32 to 39 and 40 to 47, posted in that order; a zero
        // byte means none. The message counts as translated even if both are zero.
        for (int shift : {32, 40}) {
            const auto ch = static_cast<unsigned char>(msg->lParam >> shift);
            if (ch)
                PostMessageA(msg->hwnd, charMessage, ch, bits);
        }
        return TRUE;
    }
    const unsigned char ch = vplat::characterOfKey(static_cast<UINT>(msg->wParam));
    if (!ch)
        return FALSE;
    PostMessageA(msg->hwnd, charMessage, ch, bits);
    return TRUE;
}

void vplat::registerAcceleratorTable(UINT id, std::span<const ACCEL> entries) {
    Tables& t = tables();
    std::lock_guard<std::mutex> g(t.mutex);
    auto it = t.resources.find(id);
    // Registering an id again keeps its handle and replaces the entries, so an HACCEL loaded
    // earlier uses the new table.
    const uintptr_t handle = it != t.resources.end() ? it->second : t.next++;
    t.resources[id] = handle;
    t.tables[handle].assign(entries.begin(), entries.end());
}

// The instance is ignored, and only numeric resource ids are known; a name given as text yields
// null.
HACCEL LoadAcceleratorsA(HINSTANCE, LPCSTR name) {
    if (!name || !IS_INTRESOURCE(name))
        return nullptr;
    Tables& t = tables();
    std::lock_guard<std::mutex> g(t.mutex);
    auto it = t.resources.find(static_cast<UINT>(reinterpret_cast<uintptr_t>(name)));
    return it == t.resources.end() ? nullptr : reinterpret_cast<HACCEL>(it->second);
}

HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count) {
    if (!entries || count <= 0)
        return nullptr;
    Tables& t = tables();
    std::lock_guard<std::mutex> g(t.mutex);
    const uintptr_t handle = t.next++;
    t.tables[handle].assign(entries, entries + count);
    return reinterpret_cast<HACCEL>(handle);
}

BOOL DestroyAcceleratorTable(HACCEL table) {
    Tables& t = tables();
    std::lock_guard<std::mutex> g(t.mutex);
    const auto handle = reinterpret_cast<uintptr_t>(table);
    // Every load of a resource returns the same handle, so destroying it for one user would take
    // it from the others.
    for (const auto& [id, h] : t.resources)
        if (h == handle)
            return TRUE;  // the shared table of a resource stays
    return t.tables.erase(handle) ? TRUE : FALSE;
}

int TranslateAcceleratorA(HWND hwnd, HACCEL table, const MSG* msg) {
    if (!hwnd || !table || !msg)
        return 0;
    const bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    const bool character = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    if (!keyDown && !character)
        return 0;
    // A copy, so the lock is free during SendMessageA and a command handler may change or destroy
    // the table.
    std::vector<ACCEL> entries;
    {
        Tables& t = tables();
        std::lock_guard<std::mutex> g(t.mutex);
        auto it = t.tables.find(reinterpret_cast<uintptr_t>(table));
        if (it == t.tables.end())
            return 0;
        entries = it->second;
    }
    // WM_SYSKEYDOWN counts as Alt even if the key record does not show it held.
    const BYTE mods = (held(kShift) ? FSHIFT : 0) | (held(kControl) ? FCONTROL : 0) |
                      (held(kMenu) || msg->message == WM_SYSKEYDOWN ? FALT : 0);
    for (const ACCEL& a : entries) {
        const bool virtualKey = (a.fVirt & FVIRTKEY) != 0;
        // Virtual-key entries answer only key-down messages and character entries only character
        // messages, so a number that is valid as both cannot match the wrong kind.
        if (virtualKey != keyDown || a.key != msg->wParam)
            continue;
        // Modifiers must match exactly: an entry for Ctrl+S does not fire on Ctrl+Shift+S.
        // Character entries skip this test, since the character already reflects Shift.
        if (virtualKey && (a.fVirt & (FSHIFT | FCONTROL | FALT)) != mods)
            continue;
        // The 1 in the high word marks the command as coming from an accelerator; command 100 is
        // sent as 0x10064. The first match ends the search, so of duplicate entries only the
        // earlier one fires.
        SendMessageA(hwnd, WM_COMMAND, static_cast<WPARAM>(a.cmd) | (WPARAM{1} << 16), 0);
        return 1;
    }
    return 0;
}
