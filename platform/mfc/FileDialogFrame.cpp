// The file dialog's window: lists of the folder's files and subfolders,
// the typed name resolved against the folder, the checks the flags ask for.
#include "platform/mfc/FileDialogFrame.h"

#include <algorithm>
#include <cctype>

#include "platform/mfc/DialogManager.h"
#include "platform/mfc/DialogMessages.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Find.h"
#include "platform/win32/Folders.h"
#include "platform/win32/Gbk.h"

// Drives a file dialog from its own template: a name field, lists of files and folders, and boxes
// for type and drive. The constructor picks the start folder and builds the template; OnInitDialog
// fills the controls. After that ShowFolder is the way to move: it sets m_folder and refills the
// lists. On OK, TakeTypedName turns the name field into absolute paths or carries out a pattern or
// folder, and Accepts checks each path before m_chosen is set and the dialog ends. Paths built by
// resolve have the form "X:\a\b", which the other helpers count on.
BEGIN_MESSAGE_MAP(CFileDialogFrame, CDialog)
ON_CONTROL(LBN_SELCHANGE, lst1, OnFileSelChange)
ON_CONTROL(LBN_DBLCLK, lst1, OnFileDblClk)
ON_CONTROL(LBN_DBLCLK, lst2, OnFolderDblClk)
ON_CONTROL(CBN_SELCHANGE, cmb1, OnTypeSelChange)
ON_CONTROL(CBN_SELCHANGE, cmb2, OnDriveSelChange)
END_MESSAGE_MAP()

