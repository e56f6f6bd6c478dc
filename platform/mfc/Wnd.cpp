/*
 * Binds window handles to CWnd objects and turns window messages into calls on the bound object.
 * One locked, process-wide map holds the permanent objects, fronted by a per-thread cache, while
 * wrappers for other handles live in per-thread temporary maps. AfxWndProc looks up the object, or
 * claims the one CreateEx left pending, records the message and calls WindowProc. That tries
 * OnWndMsg, which routes commands, notifications and mapped messages, and falls back on
 * DefWindowProc. Handlers reach the same fallback through Default, which replays the recorded
 * message. The binding ends in OnNcDestroy, whose last step may delete the object.
 */
#include "platform/mfc/Wnd.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>

#include "platform/mfc/App.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/DialogManager.h"
#include "platform/mfc/Frame.h"
#include "platform/mfc/GdiClasses.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/TempMap.h"
#include "platform/user/RecentLookups.h"

// CWnd's own map lists WM_NCDESTROY alone. The other On... handlers below are reached through the
// map of a derived class; without an entry the message goes straight to DefWindowProc.
IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
ON_WM_NCDESTROY()
END_MESSAGE_MAP()

namespace {

// State shared by all threads. The mutex guards both tables, and a look-up may skip it only when
// the generation shows that objects has not changed.
struct PermanentMap {
    std::mutex mutex;
    // Does not own the objects: erasing an entry never deletes a CWnd.
    std::unordered_map<HWND, CWnd*> objects;
    // Owns the regions: a handle stored here is deleted when it is replaced or when its window is
    // detached.
    std::unordered_map<HWND, HRGN> regions;
    // Bumped under the mutex by every change of objects.
    std::atomic<uint64_t> generation{1};
};

// This thread's recent look-ups, by the handle's low bits: a message sent to
// a control and the notice it sends its parent look up a few windows over and
// over, and pay the map's lock and search once while no window comes or goes.
[[gnu::tls_model("initial-exec")]] thread_local vplat::RecentLookups<CWnd*, 4> t_recent{};

// Allocated once and never freed, so windows that go away during static destruction at exit still
// find a live map.
PermanentMap& permanent() {
    static PermanentMap* m = new PermanentMap;
    return *m;
}

// Each thread has its own wrappers, but the cleaner is registered once per process. One
// registration is enough, because the lambda calls temps() again and so clears the map of
// whichever thread runs it.
vplat::mfc::TempMap<CWnd, HWND>& temps() {
    thread_local vplat::mfc::TempMap<CWnd, HWND> map;
    static const bool registered = [] {
        vplat::mfc::addTempMapCleaner([] { temps().clear(); });
        return true;
    }();
    (void)registered;
    return map;
}

struct Cleaners {
    std::mutex mutex;
    std::vector<void (*)()> list;
};

Cleaners& cleaners() {
    static Cleaners* c = new Cleaners;
    return *c;
}

// The object a window being made on this thread is to be attached to.
// In the static block (the layer is linked at load time): every message
// reads them.
[[gnu::tls_model("initial-exec")]] thread_local CWnd* t_pendingCreate = nullptr;
// The message being handled on this thread, kept for Default and GetCurrentMessage. AfxWndProc
// saves and restores it around nested messages.
[[gnu::tls_model("initial-exec")]] thread_local MSG t_current{};

// Makes wnd the permanent object of hwnd, replacing any earlier entry. Callers check for an
// existing owner first.
void attachPermanent(CWnd* wnd, HWND hwnd) {
    wnd->m_hWnd = hwnd;
    PermanentMap& m = permanent();
    std::lock_guard<std::mutex> g(m.mutex);
    m.objects[hwnd] = wnd;
    // Bumped before the lock is released, so cached answers from before the change, including "no
    // object", stop matching.
    m.generation.fetch_add(1, std::memory_order_release);
}

// Removes the handle's object and its region together. A handle that has neither is harmless,
// though the generation still moves on and outdates the cached look-ups.
void detachPermanent(HWND hwnd) {
    HRGN region = nullptr;
    {
        PermanentMap& m = permanent();
        std::lock_guard<std::mutex> g(m.mutex);
        m.objects.erase(hwnd);
        m.generation.fetch_add(1, std::memory_order_release);
        if (auto it = m.regions.find(hwnd); it != m.regions.end()) {
            region = it->second;
            m.regions.erase(it);
        }
    }
    // The region has left the table by now, so it can be deleted without holding the mutex over
    // the call.
    if (region)
        DeleteObject(region);
}

// Reads a whole decimal number with optional blanks around it and sets ok only when all of the
// text fits. " 42 " gives 42, while "12a", "" and "+" fail. Unsigned values come back as the same
// 32 bits: "4294967295" returns -1, which GetDlgItemInt casts back to 4294967295.
int parseInt(const char* text, bool isSigned, bool* ok) {
    *ok = false;
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    // A minus sign in unsigned mode is not consumed, so "-5" fails at the digit test below.
    if (*p == '-' && isSigned) {
        negative = true;
        ++p;
    } else if (*p == '+') {
        ++p;
    }
    if (*p < '0' || *p > '9')
        return 0;
    long long v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        // Checked after every digit, so v never exceeds 4294967295 before the next multiplication
        // and the long long cannot overflow however long the text is.
        if (v > 0xFFFFFFFFLL)
            return 0;
    }
    while (*p == ' ' || *p == '\t') ++p;
    if (*p)
        return 0;
    if (negative)
        v = -v;
    // The loop admits values up to the unsigned limit; signed mode narrows that here, after the
    // sign is applied. "-2147483648" passes and "2147483648" does not.
    if (isSigned && (v < INT32_MIN || v > INT32_MAX))
        return 0;
    *ok = true;
    return static_cast<int>(static_cast<uint32_t>(v));
}

}  // namespace

