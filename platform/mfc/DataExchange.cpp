/*
 * Copies values between dialog controls and variables, in the direction given by
 * m_bSaveAndValidate, and checks them on the way back. The DDX functions fetch the control through
 * PrepareCtrl or PrepareEditCtrl, which note it in the CDataExchange. A refusal shows a message
 * and then calls Fail, which uses that note to return the focus. The DDV functions take no control
 * id and rely on the same note, so a check belongs directly after the exchange of its control.
 * Once m_bFailed is set, the later calls in the list return without touching control or variable.
 */
#include "platform/mfc/DataExchange.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/mfc/App.h"
#include "platform/mfc/Wnd.h"

namespace {

// The control of an exchange that has not failed yet; null otherwise.
HWND controlFor(CDataExchange* dx, int id) {
    return dx->m_bFailed ? nullptr : dx->PrepareCtrl(id);
}

HWND editFor(CDataExchange* dx, int id) {
    return dx->m_bFailed ? nullptr : dx->PrepareEditCtrl(id);
}

// The platform's text with %1 and %2 filled.
std::string fill(const char* text, const std::string& a, const std::string& b = "") {
    // Only the first occurrence of each key is replaced, and a text without %2 simply ignores b.
    // With bounds 1 and 10, %1 becomes 1 and %2 becomes 10.
    std::string s(text);
    for (auto [key, value] : {std::pair<const char*, const std::string*>{"%1", &a}, {"%2", &b}}) {
        const size_t at = s.find(key);
        if (at != std::string::npos)
            s.replace(at, 2, *value);
    }
    return s;
}

void refuse(CDataExchange* dx, const std::string& text) {
    // The message comes before Fail, so that the focus is set on the control after the box has
    // closed.
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
    dx->Fail();
}

CString controlText(HWND h) {
    CString s;
    if (CWnd* w = CWnd::FromHandle(h))
        w->GetWindowText(s);
    return s;
}

bool blankOnly(const char* p) {
    while (*p == ' ' || *p == '\t') ++p;
    return *p == 0;
}

// A whole number with blanks around it, in range of the target; as the
// platform scans numbers for the exchange.
bool parseSigned(const char* text, long long lo, long long hi, long long* out) {
    // strtoll sets errno on overflow but does not clear it on success, so an old error would make
    // a good number look bad.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    // end == text means no digits were found, which also covers an empty control. " 42 " passes
    // with 42, while "42x" fails because something other than blanks follows the digits.
    if (end == text || errno || !blankOnly(end) || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

bool parseUnsigned(const char* text, unsigned long long hi, unsigned long long* out) {
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    // strtoull accepts a minus sign and wraps the value around: "-18446744073709551615" would come
    // back as 1 and pass the range check. The sign is therefore refused before the conversion.
    if (*p == '-')
        return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(p, &end, 10);
    if (end == p || errno || !blankOnly(end) || v > hi)
        return false;
    *out = v;
    return true;
}

// The limits must fit T, since the parsed value is narrowed by a plain cast. A refused text leaves
// the variable unchanged.
template <class T>
void exchangeSigned(CDataExchange* dx, int id, T& value, long long lo, long long hi) {
    HWND h = editFor(dx, id);
    if (!h)
        return;
    if (dx->m_bSaveAndValidate) {
        long long v = 0;
        if (!parseSigned(controlText(h), lo, hi, &v)) {
            refuse(dx, vplat::mfc::kParseIntText);
            return;
        }
        value = static_cast<T>(v);
    } else {
        ::SetWindowTextA(h, std::to_string(static_cast<long long>(value)).c_str());
    }
}

template <class T>
void exchangeUnsigned(CDataExchange* dx, int id, T& value, unsigned long long hi) {
    HWND h = editFor(dx, id);
    if (!h)
        return;
    if (dx->m_bSaveAndValidate) {
        unsigned long long v = 0;
        if (!parseUnsigned(controlText(h), hi, &v)) {
            refuse(dx, vplat::mfc::kParseUIntText);
            return;
        }
        value = static_cast<T>(v);
    } else {
        ::SetWindowTextA(h, std::to_string(static_cast<unsigned long long>(value)).c_str());
    }
}

// A control whose state is one number, read and set with a pair of messages.
void exchangeByMessage(CDataExchange* dx, int id, int& value, UINT getMsg, UINT setMsg) {
    HWND h = controlFor(dx, id);
    if (!h)
        return;
    // For list and combo boxes -1 works both ways: it is read when nothing is selected, and
    // setting it clears the selection.
    if (dx->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessageA(h, getMsg, 0, 0));
    else
        ::SendMessageA(h, setMsg, static_cast<WPARAM>(value), 0);
}

// Runs only on saving, after the exchange has already stored the number. An out-of-range value
// therefore stays in the caller's variable although the exchange fails. Both bounds are allowed
// values.
template <class T>
void checkRange(CDataExchange* dx, T value, T minValue, T maxValue) {
    if (dx->m_bFailed || !dx->m_bSaveAndValidate)
        return;
    if (value < minValue || value > maxValue)
        refuse(dx,
               fill(vplat::mfc::kRangeIntText, std::to_string(minValue), std::to_string(maxValue)));
}

bool isDropDownList(HWND h) {
    // The two lowest style bits hold the combo box kind; only the drop-down list has both set and
    // no edit part.
    return (GetWindowLongA(h, GWL_STYLE) & 0x3) == CBS_DROPDOWNLIST;
}

// Serves list boxes and combo boxes alike, the caller passing the matching pair of messages. A
// negative length is the control's error result and gives an empty string.
CString listText(HWND h, UINT lenMsg, UINT textMsg, int index) {
    const LRESULT n = ::SendMessageA(h, lenMsg, static_cast<WPARAM>(index), 0);
    if (n < 0)
        return CString();
    // The control writes a terminating null after the n characters, hence the extra byte; the
    // resize below drops it from the string again.
    std::string buf(static_cast<size_t>(n) + 1, '\0');
    ::SendMessageA(h, textMsg, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buf.data()));
    buf.resize(static_cast<size_t>(n));
    return CString(std::move(buf));
}

}  // namespace

HWND CDataExchange::PrepareCtrl(int id) {
    HWND h = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, id) : nullptr;
    if (!h) {
        // A control the template lacks: the exchange cannot go on.
        m_bFailed = TRUE;
        return nullptr;
    }
    m_hWndLastControl = h;
    m_bEditLastControl = FALSE;
    return h;
}