namespace {

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// The letter test casts to unsigned char, since isalpha is undefined for negative values, which
// the bytes of a double-byte character can have.
bool hasDrive(const std::string& p) {
    return p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':';
}

// The path's parts between separators; a separator byte that is the second
// byte of a double-byte character is no separator.
std::vector<std::string> partsOf(const std::string& path) {
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        if (vplat::isGbkLeadByte(static_cast<unsigned char>(c)) && i + 1 < path.size()) {
            parts.back() += c;
            parts.back() += path[++i];
        } else if (isSeparator(c)) {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

// The absolute path ("X:\a\b", "X:\" for a root) of a name typed in a
// folder (itself absolute): "." and ".." are resolved, a name without a
// drive but with a leading separator is on the folder's drive.
std::string resolve(const std::string& folder, const std::string& typed) {
    const bool folderHasDrive = hasDrive(folder);
    // A folder without a drive is taken to be on Z, the drive of the whole file system.
    std::string drive = folderHasDrive ? folder.substr(0, 2) : "Z:";
    std::string rest = typed;
    if (hasDrive(typed)) {
        drive = typed.substr(0, 2);
        rest = typed.substr(2);
    } else if (rest.empty() || !isSeparator(rest[0])) {
        rest = (folderHasDrive ? folder.substr(2) : folder) + "\\" + rest;
    }
    // FillDrives compares this letter with its upper-case list, so the case must be settled here.
    drive[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(drive[0])));
    std::vector<std::string> kept;
    for (const std::string& part : partsOf(rest)) {
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            // A ".." at the root has nothing left to remove and is ignored, so the path cannot
            // climb above the drive.
            if (!kept.empty())
                kept.pop_back();
            continue;
        }
        kept.push_back(part);
    }
    std::string out = drive;
    for (const std::string& part : kept) out += "\\" + part;
    return kept.empty() ? out + "\\" : out;
}

// The folder must not be empty, as back() needs a character; a root already ends in a backslash
// and gets no second one.
std::string joined(const std::string& folder, const std::string& name) {
    return folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

// Holds only for folders in the form resolve gives: "C:\" has three characters, and the shortest
// other folder, such as "C:\a", has four.
bool isRoot(const std::string& folder) {
    return folder.size() == 3;
}

// A path that does not exist is neither a folder nor a file, so isFolder and isFile can both be
// false for one path.
bool isFolder(const std::string& path) {
    const DWORD a = ::GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool isFile(const std::string& path) {
    const DWORD a = ::GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// The start of the file's own name in a path.
size_t nameStart(const std::string& path) {
    size_t start = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        if (vplat::isGbkLeadByte(static_cast<unsigned char>(path[i])) && i + 1 < path.size())
            ++i;
        else if (isSeparator(path[i]) || (i == 1 && hasDrive(path)))
            start = i + 1;
    }
    return start;
}

// A plain byte search will do: '*' and '?' lie below the values a GBK second byte can take.
bool hasWildcard(const std::string& name) {
    return name.find_first_of("*?") != std::string::npos;
}

struct Entry {
    std::string name;
    bool folder;
};

// The folder's visible entries, sorted ignoring case; ".." is left out.
std::vector<Entry> entriesOf(const std::string& folder) {
    std::vector<Entry> entries;
    WIN32_FIND_DATAA data{};
    HANDLE find = ::FindFirstFileA(joined(folder, "*").c_str(), &data);
    // A folder that cannot be read looks like an empty one; no error reaches the user from here.
    if (find == INVALID_HANDLE_VALUE)
        return entries;
    do {
        const std::string name = data.cFileName;
        // Hidden entries are left out for files and folders alike, though a hidden file's name can
        // still be typed.
        if (name == "." || name == ".." || (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN))
            continue;
        entries.push_back({name, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (::FindNextFileA(find, &data));
    ::FindClose(find);
    return entries;
}

// The filter's types: names and their ';'-separated patterns.
std::vector<std::pair<std::string, std::vector<std::string>>> typesOf(const std::string& filter) {
    std::vector<std::pair<std::string, std::vector<std::string>>> types;
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start < filter.size()) {
        const size_t bar = filter.find('|', start);
        const std::string piece =
            filter.substr(start, bar == std::string::npos ? bar : bar - start);
        // An empty piece ends the list, which is how the closing "||" is recognised.
        if (piece.empty())
            break;
        pieces.push_back(piece);
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    for (size_t i = 0; i < pieces.size(); i += 2) {
        std::vector<std::string> patterns;
        if (i + 1 < pieces.size()) {
            size_t at = 0;
            const std::string& list = pieces[i + 1];
            while (at <= list.size()) {
                const size_t semi = list.find(';', at);
                const std::string p =
                    list.substr(at, semi == std::string::npos ? std::string::npos : semi - at);
                if (!p.empty())
                    patterns.push_back(p);
                if (semi == std::string::npos)
                    break;
                at = semi + 1;
            }
        }
        // A name with no pattern after it still gets "*.*", so m_patterns is not left empty and
        // the file list has something to match.
        types.emplace_back(pieces[i],
                           patterns.empty() ? std::vector<std::string>{"*.*"} : patterns);
    }
    return types;
}

// The quoted names of a multiple choice ("a.tif" "b.tif"); the text itself
// when it has no quotes.
std::vector<std::string> namesOf(const std::string& text) {
    if (text.find('"') == std::string::npos)
        return {text};
    std::vector<std::string> names;
    size_t at = 0;
    while ((at = text.find('"', at)) != std::string::npos) {
        const size_t end = text.find('"', at + 1);
        const std::string name = text.substr(at + 1, end == std::string::npos ? end : end - at - 1);
        if (!name.empty())
            names.push_back(name);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return names;
}

// Removes spaces at both ends only; text made of spaces alone becomes empty, which TakeTypedName
// treats as nothing typed.
std::string trimmed(const std::string& s) {
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// The folder the dialog opens in: that of the proposed name, else the
// initial folder, else the current folder; with the name left to show.
std::string startFolder(const vplat::mfc::FileDialogRequest& r, std::string* name) {
    // A current folder that is gone leaves the Windows folder.
    char current[MAX_PATH] = {};
    // When the buffer is too short the call returns the size it needs, so a length of MAX_PATH or
    // more means that the buffer holds no usable path.
    const DWORD length = ::GetCurrentDirectoryA(MAX_PATH, current);
    const std::string here = resolve(
        length > 0 && length < MAX_PATH && isFolder(current) ? current : vplat::windowsFolder(),
        ".");
    *name = r.fileName;
    // With "C:\a\b.txt" and an existing "C:\a", the dialog opens there and shows "b.txt". If the
    // folder does not exist, the whole proposed name stays in the field.
    const size_t start = nameStart(r.fileName);
    if (start > 0) {
        const std::string folder = resolve(here, r.fileName.substr(0, start));
        if (isFolder(folder)) {
            *name = r.fileName.substr(start);
            return folder;
        }
    }
    if (!r.initialDir.empty() && isFolder(resolve(here, r.initialDir)))
        return resolve(here, r.initialDir);
    return here;
}

vplat::mfc::DialogTemplate frameTemplate(const vplat::mfc::FileDialogRequest& r,
                                         const std::string& name, int width, int height) {
    vplat::mfc::DialogTemplate t;
    t.caption = !r.title.empty() ? r.title : r.open ? "打开" : "另存为";
    t.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    // The caller's own template may widen the dialog beyond 280, and its height is added below the
    // standard controls.
    t.cx = std::max(280, width);
    t.cy = CFileDialogFrame::kStandardHeight + height;
    // OnFileSelChange tests this style on the list to decide how to read the selection.
    const DWORD multi = r.open && (r.flags & OFN_ALLOWMULTISELECT) ? LBS_EXTENDEDSEL : 0;
    const DWORD list = LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP;
    // Item order matters: in a Windows dialog the shortcut key of a label moves the focus to the
    // next control that can take it, so each label with a key stands just before its control. The
    // folder line has SS_NOPREFIX so that an '&' in a path is shown as it is.
    t.items = {
        {"Static", -1, "文件夹:", SS_LEFT, 7, 6, 40, 10},
        {"Static", stc1, "", SS_LEFT | SS_NOPREFIX, 48, 6, 168, 10},
        {"Static", stc3, "文件名(&N):", SS_LEFT, 7, 20, 110, 10},
        {"Edit", edt1, name, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 31, 110, 13},
        {"ListBox", lst1, "", list | multi, 7, 47, 110, 72},
        {"Static", -1, "目录(&D):", SS_LEFT, 124, 20, 92, 10},
        {"ListBox", lst2, "", list, 124, 31, 92, 88},
        {"Static", stc2, r.open ? "文件类型(&T):" : "保存类型(&T):", SS_LEFT, 7, 123, 110, 10},
        {"ComboBox", cmb1, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 7, 134, 110, 100},
        {"Static", stc4, "驱动器(&V):", SS_LEFT, 124, 123, 92, 10},
        {"ComboBox", cmb2, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 124, 134, 92, 100},
        {"Button", IDOK, r.open ? "打开(&O)" : "保存(&S)", BS_DEFPUSHBUTTON | WS_TABSTOP, 223, 31,
         50, 14},
        {"Button", IDCANCEL, "取消", BS_PUSHBUTTON | WS_TABSTOP, 223, 49, 50, 14},
    };
    return t;
}

// Serves list boxes and combo boxes alike, as the caller names the two messages. A negative length
// means there is no such item and gives an empty text.
std::string itemText(HWND box, UINT lenMsg, UINT textMsg, int index) {
    const auto len = ::SendMessageA(box, lenMsg, static_cast<WPARAM>(index), 0);
    if (len < 0)
        return {};
    // One byte more than the length, for the ending zero the control writes; the resize then takes
    // it off again.
    std::string text(static_cast<size_t>(len) + 1, '\0');
    ::SendMessageA(box, textMsg, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(len));
    return text;
}

}  // namespace

CFileDialogFrame::CFileDialogFrame(const vplat::mfc::FileDialogRequest& request, int templateWidth,
                                   int templateHeight, Callbacks callbacks)
    : m_request(request), m_callbacks(std::move(callbacks)) {
    std::string name;
    // Must come before the template is built, because startFolder also sets the name that goes
    // into the edit field.
    m_folder = startFolder(request, &name);
    m_template = frameTemplate(request, name, templateWidth, templateHeight);
}

const vplat::mfc::DialogTemplate* CFileDialogFrame::GetTemplate() const {
    return &m_template;
}

BOOL CFileDialogFrame::CreateShown(HWND owner) {
    // The window is shown only after creation has succeeded.
    if (!CreateFromTemplate(owner, false))
        return FALSE;
    ShowWindow(SW_SHOW);
    return TRUE;
}

// Counts from 1 and follows the user's choice, since OnTypeSelChange writes it back to the
// request.
int CFileDialogFrame::FilterIndex() const {
    return m_request.filterIndex;
}

BOOL CFileDialogFrame::OnInitDialog() {
    CDialog::OnInitDialog();
    const auto types = typesOf(m_request.filter);
    HWND typeBox = ::GetDlgItem(m_hWnd, cmb1);
    for (const auto& type : types)
        ::SendMessageA(typeBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(type.first.c_str()));
    // An index outside the list falls back to the first type, so the lookup below stays in range
    // unless there are no types, which is handled apart.
    if (m_request.filterIndex < 1 || m_request.filterIndex > static_cast<int>(types.size()))
        m_request.filterIndex = 1;
    ::SendMessageA(typeBox, CB_SETCURSEL, static_cast<WPARAM>(m_request.filterIndex - 1), 0);
    // Set before ShowFolder, because the file list is filtered by these patterns.
    m_patterns = types.empty() ? std::vector<std::string>{"*.*"}
                               : types[static_cast<size_t>(m_request.filterIndex - 1)].second;
    ShowFolder(m_folder);
    // Called last, when the standard controls exist and are filled, so the added part can read
    // them.
    if (m_callbacks.addTemplate)
        m_callbacks.addTemplate(m_hWnd);
    return TRUE;
}

// Takes a folder already resolved and does not check that it exists; one that cannot be read gives
// empty lists. The name field is left alone, so callers change it themselves where needed.
void CFileDialogFrame::ShowFolder(const std::string& folder) {
    m_folder = folder;
    SetDlgItemText(stc1, m_folder.c_str());
    HWND folders = ::GetDlgItem(m_hWnd, lst2);
    ::SendMessageA(folders, LB_RESETCONTENT, 0, 0);
    // entriesOf leaves ".." out, so it is added here, except at a root; EnterSelectedFolder lets
    // resolve turn it into the parent folder.
    if (!isRoot(m_folder))
        ::SendMessageA(folders, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(".."));
    for (const Entry& e : entriesOf(m_folder))
        if (e.folder)
            ::SendMessageA(folders, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.name.c_str()));
    FillFiles();
    FillDrives();
}

void CFileDialogFrame::FillFiles() {
    HWND files = ::GetDlgItem(m_hWnd, lst1);
    ::SendMessageA(files, LB_RESETCONTENT, 0, 0);
    // A typed pattern takes the place of the chosen type's patterns and stays in force from folder
    // to folder until another type is picked.
    const std::vector<std::string> patterns =
        m_typedPattern.empty() ? m_patterns : std::vector<std::string>{m_typedPattern};
    for (const Entry& e : entriesOf(m_folder)) {
        if (e.folder)
            continue;
        // One match is enough, so a file that fits two patterns is listed once.
        const bool shown = std::any_of(patterns.begin(), patterns.end(), [&](const std::string& p) {
            return vplat::matchesNamePattern(p, e.name);
        });
        if (shown)
            ::SendMessageA(files, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.name.c_str()));
    }
}

// The drives the user is likely to want: the Windows folder's, the current
// folder's and the whole file system (Z).
void CFileDialogFrame::FillDrives() {
    // Doubles are removed after sorting, as unique drops only neighbours: with both folders on C
    // the letters "CCZ" become "CZ".
    std::string letters = {vplat::windowsFolder()[0], m_folder[0], 'Z'};
    for (char& c : letters) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::sort(letters.begin(), letters.end());
    letters.erase(std::unique(letters.begin(), letters.end()), letters.end());
    HWND drives = ::GetDlgItem(m_hWnd, cmb2);
    ::SendMessageA(drives, CB_RESETCONTENT, 0, 0);
    for (char c : letters) {
        const std::string text = std::string(1, c) + ":";
        const auto at =
            ::SendMessageA(drives, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        // Uses the index the box returned, so the selection does not depend on where the box
        // placed the item. Setting it by message sends no CBN_SELCHANGE in Windows, so this does
        // not start OnDriveSelChange.
        if (c == m_folder[0])
            ::SendMessageA(drives, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    }
}

std::string CFileDialogFrame::Typed() const {
    CString text;
    GetDlgItemText(edt1, text);
    return trimmed(text.str());
}

// False means that no folder was selected, and OnOK then goes on to the typed name.
bool CFileDialogFrame::EnterSelectedFolder() {
    HWND folders = ::GetDlgItem(m_hWnd, lst2);
    const int sel = static_cast<int>(::SendMessageA(folders, LB_GETCURSEL, 0, 0));
    if (sel < 0)
        return false;
    // The text is fetched first because ShowFolder empties the list.
    const std::string name = itemText(folders, LB_GETTEXTLEN, LB_GETTEXT, sel);
    ShowFolder(resolve(m_folder, name));
    return true;
}

// Returns true only when there are paths to check. False keeps the dialog open: nothing was typed,
// or the text was a pattern or a folder and has been acted on here.
bool CFileDialogFrame::TakeTypedName(std::vector<std::string>* paths) {
    const std::string text = Typed();
    if (text.empty())
        return false;
    const bool multi = m_request.open && (m_request.flags & OFN_ALLOWMULTISELECT);
    const std::vector<std::string> names = multi ? namesOf(text) : std::vector<std::string>{text};
    if (names.size() == 1) {
        const std::string& name = names.front();
        const size_t start = nameStart(name);
        // A pattern lists what matches it; a folder is opened.
        if (hasWildcard(name.substr(start))) {
            // "sub\*.c" moves to "sub" when that folder exists and leaves "*.c" as the pattern;
            // otherwise the pattern is applied to the present folder.
            if (start > 0 && isFolder(resolve(m_folder, name.substr(0, start))))
                m_folder = resolve(m_folder, name.substr(0, start));
            m_typedPattern = name.substr(start);
            ShowFolder(m_folder);
            SetDlgItemText(edt1, m_typedPattern.c_str());
            return false;
        }
        if (isFolder(resolve(m_folder, name))) {
            ShowFolder(resolve(m_folder, name));
            // The folder's name gives way to the pattern in force, or to an empty field, so that
            // another OK does not enter the same folder name again.
            SetDlgItemText(edt1, m_typedPattern.c_str());
            return false;
        }
    }
    for (const std::string& name : names) {
        std::string path = resolve(m_folder, name);
        // Only when saving, and only if the file's own name has no dot: with "txt",
        // "C:\v1.2\report" becomes "C:\v1.2\report.txt", since the search starts after the last
        // separator, while "a.b" stays.
        if (!m_request.open && !m_request.defaultExt.empty() &&
            path.find('.', nameStart(path)) == std::string::npos)
            path += "." + m_request.defaultExt;
        paths->push_back(path);
    }
    return !paths->empty();
}

// True only for Yes, so a box with just an OK button gives false.
bool CFileDialogFrame::Ask(const std::string& text, UINT type) {
    CString caption;
    GetWindowText(caption);
    const int answer = ::MessageBoxA(m_hWnd, text.c_str(), caption, type);
    // The window may have gone while the message box was up, so the handle is tested before the
    // focus returns to the name field.
    if (m_hWnd)
        vplat::mfc::setDialogFocus(::GetDlgItem(m_hWnd, edt1));
    return answer == IDYES;
}

bool CFileDialogFrame::Accepts(const std::string& path) {
    const DWORD flags = m_request.flags;
    // Resolving ".." against the full path takes off its last part: "C:\a\b.txt" gives "C:\a".
    const std::string folder = resolve(path, "..");
    // Requiring the file also requires its folder, and this comes first so that a wrong folder
    // gets its own message.
    if ((flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !isFolder(folder)) {
        Ask(path + "\n路径不存在。\n请检查路径是否正确。", MB_OK | MB_ICONWARNING);
        return false;
    }
    const bool exists = isFile(path);
    if (m_request.open && (flags & OFN_FILEMUSTEXIST) && !exists) {
        Ask(path + "\n找不到文件。\n请检查文件名是否正确。", MB_OK | MB_ICONWARNING);
        return false;
    }
    // The user's answer decides: anything but Yes refuses the path and leaves the dialog open for
    // another name.
    if (!m_request.open && (flags & OFN_OVERWRITEPROMPT) && exists)
        return Ask(path + " 已存在。\n要替换它吗？", MB_YESNO | MB_ICONWARNING);
    return true;
}

void CFileDialogFrame::OnOK() {
    // Enter in the folder list opens the folder.
    if (::GetFocus() == ::GetDlgItem(m_hWnd, lst2) && EnterSelectedFolder())
        return;
    std::vector<std::string> paths;
    if (!TakeTypedName(&paths))
        return;
    // All paths must pass before any is stored; one refusal leaves m_chosen as it was.
    for (const std::string& path : paths)
        if (!Accepts(path))
            return;
    m_chosen = std::move(paths);
    EndDialog(IDOK);
}

void CFileDialogFrame::OnFileSelChange() {
    HWND files = ::GetDlgItem(m_hWnd, lst1);
    std::vector<int> picked;
    // A list with extended selection reports a count and a set of indexes, any other list one
    // current index. A negative count is raised to 0, so a failed query picks nothing.
    if (::GetWindowLongA(files, GWL_STYLE) & LBS_EXTENDEDSEL) {
        const auto n = ::SendMessageA(files, LB_GETSELCOUNT, 0, 0);
        picked.resize(static_cast<size_t>(std::max<LRESULT>(n, 0)));
        if (!picked.empty())
            ::SendMessageA(files, LB_GETSELITEMS, picked.size(),
                           reinterpret_cast<LPARAM>(picked.data()));
    } else if (const auto sel = ::SendMessageA(files, LB_GETCURSEL, 0, 0); sel >= 0) {
        picked.push_back(static_cast<int>(sel));
    }
    std::string text;
    for (int i : picked) {
        const std::string name = itemText(files, LB_GETTEXTLEN, LB_GETTEXT, i);
        // One file is written bare and several are quoted with a space between, as in "a.tif"
        // "b.tif", the form namesOf takes apart.
        text += picked.size() == 1 ? name : (text.empty() ? "" : " ") + ("\"" + name + "\"");
    }
    // With nothing picked, the typed name is kept.
    if (!picked.empty())
        SetDlgItemText(edt1, text.c_str());
}

void CFileDialogFrame::OnFileDblClk() {
    // OnOK takes its names from the edit field, so the clicked file must be written there first.
    OnFileSelChange();
    OnOK();
}

void CFileDialogFrame::OnFolderDblClk() {
    EnterSelectedFolder();
}

void CFileDialogFrame::OnTypeSelChange() {
    const auto sel = SendDlgItemMessage(cmb1, CB_GETCURSEL, 0, 0);
    const auto types = typesOf(m_request.filter);
    if (sel < 0 || sel >= static_cast<LRESULT>(types.size()))
        return;
    m_request.filterIndex = static_cast<int>(sel) + 1;
    m_patterns = types[static_cast<size_t>(sel)].second;
    // Cleared before the refill, or FillFiles would go on using the typed pattern instead of the
    // new type's.
    m_typedPattern.clear();
    FillFiles();
    // Runs after the index and the list are up to date, so the callback sees the new type through
    // FilterIndex.
    if (m_callbacks.typeChanged)
        m_callbacks.typeChanged();
}

void CFileDialogFrame::OnDriveSelChange() {
    HWND drives = ::GetDlgItem(m_hWnd, cmb2);
    const auto sel = ::SendMessageA(drives, CB_GETCURSEL, 0, 0);
    if (sel < 0)
        return;
    const std::string drive =
        itemText(drives, CB_GETLBTEXTLEN, CB_GETLBTEXT, static_cast<int>(sel));
    // Goes to the drive's root: "C:" becomes "C:\", and resolving "." there gives "C:\" in the
    // form the helpers expect.
    ShowFolder(resolve(drive + "\\", "."));
}