// The function is kept for the life of the process and takes no argument, so it has to find its
// thread's map by itself.
void vplat::mfc::addTempMapCleaner(void (*cleaner)()) {
    Cleaners& c = cleaners();
    std::lock_guard<std::mutex> g(c.mutex);
    c.list.push_back(cleaner);
}

// Clears the temporary wrappers of the calling thread. Pointers that FromHandle took from the
// temporary map must not be kept across this call.
void vplat::mfc::deleteTempObjects() {
    std::vector<void (*)()> list;
    {
        Cleaners& c = cleaners();
        std::lock_guard<std::mutex> g(c.mutex);
        list = c.list;
    }
    // Runs on a copy, outside the lock, so a cleaner that registers another one does not deadlock
    // on the mutex.
    for (auto* f : list) f();
}

// Returns the stored handle itself, or null when the window has no region. The map still owns it,
// so callers must not delete it.
HRGN vplat::mfc::windowRegion(HWND hwnd) {
    PermanentMap& m = permanent();
    std::lock_guard<std::mutex> g(m.mutex);
    auto it = m.regions.find(hwnd);
    return it == m.regions.end() ? nullptr : it->second;
}

// Offers a message to the target window's object first and then to each ancestor's, until one
// returns TRUE. The climb ends after the first window without WS_CHILD, so the owner of a popup is
// not asked. A message with no window returns FALSE at once.
BOOL vplat::mfc::preTranslateTree(MSG* msg) {
    for (HWND h = msg->hwnd; h;
         h = (GetWindowLongA(h, GWL_STYLE) & WS_CHILD) ? ::GetParent(h) : nullptr) {
        CWnd* wnd = CWnd::FromHandlePermanent(h);
        if (wnd && wnd->PreTranslateMessage(msg))
            return TRUE;
    }
    return FALSE;
}

// Window procedure for classes registered here and for subclassed windows. It runs for every
// message, which is why the look-up is cached.
LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    // The first message of a window under construction arrives before CreateWindowExA returns, so
    // the handle is bound here. Clearing the pending pointer keeps a second window from claiming
    // the same object, and tells CreateEx that the binding took place.
    if (!wnd && t_pendingCreate) {
        wnd = t_pendingCreate;
        t_pendingCreate = nullptr;
        attachPermanent(wnd, hwnd);
    }
    if (!wnd)
        return ::DefWindowProcA(hwnd, message, wParam, lParam);
    // Handlers may send further messages that re-enter this function. Putting the outer message
    // back afterwards lets a handler call Default after a nested SendMessage and still replay its
    // own message.
    const MSG saved = t_current;
    t_current = MSG{hwnd, message, wParam, lParam, 0, {0, 0}};
    // The object may be gone after WM_NCDESTROY (PostNcDestroy deletes
    // frames and views): nothing below touches it.
    const LRESULT r = wnd->WindowProc(message, wParam, lParam);
    t_current = saved;
    return r;
}

// Builds the class name from the arguments, so equal arguments share one registered class. With
// style 0xb the name starts "Afx:b:", followed by the three handles in hex.
LPCSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon) {
    static std::mutex mutex;
    // The returned pointer refers to a string in this set. Set nodes do not move and nothing is
    // erased, so the name stays valid for the life of the process.
    static std::set<std::string>* names = new std::set<std::string>;
    char name[128];
    std::snprintf(name, sizeof name, "Afx:%x:%lx:%lx:%lx", classStyle,
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(cursor)),
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(background)),
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(icon)));
    std::lock_guard<std::mutex> g(mutex);
    auto it = names->find(name);
    if (it != names->end())
        return it->c_str();
    WNDCLASSA wc{};
    wc.style = classStyle;
    wc.lpfnWndProc = AfxWndProc;
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.hIcon = icon;
    wc.lpszClassName = name;
    ::RegisterClassA(&wc);
    return names->insert(name).first->c_str();
}

