// The control models behind the window classes of DialogManager.h: each
// keeps its state beside its window and sends the notifications the
// platform's control sends. For the files of this layer only.
#pragma once

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/mfc/CommonControls.h"

namespace vplat::mfc::ctl {

struct ControlState {
    virtual ~ControlState() = default;
    HFONT font = nullptr;
};

// The state of a control window; made at WM_NCCREATE, freed at WM_NCDESTROY.
void putState(HWND hwnd, std::unique_ptr<ControlState> state);
ControlState* getState(HWND hwnd);
void dropState(HWND hwnd);
template <class S>
S* stateOf(HWND hwnd) {
    ControlState* s = getState(hwnd);
    // The exact type, as every control's state is, is told without the
    // search of a cast.
    if (s && typeid(*s) == typeid(S))
        return static_cast<S*>(s);
    return dynamic_cast<S*>(s);
}

// WM_COMMAND with the code to the parent.
void notifyCommand(HWND control, WORD code);
// WM_NOTIFY to the parent; hdr is filled with the control and the code.
LRESULT notifyParent(HWND control, UINT code, NMHDR* hdr);

// The window text as stored by the window layer.
std::string textOf(HWND hwnd);
void setTextRaw(HWND hwnd, const std::string& text);

// Handles the messages every control treats alike (font, destruction);
// handled says whether the message was one of them.
LRESULT commonMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool* handled);

// The order of sorted lists: ASCII letters without case, other bytes by
// value (double-byte characters by their code, which in GBK follows the
// reading of the first level of characters).
int compareItems(const std::string& a, const std::string& b);
// The first item after start (-1: from the first), wrapping, that begins
// with text (exact: that equals it), letter case ignored; -1 when none.
int findItem(const std::vector<std::string>& items, int start, const char* text, bool exact);
// Where a new item goes in a sorted list: after the items that sort equal.
int sortedPosition(const std::vector<std::string>& items, const std::string& text);

LRESULT staticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT buttonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT editProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT richEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT listBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT comboBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT listViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT treeViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT tabProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT progressProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT dateTimeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT toolTipProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Item height of list boxes in pixels.
int listItemHeight(HWND hwnd);

}  // namespace vplat::mfc::ctl
