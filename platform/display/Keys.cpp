// X key symbols as the platform's virtual keys and characters.
#define XK_MISCELLANY
#define XK_LATIN1
#define XK_XKB_KEYS
#include <X11/keysymdef.h>

#include <string>

#include "platform/display/Internal.h"

namespace vplat::display {

namespace {

// Turns an X key symbol into two independent answers: the platform's virtual key and the UTF-8
// text the key gives. virtualKeyOf works out letters, digits, function keys and keypad digits by
// arithmetic and looks the rest up in a table of pairs. textOfKeysym has its own rules and encodes
// through appendUtf8, so a symbol may have one answer without the other. Both work on constant
// data alone and keep no state between calls.
struct KeyPair {
    unsigned long keysym;
    UINT vk;
};

// Several symbols may share a virtual key: left and right Shift both give 0x10, and the keypad's
// Home gives the same 0x24 as the Home key.
constexpr KeyPair kKeys[] = {
    {XK_BackSpace, 0x08},    {XK_Tab, 0x09},        {XK_ISO_Left_Tab, 0x09}, {XK_Return, 0x0D},
    {XK_KP_Enter, 0x0D},     {XK_Shift_L, 0x10},    {XK_Shift_R, 0x10},      {XK_Control_L, 0x11},
    {XK_Control_R, 0x11},    {XK_Alt_L, 0x12},      {XK_Alt_R, 0x12},        {XK_Pause, 0x13},
    {XK_Caps_Lock, 0x14},    {XK_Escape, 0x1B},     {XK_space, 0x20},        {XK_Prior, 0x21},
    {XK_Next, 0x22},         {XK_End, 0x23},        {XK_Home, 0x24},         {XK_Left, 0x25},
    {XK_Up, 0x26},           {XK_Right, 0x27},      {XK_Down, 0x28},         {XK_Print, 0x2C},
    {XK_Insert, 0x2D},       {XK_Delete, 0x2E},     {XK_KP_Delete, 0x2E},    {XK_Menu, 0x5D},
    {XK_KP_Multiply, 0x6A},  {XK_KP_Add, 0x6B},     {XK_KP_Subtract, 0x6D},  {XK_KP_Decimal, 0x6E},
    {XK_KP_Divide, 0x6F},    {XK_Num_Lock, 0x90},   {XK_Scroll_Lock, 0x91},  {XK_semicolon, 0xBA},
    {XK_equal, 0xBB},        {XK_comma, 0xBC},      {XK_minus, 0xBD},        {XK_period, 0xBE},
    {XK_slash, 0xBF},        {XK_grave, 0xC0},      {XK_bracketleft, 0xDB},  {XK_backslash, 0xDC},
    {XK_bracketright, 0xDD}, {XK_apostrophe, 0xDE}, {XK_KP_Home, 0x24},      {XK_KP_End, 0x23},
    {XK_KP_Left, 0x25},      {XK_KP_Up, 0x26},      {XK_KP_Right, 0x27},     {XK_KP_Down, 0x28},
    {XK_KP_Prior, 0x21},     {XK_KP_Next, 0x22},    {XK_KP_Insert, 0x2D},
};

// Appends one code point as one to four bytes, with six bits in each trailing byte: 0xE9 gives C3
// A9 and 0x20AC gives E2 82 AC. From 0x110000 on, past the end of Unicode, nothing is appended.
void appendUtf8(std::string& out, unsigned long c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x110000) {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

UINT virtualKeyOf(unsigned long keysym) {
    // Both cases of a letter give one key, that of the capital: XK_a and XK_A both give 0x41.
    if (keysym >= XK_a && keysym <= XK_z)
        return static_cast<UINT>('A' + (keysym - XK_a));
    if (keysym >= XK_A && keysym <= XK_Z)
        return static_cast<UINT>(keysym);
    if (keysym >= XK_0 && keysym <= XK_9)
        return static_cast<UINT>(keysym);
    // Function keys are consecutive on both sides, so F5 gives 0x70 + 4 = 0x74.
    if (keysym >= XK_F1 && keysym <= XK_F24)
        return static_cast<UINT>(0x70 + (keysym - XK_F1));
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
        return static_cast<UINT>(0x60 + (keysym - XK_KP_0));
    for (const KeyPair& k : kKeys)
        if (k.keysym == keysym)
            return k.vk;
    return 0;
}

std::string textOfKeysym(unsigned long keysym) {
    std::string out;
    switch (keysym) {
        // These symbols lie outside the ranges below and would give no text without their own
        // cases. Enter gives a carriage return, not a line feed.
        case XK_BackSpace:
            return "\b";
        case XK_Tab:
            return "\t";
        case XK_Return:
        case XK_KP_Enter:
            return "\r";
        case XK_Escape:
            return "\x1b";
        default:
            break;
    }
    // Latin-1 symbols are their own code points; Unicode ones carry theirs.
    if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF))
        appendUtf8(out, keysym);
    else if ((keysym & 0xFF000000) == 0x01000000)
        appendUtf8(out, keysym & 0x00FFFFFF);
    else if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
        appendUtf8(out, '0' + (keysym - XK_KP_0));
    return out;
}

}  // namespace vplat::display