// A class already known by this name counts as success, even if its other fields differ from those
// in wc.
BOOL AfxRegisterClass(WNDCLASSA* wc) {
    WNDCLASSA existing{};
    if (::GetClassInfoA(nullptr, wc->lpszClassName, &existing))
        return TRUE;
    return ::RegisterClassA(wc) != 0;
}

// Destroys the window only if this object is its permanent owner; a temporary wrapper leaves the
// window alone. The derived parts are already gone here, so virtual calls made during the
// destruction resolve to CWnd's own versions.
CWnd::~CWnd() {
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
        ::DestroyWindow(m_hWnd);
        // Still there when another thread owns it: the object goes anyway.
        if (m_hWnd)
            detachPermanent(m_hWnd);
    }
}

// Finds the owning object without ever creating a wrapper, so null means that no CWnd is attached
// to the handle.
CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
    if (!hwnd)
        return nullptr;
    PermanentMap& m = permanent();
    CWnd* recent = nullptr;
    if (t_recent.find(hwnd, m.generation, &recent))
        return recent;
    std::lock_guard<std::mutex> g(m.mutex);
    auto it = m.objects.find(hwnd);
    CWnd* found = it == m.objects.end() ? nullptr : it->second;
    // Stored while the mutex is held, so the generation belongs to the answer just read. Misses
    // are passed on as well, as null.
    t_recent.remember(hwnd, found, m.generation);
    return found;
}

// Falls back on a temporary wrapper when no permanent object exists. Such a pointer is good only
// until the thread's temporary objects are cleared, and it has plain CWnd type whatever the window
// is.
CWnd* CWnd::FromHandle(HWND hwnd) {
    if (!hwnd)
        return nullptr;
    if (CWnd* w = FromHandlePermanent(hwnd))
        return w;
    return temps().get(hwnd);
}

// Keeps the binding one to one: it fails for a null handle, for an object that already has a
// window and for a handle that has an owner. The window procedure is not changed; SubclassWindow
// does that.
BOOL CWnd::Attach(HWND hwnd) {
    if (!hwnd || m_hWnd || FromHandlePermanent(hwnd))
        return FALSE;
    temps().forget(hwnd);
    attachPermanent(this, hwnd);
    return TRUE;
}

// Gives up the handle without destroying the window. Any region set through SetWindowRgn is
// deleted along with the map entry.
HWND CWnd::Detach() {
    HWND h = m_hWnd;
    if (h)
        detachPermanent(h);
    m_hWnd = nullptr;
    return h;
}

// Attaches first, so that the object is already found when AfxWndProc receives its first message
// for this window.
BOOL CWnd::SubclassWindow(HWND hwnd) {
    if (!Attach(hwnd))
        return FALSE;
    PreSubclassWindow();
    const auto old = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // A window that already used AfxWndProc has no other procedure to fall back on. Storing
    // AfxWndProc as m_pfnSuper would make DefWindowProc call it again without end.
    if (old != &AfxWndProc)
        m_pfnSuper = old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    HWND control = parent ? ::GetDlgItem(parent->m_hWnd, static_cast<int>(id)) : nullptr;
    return control && SubclassWindow(control);
}

// Order matters: the old procedure has to go back while m_hWnd is still set, since Detach clears
// it.
HWND CWnd::UnsubclassWindow() {
    if (m_pfnSuper)
        ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

// Runs before the window exists. Changes made to cs by an override are what CreateEx passes on,
// and returning FALSE cancels the creation.
BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                                           ::LoadCursorA(nullptr, IDC_ARROW));
    return TRUE;
}

BOOL CWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                  UINT id, void* createParams) {
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id, createParams);
}