HWND CDataExchange::PrepareEditCtrl(int id) {
    // PrepareCtrl clears the edit mark, so the mark can only be set after it.
    HWND h = PrepareCtrl(id);
    if (h)
        m_bEditLastControl = TRUE;
    return h;
}

void CDataExchange::Fail() {
    // The handle may be null when nothing was prepared yet, or belong to a window destroyed in the
    // meantime.
    if (m_hWndLastControl && ::IsWindow(m_hWndLastControl)) {
        ::SetFocus(m_hWndLastControl);
        if (m_bEditLastControl)
            ::SendMessageA(m_hWndLastControl, EM_SETSEL, 0, -1);
    }
    m_bFailed = TRUE;
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
    HWND h = editFor(dx, id);
    if (!h)
        return;
    if (dx->m_bSaveAndValidate)
        value = controlText(h);
    else
        ::SetWindowTextA(h, value);
}

void DDX_Text(CDataExchange* dx, int id, int& value) {
    exchangeSigned(dx, id, value, INT32_MIN, INT32_MAX);
}

void DDX_Text(CDataExchange* dx, int id, long& value) {
    // The limits are those of 32 bits whatever the width of long.
    exchangeSigned(dx, id, value, INT32_MIN, INT32_MAX);
}

void DDX_Text(CDataExchange* dx, int id, UINT& value) {
    exchangeUnsigned(dx, id, value, UINT32_MAX);
}

void DDX_Text(CDataExchange* dx, int id, double& value) {
    HWND h = editFor(dx, id);
    if (!h)
        return;
    if (dx->m_bSaveAndValidate) {
        const CString text = controlText(h);
        char* end = nullptr;
        // Cleared for the same reason as in the integer parsers; a number too large for a double,
        // such as 1e999, is then refused through errno.
        errno = 0;
        const double v = std::strtod(text, &end);
        if (end == text.str().c_str() || errno || !blankOnly(end)) {
            refuse(dx, vplat::mfc::kParseRealText);
            return;
        }
        value = v;
    } else {
        char buf[64];
        // Fifteen significant digits keep short decimals short: 0.1 shows as 0.1, where seventeen
        // digits would give 0.10000000000000001.
        std::snprintf(buf, sizeof buf, "%.15g", value);
        ::SetWindowTextA(h, buf);
    }
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
    exchangeByMessage(dx, id, value, BM_GETCHECK, BM_SETCHECK);
}

