// Message maps and command routing. A class lists the messages, commands,
// command-state updates and control notifications it handles in a table
// (BEGIN_MESSAGE_MAP ... END_MESSAGE_MAP) that chains to its base class's
// table; the first matching entry, searched from the most derived class,
// handles it. Commands travel further along the route a target gives in
// OnCmdMsg (frame -> active view -> document -> frame -> application).
#pragma once

#include <string>

#include "platform/mfc/Object.h"
#include "platform/mfc/String.h"
#include "platform/user/User.h"

class CCmdTarget;
class CCmdUI;
class CMenu;
class CWnd;
struct NMHDR;

// The message a map entry is called for.
struct AfxMsgCall {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    UINT id;          // commands and notifications
    void* extra;      // CCmdUI* of a state update, NMHDR* of a notification
    LRESULT* result;  // notifications
};
using AfxThunk = LRESULT (*)(CCmdTarget* target, const AfxMsgCall& call);

enum AfxSig : int {
    AfxSig_end = 0,
    AfxSig_msg,     // a window message; the thunk's result is the message's result
    AfxSig_cmd,     // a command or control notification
    AfxSig_cmdEx,   // a command whose handler returns FALSE to let routing go on
    AfxSig_update,  // a command-state update
    AfxSig_notify,  // a WM_NOTIFY notification
};

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;  // WM_COMMAND, WM_NOTIFY, a reflected one or a window message
    UINT nCode;     // notification code (commands: CN_COMMAND)
    UINT nID;
    UINT nLastID;
    AfxSig nSig;
    const UINT* pRegistered;  // registered messages: where their id is kept
    AfxThunk pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// OnCmdMsg codes beside the controls' notification codes.
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI (-1)
// Reflected notifications are looked up under these messages in the
// control's own map.
#define WM_REFLECT_BASE 0xBC00

// Passed as pExtra with a notification: the record and where its result goes.
struct AFX_NOTIFY {
    LRESULT* pResult;
    NMHDR* pNMHDR;
};
// Given to OnCmdMsg to ask whether a handler exists without calling it.
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
};

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
  public:
    CCmdTarget() = default;
    // Routes a command (nCode CN_COMMAND or a control's code), a state update
    // (CN_UPDATE_COMMAND_UI, pExtra the CCmdUI) or a notification (nCode
    // MAKELONG(code, WM_NOTIFY), pExtra an AFX_NOTIFY). TRUE when handled.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

  protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
    // The first entry of this object's maps for a window message; nullptr
    // when none.
    const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT message) const;
    // The first entry in the maps for a command or notification (message
    // and code as DispatchCmdMsg splits them).
    const AFX_MSGMAP_ENTRY* FindCommandEntry(UINT nID, int nCode, UINT message, int code) const;
    // Calls the entry for a command, update or notification found in this
    // object's own maps (not along the route).
    BOOL DispatchCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);
    friend class CWnd;
};

// The state of a menu item, tool bar button or other command user interface
// that update handlers set.
class CCmdUI {
  public:
    CCmdUI() = default;
    virtual ~CCmdUI() = default;
    virtual void Enable(BOOL on = TRUE);
    virtual void SetCheck(int check = 1);  // 0 unchecked, 1 checked, 2 indeterminate
    virtual void SetRadio(BOOL on = TRUE) { SetCheck(on ? 1 : 0); }
    virtual void SetText(LPCSTR text);
    void ContinueRouting() { m_bContinueRouting = TRUE; }
    // Asks the target's route for the state; with disableIfNoHandler a
    // command nobody handles is disabled. TRUE when an update handler ran.
    BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);

    UINT m_nID = 0;
    UINT m_nIndex = 0;  // position in the menu or tool bar
    UINT m_nIndexMax = 0;
    CMenu* m_pMenu = nullptr;
    CMenu* m_pSubMenu = nullptr;
    CWnd* m_pOther = nullptr;  // a tool bar or other window
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;
};