// Turns the rectangle's edges into a size and passes the child id in the menu argument, as the
// platform expects for child windows.
BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style,
                    const RECT& rect, CWnd* parent, UINT id, void* params) {
    return CreateEx(exStyle, className, windowName, style, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top,
                    parent ? parent->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), params);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU idOrMenu, void* params) {
    vplat::mfc::registerControlClasses();
    CREATESTRUCT cs{};
    cs.dwExStyle = exStyle;
    cs.lpszClass = className;
    cs.lpszName = windowName;
    cs.style = static_cast<LONG>(style);
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.hwndParent = parent;
    cs.hMenu = idOrMenu;
    cs.lpCreateParams = params;
    // No window means no WM_NCDESTROY, so PostNcDestroy is called by hand to let a self-deleting
    // object free itself. The object may be gone afterwards, hence the immediate return.
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    // Creations can nest. If a window creates children in OnCreate, its own pointer has been
    // claimed already, so null is saved and put back, and the outer call still sees that its
    // object was attached.
    CWnd* const saved = t_pendingCreate;
    t_pendingCreate = this;
    HWND h = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName,
                               static_cast<DWORD>(cs.style), cs.x, cs.y, cs.cx, cs.cy,
                               cs.hwndParent, cs.hMenu, nullptr, cs.lpCreateParams);
    const bool attachedDuringCreate = t_pendingCreate == nullptr;
    t_pendingCreate = saved;
    if (!h)
        return FALSE;
    // A class of another procedure (a control) is attached once made.
    if (!attachedDuringCreate && !m_hWnd)
        SubclassWindow(h);
    return TRUE;
}

// For a permanent object, OnNcDestroy clears m_hWnd during the call.
BOOL CWnd::DestroyWindow() {
    if (!m_hWnd)
        return FALSE;
    const HWND h = m_hWnd;
    // Asked before the call, because PostNcDestroy may delete a permanent object and no member may
    // be touched after that. Only a wrapper, which receives no WM_NCDESTROY of its own, clears its
    // handle here.
    const bool isPermanent = FromHandlePermanent(h) == this;
    const BOOL ok = ::DestroyWindow(h);
    if (!isPermanent)
        m_hWnd = nullptr;
    return ok;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

// Returns TRUE when the message was handled and *result is set. On FALSE, WindowProc goes on to
// the default procedure and uses its answer.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_COMMAND) {
        if (OnCommand(wParam, lParam)) {
            *result = 1;
            return TRUE;
        }
        return FALSE;
    }
    if (message == WM_NOTIFY) {
        LRESULT r = 0;
        if (OnNotify(wParam, lParam, &r)) {
            *result = r;
            return TRUE;
        }
        return FALSE;
    }
    // Messages other than the two above go through the message map; the entry's function gets the
    // raw parameters in call.
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(message);
    if (!e)
        return FALSE;
    AfxMsgCall call{message, wParam, lParam, 0, nullptr, nullptr};
    *result = e->pfn(this, call);
    return TRUE;
}

// A subclassed control goes back to its original procedure, which keeps its built-in behaviour;
// other windows get the platform default.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pfnSuper)
        return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

// Replays the message recorded by AfxWndProc, not the arguments of the handler that calls it. It
// is therefore meant to be called while a message is being handled.
LRESULT CWnd::Default() {
    return DefWindowProc(t_current.message, t_current.wParam, t_current.lParam);
}

// Points at the thread's live record, whose contents change during nested messages. The time and
// point in it are zero.
const MSG* CWnd::GetCurrentMessage() {
    return &t_current;
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

// Splits wParam into id and code and offers the command to the control before this window's own
// handlers. For a control, 0x03000064 means id 100 and code 0x300.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    const HWND control = reinterpret_cast<HWND>(lParam);
    int code = HIWORD(wParam);
    // The code is replaced, so menu items and accelerators reach the same handler.
    if (!control) {
        // A menu command or accelerator: refused while its state is disabled.
        code = CN_COMMAND;
        const vplat::mfc::CommandState st = vplat::mfc::queryCommandState(this, id);
        // Without an update handler the command's state is unknown, and it is let through.
        if (st.updateHandled && !st.enabled)
            return FALSE;
    } else {
        LRESULT r = 0;
        // Only a permanent child can have handlers of its own. If it takes the notice, the
        // parent's map is not consulted.
        if (CWnd* child = FromHandlePermanent(control);
            child && child != this && child->OnChildNotify(WM_COMMAND, wParam, lParam, &r))
            return TRUE;
    }
    return OnCmdMsg(id, code, nullptr, nullptr);
}

// Works like OnCommand for WM_NOTIFY: the sending control first, then this window's command route.
// The id comes from the header, not from wParam.
BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (!hdr)
        return FALSE;
    if (CWnd* child = FromHandlePermanent(hdr->hwndFrom);
        child && child != this && child->OnChildNotify(WM_NOTIFY, 0, lParam, result))
        return TRUE;
    AFX_NOTIFY notify{result, hdr};
    // Packs the low 16 bits of the code under WM_NOTIFY in the high word, which keeps
    // notifications apart from plain command codes. NM_CLICK, -2, becomes 0x004EFFFE.
    return OnCmdMsg(static_cast<UINT>(hdr->idFrom),
                    static_cast<int>(MAKELONG(static_cast<WORD>(hdr->code), WM_NOTIFY)), &notify,
                    nullptr);
}

