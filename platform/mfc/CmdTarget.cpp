/*
 * Finds message map entries for messages and commands, calls their handlers, and lets the same
 * route decide how menu items and controls look. Lookups walk from the most derived map to its
 * bases and remember the result in a shared cache, misses included. DispatchCmdMsg unpacks the
 * notification code, finds the entry and either runs it or, when given a handler info, merely
 * reports that it exists. DoUpdate and queryCommandState build on that probe to enable commands
 * that have a handler.
 */
#include "platform/mfc/CmdTarget.h"

#include "platform/mfc/Menu.h"
#include "platform/mfc/MessageMapCache.h"
#include "platform/mfc/Wnd.h"
#include "platform/user/Menu.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

namespace {

// A table holding just the end mark, so the walks below need no check for an empty map.
const AFX_MSGMAP_ENTRY kNoEntries[] = {{0, 0, 0, 0, AfxSig_end, nullptr, nullptr}};

bool codeMatches(const AFX_MSGMAP_ENTRY& e, UINT message, int nCode) {
    // A notification code arrives packed in 16 bits, so low words are compared: NM_CLICK is -2,
    // kept in the entry as 0xFFFFFFFE and arriving as 0xFFFE.
    if (message == WM_NOTIFY)
        return static_cast<WORD>(e.nCode) == static_cast<WORD>(LOWORD(static_cast<DWORD>(nCode)));
    return e.nCode == static_cast<UINT>(nCode);
}

}  // namespace

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    static const AFX_MSGMAP map = {nullptr, kNoEntries};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const {
    return GetThisMessageMap();
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT message) const {
    const AFX_MSGMAP* first = GetMessageMap();
    // Keyed by the most derived map, so a class with its own map gets its own results even for
    // entries it inherits.
    const vplat::mfc::MessageMapKey key{first, message, 0, 0, true};
    if (const auto cached = vplat::mfc::cachedEntry(key))
        return *cached;
    // A registered message not registered yet may still get its id.
    bool unregistered = false;
    const AFX_MSGMAP_ENTRY* found = nullptr;
    for (const AFX_MSGMAP* map = first; map && !found;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
            if (e->nSig != AfxSig_msg)
                continue;
            // Registered messages have no constant id; the variable is read at lookup time and
            // holds 0 until registration.
            const UINT id = e->pRegistered ? *e->pRegistered : e->nMessage;
            unregistered = unregistered || id == 0;
            if (id == message && id != 0) {
                found = e;
                break;
            }
        }
    }
    // An entry with id 0 may later match this very message and come before the one found, so
    // neither a hit nor a miss may be remembered yet.
    if (!unregistered)
        vplat::mfc::cacheEntry(key, found);
    return found;
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindCommandEntry(UINT nID, int nCode, UINT message,
                                                     int code) const {
    const AFX_MSGMAP* first = GetMessageMap();
    const vplat::mfc::MessageMapKey key{first, message, static_cast<UINT>(nCode), nID, false};
    if (const auto cached = vplat::mfc::cachedEntry(key))
        return *cached;
    const bool notify = message == WM_NOTIFY || message == WM_REFLECT_BASE + WM_NOTIFY;
    const bool reflected = message >= WM_REFLECT_BASE;
    const AFX_MSGMAP_ENTRY* found = nullptr;
    for (const AFX_MSGMAP* map = first; map && !found;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
            if (e->nSig == AfxSig_msg || e->nMessage != message)
                continue;
            if (!codeMatches(*e, notify ? WM_NOTIFY : message, code))
                continue;
            // Reflected messages come back to the control that sent them, so its id is not
            // compared. Otherwise both ends of the range belong to it.
            if (!reflected && (nID < e->nID || nID > e->nLastID))
                continue;
            found = e;
            break;
        }
    }
    vplat::mfc::cacheEntry(key, found);
    return found;
}