void DDX_Radio(CDataExchange* dx, int id, int& value) {
    HWND first = controlFor(dx, id);
    if (!first)
        return;
    if (dx->m_bSaveAndValidate)
        value = -1;
    int index = 0;
    for (HWND h = first; h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        // WS_GROUP on a later sibling starts the next group. The first button normally carries the
        // style itself, so it is exempt; otherwise the walk would end at once.
        if (h != first && (GetWindowLongA(h, GWL_STYLE) & WS_GROUP))
            break;
        char cls[32] = {};
        ::GetClassNameA(h, cls, sizeof cls);
        const DWORD type = static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE)) & BS_TYPEMASK;
        // Other controls between the buttons are passed over without using up an index: in radio,
        // label, radio, the second radio button has index 1.
        if (std::strcmp(cls, "Button") != 0 ||
            (type != BS_RADIOBUTTON && type != BS_AUTORADIOBUTTON))
            continue;
        if (dx->m_bSaveAndValidate) {
            if (::SendMessageA(h, BM_GETCHECK, 0, 0) == BST_CHECKED)
                value = index;
        } else {
            ::SendMessageA(h, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++index;
    }
}

void DDX_LBIndex(CDataExchange* dx, int id, int& index) {
    exchangeByMessage(dx, id, index, LB_GETCURSEL, LB_SETCURSEL);
}

void DDX_LBString(CDataExchange* dx, int id, CString& value) {
    HWND h = controlFor(dx, id);
    if (!h)
        return;
    // Loading uses LB_SELECTSTRING, which matches the beginning of an entry, ignoring case, and
    // searches the whole list from the top when given -1. If nothing matches, the selection is
    // cleared so that no earlier entry stays selected.
    if (dx->m_bSaveAndValidate) {
        const int cur = static_cast<int>(::SendMessageA(h, LB_GETCURSEL, 0, 0));
        value = cur < 0 ? CString() : listText(h, LB_GETTEXTLEN, LB_GETTEXT, cur);
    } else if (::SendMessageA(h, LB_SELECTSTRING, static_cast<WPARAM>(-1),
                              reinterpret_cast<LPARAM>(value.str().c_str())) == LB_ERR) {
        ::SendMessageA(h, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    }
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
    exchangeByMessage(dx, id, index, CB_GETCURSEL, CB_SETCURSEL);
}

namespace {

// Shared by both string exchanges for combo boxes; exact decides whether a whole entry or only its
// beginning must match. With entries Alpha and Beta and the value "Al", the inexact search selects
// Alpha. The exact one finds nothing, so an edit part shows "Al".
void exchangeComboString(CDataExchange* dx, int id, CString& value, bool exact) {
    HWND h = controlFor(dx, id);
    if (!h)
        return;
    if (dx->m_bSaveAndValidate) {
        // A drop-down list has no text of its own to edit, so the selected entry is read, or an
        // empty string when there is none.
        if (isDropDownList(h)) {
            const int cur = static_cast<int>(::SendMessageA(h, CB_GETCURSEL, 0, 0));
            value = cur < 0 ? CString() : listText(h, CB_GETLBTEXTLEN, CB_GETLBTEXT, cur);
        } else {
            value = controlText(h);
        }
        return;
    }
    const LPARAM text = reinterpret_cast<LPARAM>(value.str().c_str());
    LRESULT found = CB_ERR;
    if (exact) {
        // This message only searches, so the selection needs a second one; CB_SELECTSTRING below
        // does both at once.
        found = ::SendMessageA(h, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), text);
        if (found != CB_ERR)
            ::SendMessageA(h, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
    } else {
        found = ::SendMessageA(h, CB_SELECTSTRING, static_cast<WPARAM>(-1), text);
    }
    // Without an edit part there is nowhere to show an unknown text, and a drop-down list keeps
    // the selection it had.
    if (found == CB_ERR && !isDropDownList(h))
        ::SetWindowTextA(h, value);
}

}  // namespace

void DDX_CBString(CDataExchange* dx, int id, CString& value) {
    exchangeComboString(dx, id, value, false);
}

void DDX_CBStringExact(CDataExchange* dx, int id, CString& value) {
    exchangeComboString(dx, id, value, true);
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    // The exchange runs again at each UpdateData, and an object that already has a window must not
    // be attached twice.
    if (dx->m_bFailed || control.m_hWnd)
        return;
    HWND h = dx->PrepareCtrl(id);
    if (h && !control.SubclassWindow(h))
        dx->m_bFailed = TRUE;
}

void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars) {
    if (dx->m_bFailed)
        return;
    // On loading the limit goes to the control prepared last. EM_LIMITTEXT restricts typing but
    // does not shorten text already there, so the length is checked again on saving.
    if (dx->m_bSaveAndValidate) {
        if (value.GetLength() > maxChars)
            refuse(dx, fill(vplat::mfc::kMaxCharsText, std::to_string(maxChars)));
    } else if (dx->m_hWndLastControl) {
        ::SendMessageA(dx->m_hWndLastControl, EM_LIMITTEXT, static_cast<WPARAM>(maxChars), 0);
    }
}

void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue) {
    checkRange(dx, value, minValue, maxValue);
}

void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minValue, UINT maxValue) {
    checkRange(dx, value, minValue, maxValue);
}