// Lets a control handle the notice it sent to its parent. WM_REFLECT_BASE in the high word
// separates these entries from those for notices of the control's own children, and the id is 0
// because the control is the target itself.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_COMMAND)
        return DispatchCmdMsg(
            0, static_cast<int>(MAKELONG(HIWORD(wParam), WM_REFLECT_BASE + WM_COMMAND)), nullptr,
            nullptr);
    if (message == WM_NOTIFY) {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        AFX_NOTIFY notify{result, hdr};
        return DispatchCmdMsg(
            0,
            static_cast<int>(MAKELONG(static_cast<WORD>(hdr->code), WM_REFLECT_BASE + WM_NOTIFY)),
            &notify, nullptr);
    }
    return FALSE;
}

// One DoDataExchange serves both directions, chosen by the flag. FALSE means the exchange marked
// itself as failed.
BOOL CWnd::UpdateData(BOOL saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return !dx.m_bFailed;
}

DWORD CWnd::GetStyle() const {
    return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_STYLE));
}

DWORD CWnd::GetExStyle() const {
    return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_EXSTYLE));
}

// FALSE means that nothing changed, not that an error occurred. A bit named in both masks ends up
// set, because add is applied last: old 0x5, remove 0x4, add 0x6 gives 0x7.
BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT) {
    const DWORD old = GetStyle();
    const DWORD now = (old & ~remove) | add;
    if (now == old)
        return FALSE;
    ::SetWindowLongA(m_hWnd, GWL_STYLE, static_cast<LONG>(now));
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT) {
    const DWORD old = GetExStyle();
    const DWORD now = (old & ~remove) | add;
    if (now == old)
        return FALSE;
    ::SetWindowLongA(m_hWnd, GWL_EXSTYLE, static_cast<LONG>(now));
    return TRUE;
}

int CWnd::GetDlgCtrlID() const {
    return ::GetDlgCtrlID(m_hWnd);
}

// Returns the id the window had before.
int CWnd::SetDlgCtrlID(int id) {
    return static_cast<int>(::SetWindowLongPtrA(m_hWnd, GWLP_ID, id));
}

CWnd* CWnd::GetDlgItem(int id) const {
    return FromHandle(::GetDlgItem(m_hWnd, id));
}

CWnd* CWnd::GetParent() const {
    return FromHandle(::GetParent(m_hWnd));
}

CWnd* CWnd::SetParent(CWnd* parent) {
    return FromHandle(::SetParent(m_hWnd, parent ? parent->m_hWnd : nullptr));
}

CWnd* CWnd::GetOwner() const {
    return FromHandle(::GetWindow(m_hWnd, GW_OWNER));
}

CWnd* CWnd::GetTopLevelParent() const {
    return FromHandle(::GetAncestor(m_hWnd, GA_ROOT));
}

// Starts at the parent, so a frame does not find itself. Wrappers are plain CWnd objects and could
// never match, so only permanent ones are looked up.
CFrameWnd* CWnd::GetParentFrame() const {
    for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h)) {
        CWnd* w = FromHandlePermanent(h);
        if (w && w->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
            return static_cast<CFrameWnd*>(w);
    }
    return nullptr;
}

CWnd* CWnd::GetWindow(UINT relation) const {
    return FromHandle(::GetWindow(m_hWnd, relation));
}

BOOL CWnd::IsWindowVisible() const {
    return ::IsWindowVisible(m_hWnd);
}
BOOL CWnd::IsWindowEnabled() const {
    return ::IsWindowEnabled(m_hWnd);
}
BOOL CWnd::EnableWindow(BOOL enable) {
    return ::EnableWindow(m_hWnd, enable);
}
BOOL CWnd::ShowWindow(int cmd) {
    return ::ShowWindow(m_hWnd, cmd);
}
BOOL CWnd::IsIconic() const {
    return ::IsIconic(m_hWnd);
}
BOOL CWnd::IsZoomed() const {
    return ::IsZoomed(m_hWnd);
}
BOOL CWnd::IsChild(const CWnd* wnd) const {
    return wnd && ::IsChild(m_hWnd, wnd->m_hWnd);
}

void CWnd::SetWindowText(LPCSTR text) {
    ::SetWindowTextA(m_hWnd, text);
}

int CWnd::GetWindowText(LPSTR buffer, int size) const {
    return ::GetWindowTextA(m_hWnd, buffer, size);
}