BOOL CCmdTarget::DispatchCmdMsg(UINT nID, int nCode, void* pExtra,
                                AFX_CMDHANDLERINFO* pHandlerInfo) {
    // The high word of a notification's code names the message it came as;
    // reflected ones carry WM_REFLECT_BASE on top.
    const UINT hi = HIWORD(static_cast<DWORD>(nCode));
    // A plain command has no message in its high word. For a click notification nCode is
    // 0x004EFFFE: the high word 0x004E is WM_NOTIFY and the code is 0xFFFE.
    UINT message = WM_COMMAND;
    if (hi == WM_NOTIFY || hi == WM_REFLECT_BASE + WM_NOTIFY)
        message = hi;
    else if (hi == WM_REFLECT_BASE + WM_COMMAND)
        message = hi;
    const bool notify = message == WM_NOTIFY || message == WM_REFLECT_BASE + WM_NOTIFY;
    // Commands keep the full value, because CN_UPDATE_COMMAND_UI is -1 and would no longer match
    // its entry if cut to 16 bits.
    const int code =
        message == WM_COMMAND ? nCode : static_cast<int>(LOWORD(static_cast<DWORD>(nCode)));

    const AFX_MSGMAP_ENTRY* e = FindCommandEntry(nID, nCode, message, code);
    if (!e)
        return FALSE;
    // Asking for the handler info is a probe: the target is filled in and the handler does not
    // run.
    if (pHandlerInfo) {
        pHandlerInfo->pTarget = this;
        return TRUE;
    }
    AfxMsgCall call{message, 0, 0, nID, pExtra, nullptr};
    if (notify) {
        auto* n = static_cast<AFX_NOTIFY*>(pExtra);
        call.extra = n ? n->pNMHDR : nullptr;
        call.result = n ? n->pResult : nullptr;
    }
    const LRESULT r = e->pfn(this, call);
    // This kind of handler tells through its result whether it took the command; FALSE lets the
    // caller go on looking. Other kinds count as handled once called.
    if (e->nSig == AfxSig_cmdEx)
        return r != 0;
    return TRUE;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    return DispatchCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CCmdUI::Enable(BOOL on) {
    if (m_pMenu) {
        // An item that opens a submenu is left alone, yet the change is still noted below, so
        // DoUpdate will not decide again.
        if (!m_pSubMenu)
            ::EnableMenuItem(m_pMenu->GetSafeHmenu(), m_nIndex,
                             MF_BYPOSITION | (on ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
    } else if (m_pOther) {
        m_pOther->EnableWindow(on);
    }
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int check) {
    if (m_pMenu && !m_pSubMenu)
        ::CheckMenuItem(m_pMenu->GetSafeHmenu(), m_nIndex,
                        MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
}

void CCmdUI::SetText(LPCSTR text) {
    if (m_pMenu && !m_pSubMenu) {
        HMENU menu = m_pMenu->GetSafeHmenu();
        // State and id must be read before the item is removed, since the new item is built from
        // them. A state of -1 means there is no item at that position.
        const UINT state = ::GetMenuState(menu, m_nIndex, MF_BYPOSITION);
        if (state == static_cast<UINT>(-1))
            return;
        const UINT id = ::GetMenuItemID(menu, static_cast<int>(m_nIndex));
        ::RemoveMenu(menu, m_nIndex, MF_BYPOSITION);
        ::InsertMenuA(menu, m_nIndex,
                      MF_BYPOSITION | MF_STRING | (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)),
                      id, text);
    } else if (m_pOther) {
        m_pOther->SetWindowText(text);
    }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler) {
    if (!target)
        return FALSE;
    m_bEnableChanged = FALSE;
    m_bContinueRouting = FALSE;
    // The update handler goes first. If it calls Enable, its choice stands and the probe below is
    // skipped.
    BOOL handled = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    if (m_bContinueRouting)
        handled = FALSE;
    if (disableIfNoHandler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info{nullptr};
        // With no choice made, the command is enabled exactly when a CN_COMMAND handler exists;
        // passing info keeps that handler from running.
        const BOOL hasHandler = target->OnCmdMsg(m_nID, CN_COMMAND, this, &info);
        Enable(hasHandler);
    }
    return handled;
}

namespace {

// Records what the handlers set instead of changing a menu or a button.
class RecordingCmdUI : public CCmdUI {
  public:
    // The state is borrowed and written through, so it must outlive this object.
    explicit RecordingCmdUI(vplat::mfc::CommandState* s) : m_state(s) {}
    void Enable(BOOL on) override {
        m_state->enabled = on != FALSE;
        m_bEnableChanged = TRUE;
    }
    void SetCheck(int check) override { m_state->checked = check; }
    void SetText(LPCSTR text) override {
        m_state->textSet = true;
        m_state->text = text ? text : "";
    }

  private:
    vplat::mfc::CommandState* m_state;
};

}  // namespace

vplat::mfc::CommandState vplat::mfc::queryCommandState(CCmdTarget* target, UINT id) {
    CommandState s;
    if (!target)
        return s;
    AFX_CMDHANDLERINFO info{nullptr};
    RecordingCmdUI ui(&s);
    ui.m_nID = id;
    s.hasHandler = target->OnCmdMsg(id, CN_COMMAND, &ui, &info) != FALSE;
    // The default comes first so that the update handler can override it: a command with a handler
    // starts enabled and ends disabled if its update handler calls Enable(FALSE).
    s.enabled = s.hasHandler;
    ui.m_bEnableChanged = FALSE;
    s.updateHandled = target->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr) != FALSE;
    return s;
}