namespace vplat::mfc {

// What the route of a target says of a command now: the state a menu item or
// button for it would take. Tests read it.
struct CommandState {
    bool updateHandled = false;  // an update handler ran
    bool hasHandler = false;     // someone handles the command itself
    bool enabled = false;
    int checked = 0;
    bool textSet = false;
    std::string text;
};
CommandState queryCommandState(CCmdTarget* target, UINT id);

}  // namespace vplat::mfc

// --- Declaring a map ---------------------------------------------------------

#define DECLARE_MESSAGE_MAP()                     \
  protected:                                      \
    static const AFX_MSGMAP* GetThisMessageMap(); \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)          \
    const AFX_MSGMAP* theClass::GetMessageMap() const { \
        return GetThisMessageMap();                     \
    }                                                   \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {   \
        using ThisClass [[maybe_unused]] = theClass;    \
        using TheBaseClass = baseClass;                 \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {
#define END_MESSAGE_MAP()                                                                         \
    { 0, 0, 0, 0, AfxSig_end, nullptr, nullptr }                                                  \
    }                                                                                             \
    ;                                                                                             \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
    return &messageMap;                                                                           \
    }

// --- Commands, states and notifications -------------------------------------

#define ON_COMMAND(id, memberFxn)                      \
    {WM_COMMAND,                                       \
     CN_COMMAND,                                       \
     static_cast<UINT>(id),                            \
     static_cast<UINT>(id),                            \
     AfxSig_cmd,                                       \
     nullptr,                                          \
     [](CCmdTarget* t, const AfxMsgCall&) -> LRESULT { \
         static_cast<ThisClass*>(t)->memberFxn();      \
         return 0;                                     \
     }},

#define ON_COMMAND_RANGE(commandId, idLast, memberFxn)   \
    {WM_COMMAND,                                         \
     CN_COMMAND,                                         \
     static_cast<UINT>(commandId),                       \
     static_cast<UINT>(idLast),                          \
     AfxSig_cmd,                                         \
     nullptr,                                            \
     [](CCmdTarget* t, const AfxMsgCall& c) -> LRESULT { \
         static_cast<ThisClass*>(t)->memberFxn(c.id);    \
         return 0;                                       \
     }},

#define ON_COMMAND_EX(commandId, memberFxn)                  \
    {WM_COMMAND,                                             \
     CN_COMMAND,                                             \
     static_cast<UINT>(commandId),                           \
     static_cast<UINT>(commandId),                           \
     AfxSig_cmdEx,                                           \
     nullptr,                                                \
     [](CCmdTarget* t, const AfxMsgCall& c) -> LRESULT {     \
         return static_cast<ThisClass*>(t)->memberFxn(c.id); \
     }},

#define ON_UPDATE_COMMAND_UI(id, memberFxn) ON_UPDATE_COMMAND_UI_RANGE(id, id, memberFxn)

#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)                      \
    {WM_COMMAND,                                                               \
     static_cast<UINT>(CN_UPDATE_COMMAND_UI),                                  \
     static_cast<UINT>(id),                                                    \
     static_cast<UINT>(idLast),                                                \
     AfxSig_update,                                                            \
     nullptr,                                                                  \
     [](CCmdTarget* t, const AfxMsgCall& c) -> LRESULT {                       \
         static_cast<ThisClass*>(t)->memberFxn(static_cast<CCmdUI*>(c.extra)); \
         return 0;                                                             \
     }},

#define ON_CONTROL(code, id, memberFxn)                \
    {WM_COMMAND,                                       \
     static_cast<UINT>(code),                          \
     static_cast<UINT>(id),                            \
     static_cast<UINT>(id),                            \
     AfxSig_cmd,                                       \
     nullptr,                                          \
     [](CCmdTarget* t, const AfxMsgCall&) -> LRESULT { \
         static_cast<ThisClass*>(t)->memberFxn();      \
         return 0;                                     \
     }},

#define ON_CONTROL_RANGE(code, id, idLast, memberFxn)    \
    {WM_COMMAND,                                         \
     static_cast<UINT>(code),                            \
     static_cast<UINT>(id),                              \
     static_cast<UINT>(idLast),                          \
     AfxSig_cmd,                                         \
     nullptr,                                            \
     [](CCmdTarget* t, const AfxMsgCall& c) -> LRESULT { \
         static_cast<ThisClass*>(t)->memberFxn(c.id);    \
         return 0;                                       \
     }},