// The extra byte leaves room for the terminator. The string is then cut to the count actually
// copied, which may be below the length first reported.
void CWnd::GetWindowText(CString& text) const {
    const int n = ::GetWindowTextLengthA(m_hWnd);
    std::string buf(static_cast<size_t>(n) + 1, '\0');
    const int got = ::GetWindowTextA(m_hWnd, buf.data(), n + 1);
    buf.resize(static_cast<size_t>(std::max(got, 0)));
    text = CString(std::move(buf));
}

int CWnd::GetWindowTextLength() const {
    return ::GetWindowTextLengthA(m_hWnd);
}

void CWnd::SetDlgItemText(int id, LPCSTR text) {
    ::SetWindowTextA(::GetDlgItem(m_hWnd, id), text);
}

int CWnd::GetDlgItemText(int id, LPSTR buffer, int size) const {
    return ::GetWindowTextA(::GetDlgItem(m_hWnd, id), buffer, size);
}

// A missing control gives an empty string and 0, the same result as a control without text.
int CWnd::GetDlgItemText(int id, CString& text) const {
    CWnd* c = GetDlgItem(id);
    if (!c) {
        text.Empty();
        return 0;
    }
    c->GetWindowText(text);
    return text.GetLength();
}

// The flag decides how the same bits are shown: 0xFFFFFFFF is written as "-1" when signed and as
// "4294967295" otherwise.
void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned) {
    char buf[32];
    if (isSigned)
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(value));
    else
        std::snprintf(buf, sizeof buf, "%u", value);
    SetDlgItemText(id, buf);
}

// Returns 0 both for the number zero and for text that is not a number; translated tells them
// apart and may be null.
UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const {
    CString text;
    GetDlgItemText(id, text);
    bool ok = false;
    const int v = parseInt(text, isSigned != FALSE, &ok);
    if (translated)
        *translated = ok;
    return ok ? static_cast<UINT>(v) : 0;
}

void CWnd::CheckDlgButton(int id, UINT check) {
    ::SendMessageA(::GetDlgItem(m_hWnd, id), BM_SETCHECK, check, 0);
}

UINT CWnd::IsDlgButtonChecked(int id) const {
    return static_cast<UINT>(::SendMessageA(::GetDlgItem(m_hWnd, id), BM_GETCHECK, 0, 0));
}

// Visits every id from first to last, so the group's ids must be consecutive. A checkId outside
// the range clears the whole group.
void CWnd::CheckRadioButton(int firstId, int lastId, int checkId) {
    for (int id = firstId; id <= lastId; ++id)
        CheckDlgButton(id, id == checkId ? BST_CHECKED : BST_UNCHECKED);
}

// Returns the lowest checked id, or 0 when none is checked.
int CWnd::GetCheckedRadioButton(int firstId, int lastId) {
    for (int id = firstId; id <= lastId; ++id)
        if (IsDlgButtonChecked(id) == BST_CHECKED)
            return id;
    return 0;
}

LRESULT CWnd::SendDlgItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessageA(::GetDlgItem(m_hWnd, id), message, wParam, lParam);
}

CWnd* CWnd::GetNextDlgTabItem(CWnd* control, BOOL previous) const {
    return FromHandle(
        vplat::mfc::nextTabItem(m_hWnd, control ? control->m_hWnd : nullptr, previous != FALSE));
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::PostMessageA(m_hWnd, message, wParam, lParam);
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
    return ::SetTimer(m_hWnd, id, elapseMs, proc);
}

BOOL CWnd::KillTimer(UINT_PTR id) {
    return ::KillTimer(m_hWnd, id);
}

// Each child gets the message before its own children do. The wrapper from FromHandle lets the
// descent continue through windows that have no permanent object.
void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep) {
    for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        ::SendMessageA(c, message, wParam, lParam);
        if (deep)
            if (CWnd* w = FromHandle(c))
                w->SendMessageToDescendants(message, wParam, lParam, deep);
    }
}

void CWnd::GetClientRect(LPRECT rect) const {
    ::GetClientRect(m_hWnd, rect);
}
void CWnd::GetWindowRect(LPRECT rect) const {
    ::GetWindowRect(m_hWnd, rect);
}
void CWnd::ClientToScreen(LPPOINT pt) const {
    ::ClientToScreen(m_hWnd, pt);
}
// Converts the two corners separately by viewing left/top and right/bottom as points, which relies
// on the field order of RECT.
void CWnd::ClientToScreen(LPRECT rect) const {
    ::ClientToScreen(m_hWnd, reinterpret_cast<POINT*>(&rect->left));
    ::ClientToScreen(m_hWnd, reinterpret_cast<POINT*>(&rect->right));
}
void CWnd::ScreenToClient(LPPOINT pt) const {
    ::ScreenToClient(m_hWnd, pt);
}
void CWnd::ScreenToClient(LPRECT rect) const {
    ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&rect->left));
    ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&rect->right));
}
void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
    ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}
// Takes edges, not a size: {10, 20, 110, 70} becomes 100 by 50 at (10, 20).
void CWnd::MoveWindow(LPCRECT rect, BOOL repaint) {
    MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}
BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
    // The special insert-after values are passed as the class library does:
    // pointers that are really the platform's small handle values.
    HWND after = reinterpret_cast<HWND>(const_cast<CWnd*>(insertAfter));
    // The values -2 to 1 are HWND_NOTOPMOST, HWND_TOPMOST, HWND_TOP and HWND_BOTTOM. Reading
    // m_hWnd through one of them would access an invalid address.
    const auto v = reinterpret_cast<intptr_t>(insertAfter);
    if (insertAfter && !(v >= -2 && v <= 1))
        after = insertAfter->m_hWnd;
    return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, flags);
}

// Centres over the given window, else over the parent of a child or the owner of any other window.
// The screen is used if that window is missing, hidden or minimised.
void CWnd::CenterWindow(CWnd* alternateOwner) {
    CRect mine;
    GetWindowRect(&mine);
    CRect area(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
    HWND over = alternateOwner ? alternateOwner->m_hWnd
                               : ((GetStyle() & WS_CHILD) ? ::GetParent(m_hWnd)
                                                          : ::GetWindow(m_hWnd, GW_OWNER));
    if (over && ::IsWindowVisible(over) && !::IsIconic(over))
        ::GetWindowRect(over, &area);
    // A 200 by 100 window over an area of 800 by 600 at (0, 0) lands at (300, 250). One larger
    // than the area sticks out on both sides, as the result is not clamped.
    int x = area.left + (area.Width() - mine.Width()) / 2;
    int y = area.top + (area.Height() - mine.Height()) / 2;
    // The sums are in screen coordinates, but a child is positioned relative to its parent's
    // client area.
    if (GetStyle() & WS_CHILD) {
        POINT p{x, y};
        ::ScreenToClient(::GetParent(m_hWnd), &p);
        x = p.x;
        y = p.y;
    }
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::BringWindowToTop() {
    ::BringWindowToTop(m_hWnd);
}

BOOL CWnd::SetForegroundWindow() {
    return ::SetForegroundWindow(m_hWnd);
}

CWnd* CWnd::SetFocus() {
    return FromHandle(::SetFocus(m_hWnd));
}

CWnd* CWnd::GetFocus() {
    return FromHandle(::GetFocus());
}

CWnd* CWnd::SetCapture() {
    return FromHandle(::SetCapture(m_hWnd));
}

CWnd* CWnd::GetCapture() {
    return FromHandle(::GetCapture());
}

void CWnd::Invalidate(BOOL erase) {
    ::InvalidateRect(m_hWnd, nullptr, erase);
}
void CWnd::InvalidateRect(LPCRECT rect, BOOL erase) {
    ::InvalidateRect(m_hWnd, rect, erase);
}
void CWnd::ValidateRect(LPCRECT rect) {
    ::ValidateRect(m_hWnd, rect);
}
void CWnd::UpdateWindow() {
    ::UpdateWindow(m_hWnd);
}
BOOL CWnd::RedrawWindow(LPCRECT rect, HRGN region, UINT flags) {
    return ::RedrawWindow(m_hWnd, rect, region, flags);
}

CDC* CWnd::GetDC() {
    return CDC::FromHandle(::GetDC(m_hWnd));
}

// Takes the handle out of the wrapper before detaching it, then releases that handle to the
// window.
int CWnd::ReleaseDC(CDC* dc) {
    if (!dc)
        return 0;
    const HDC h = dc->m_hDC;
    dc->detachTemporary();
    return ::ReleaseDC(m_hWnd, h);
}

// Takes ownership of the region, so the caller must not delete it afterwards. Null removes the
// current one.
int CWnd::SetWindowRgn(HRGN region, BOOL redraw) {
    if (!m_hWnd)
        return 0;
    HRGN old = nullptr;
    {
        PermanentMap& m = permanent();
        std::lock_guard<std::mutex> g(m.mutex);
        auto it = m.regions.find(m_hWnd);
        if (it != m.regions.end()) {
            old = it->second;
            m.regions.erase(it);
        }
        if (region)
            m.regions[m_hWnd] = region;
    }
    // Passing the region already in use must not delete it, since it has just been stored again.
    if (old && old != region)
        DeleteObject(old);
    m_windowRegion = region;
    if (redraw)
        Invalidate();
    return 1;
}

// Copies into a region the caller has already created, so the caller never holds the window's own
// handle. RGN_ERROR also stands for a window without a region.
int CWnd::GetWindowRgn(HRGN region) const {
    HRGN mine = vplat::mfc::windowRegion(m_hWnd);
    if (!mine || !region)
        return RGN_ERROR;
    return ::CombineRgn(region, mine, nullptr, RGN_COPY);
}

void CWnd::SetRedraw(BOOL redraw) {
    ::SendMessageA(m_hWnd, WM_SETREDRAW, static_cast<WPARAM>(redraw), 0);
}

void CWnd::SetFont(CFont* font, BOOL redraw) {
    ::SendMessageA(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->m_hObject : nullptr),
                   redraw);
}

CFont* CWnd::GetFont() const {
    return CFont::FromHandle(reinterpret_cast<HFONT>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0)));
}