#define ON_CONTROL_REFLECT(code, memberFxn)            \
    {WM_REFLECT_BASE + WM_COMMAND,                     \
     static_cast<UINT>(code),                          \
     0,                                                \
     0,                                                \
     AfxSig_cmd,                                       \
     nullptr,                                          \
     [](CCmdTarget* t, const AfxMsgCall&) -> LRESULT { \
         static_cast<ThisClass*>(t)->memberFxn();      \
         return 0;                                     \
     }},

#define ON_NOTIFY(code, id, memberFxn)                                                  \
    {WM_NOTIFY,                                                                         \
     static_cast<UINT>(code),                                                           \
     static_cast<UINT>(id),                                                             \
     static_cast<UINT>(id),                                                             \
     AfxSig_notify,                                                                     \
     nullptr,                                                                           \
     [](CCmdTarget* t, const AfxMsgCall& c) -> LRESULT {                                \
         static_cast<ThisClass*>(t)->memberFxn(static_cast<NMHDR*>(c.extra), c.result); \
         return 0;                                                                      \
     }},

#define ON_NOTIFY_RANGE(code, id, idLast, memberFxn)                                          \
    {WM_NOTIFY,                                                                               \
     static_cast<UINT>(code),                                                                 \
     static_cast<UINT>(id),                                                                   \
     static_cast<UINT>(idLast),                                                               \
     AfxSig_notify,                                                                           \
     nullptr,                                                                                 \
     [](CCmdTarget* t, const AfxMsgCall& c) -> LRESULT {                                      \
         static_cast<ThisClass*>(t)->memberFxn(c.id, static_cast<NMHDR*>(c.extra), c.result); \
         return 0;                                                                            \
     }},

#define ON_NOTIFY_REFLECT(code, memberFxn)                                              \
    {WM_REFLECT_BASE + WM_NOTIFY,                                                       \
     static_cast<UINT>(code),                                                           \
     0,                                                                                 \
     0,                                                                                 \
     AfxSig_notify,                                                                     \
     nullptr,                                                                           \
     [](CCmdTarget* t, const AfxMsgCall& c) -> LRESULT {                                \
         static_cast<ThisClass*>(t)->memberFxn(static_cast<NMHDR*>(c.extra), c.result); \
         return 0;                                                                      \
     }},

// Window messages handled by a member LRESULT fn(WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn)                                     \
    {static_cast<UINT>(message),                                           \
     0,                                                                    \
     0,                                                                    \
     0,                                                                    \
     AfxSig_msg,                                                           \
     nullptr,                                                              \
     [](CCmdTarget* t, const AfxMsgCall& c) -> LRESULT {                   \
         return static_cast<ThisClass*>(t)->memberFxn(c.wParam, c.lParam); \
     }},

#define ON_REGISTERED_MESSAGE(idVariable, memberFxn)                                            \
    {0, 0, 0, 0, AfxSig_msg, &(idVariable), [](CCmdTarget* t, const AfxMsgCall& c) -> LRESULT { \
         return static_cast<ThisClass*>(t)->memberFxn(c.wParam, c.lParam);                      \
     }},

// Thread messages (posted to a thread, no window) handled by a user-interface
// thread's member void fn(WPARAM, LPARAM).
#define ON_THREAD_MESSAGE(message, memberFxn)                       \
    {static_cast<UINT>(message),                                    \
     0,                                                             \
     0,                                                             \
     0,                                                             \
     AfxSig_msg,                                                    \
     nullptr,                                                       \
     [](CCmdTarget* t, const AfxMsgCall& c) -> LRESULT {            \
         static_cast<ThisClass*>(t)->memberFxn(c.wParam, c.lParam); \
         return 0;                                                  \
     }},

// Control notifications by name.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(EN_MAXTEXT, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) ON_CONTROL(STN_DBLCLK, id, memberFxn)