HICON CWnd::SetIcon(HICON icon, BOOL big) {
    return reinterpret_cast<HICON>(::SendMessageA(m_hWnd, WM_SETICON, big ? ICON_BIG : ICON_SMALL,
                                                  reinterpret_cast<LPARAM>(icon)));
}

HICON CWnd::GetIcon(BOOL big) const {
    return reinterpret_cast<HICON>(
        ::SendMessageA(m_hWnd, WM_GETICON, big ? ICON_BIG : ICON_SMALL, 0));
}

CMenu* CWnd::GetMenu() const {
    return CMenu::FromHandle(::GetMenu(m_hWnd));
}

BOOL CWnd::SetMenu(CMenu* menu) {
    return ::SetMenu(m_hWnd, menu ? menu->m_hMenu : nullptr);
}

// A null caption is replaced by the application's name.
int CWnd::MessageBox(LPCSTR text, LPCSTR caption, UINT type) {
    return ::MessageBoxA(m_hWnd, text, caption ? caption : AfxGetAppName(), type);
}

// The window's own handling for every handler of the base class.
int CWnd::OnCreate(LPCREATESTRUCT) {
    return static_cast<int>(Default());
}
void CWnd::OnDestroy() {
    Default();
}
// Last message of the window's life. The handle and the old procedure are cleared only after
// Default, which needs both.
void CWnd::OnNcDestroy() {
    const HWND h = m_hWnd;
    // A thread whose main window goes ends its loop.
    if (CWinThread* thread = AfxGetThread(); thread && thread->m_pMainWnd == this) {
        thread->m_pMainWnd = nullptr;
        ::PostQuitMessage(0);
    }
    Default();
    if (h)
        detachPermanent(h);
    m_hWnd = nullptr;
    m_pfnSuper = nullptr;
    m_windowRegion = nullptr;
    // Must stay last, because an override may delete this object.
    PostNcDestroy();
}
// The platform's default for WM_CLOSE destroys the window, so an override that skips this call
// keeps it open.
void CWnd::OnClose() {
    Default();
}
// The parameters are unnamed because Default replays the raw message. An override that passes
// changed arguments to the base does not change what the window procedure receives.
void CWnd::OnTimer(UINT_PTR) {
    Default();
}
void CWnd::OnPaint() {
    Default();
}
// The default's answer is passed back, as the platform uses it to tell whether the background was
// erased.
BOOL CWnd::OnEraseBkgnd(CDC*) {
    return static_cast<BOOL>(Default());
}
void CWnd::OnSize(UINT, int, int) {
    Default();
}
void CWnd::OnMove(int, int) {
    Default();
}
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) {
    Default();
}
void CWnd::OnShowWindow(BOOL, UINT) {
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonDblClk(UINT, CPoint) {
    Default();
}
// A nonzero answer stops further cursor handling, so the default's result has to be returned.
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) {
    return static_cast<BOOL>(Default());
}
// The brush travels as the message result, so the default's LRESULT is cast back to a handle.
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) {
    return reinterpret_cast<HBRUSH>(Default());
}
void CWnd::OnContextMenu(CWnd*, CPoint) {
    Default();
}
void CWnd::OnKeyDown(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnKeyUp(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnChar(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnSetFocus(CWnd*) {
    Default();
}
void CWnd::OnKillFocus(CWnd*) {
    Default();
}
// Moving, sizing and closing from the system menu are carried out by the default procedure, so an
// override should pass on the commands it does not handle.
void CWnd::OnSysCommand(UINT, LPARAM) {
    Default();
}
void CWnd::OnActivate(UINT, CWnd*, BOOL) {
    Default();
}
void CWnd::OnEnable(BOOL) {
    Default();
}
void CWnd::OnCaptureChanged(CWnd*) {
    Default();
}
// The scroll bar argument is not used here; its handle is still in the lParam that Default
// replays.
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) {
    Default();
}
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) {
    Default();
}
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) {
    Default();
}
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT) {
    Default();
}
