/*
 * Ties documents, their views and the frames around them together. A template makes the document
 * first, then a frame whose creation context carries the document and view class, then loads or
 * empties the document, and last runs the frame's initial update. Document and view point at each
 * other, as do document and single-document template, and whichever side goes first clears the
 * other's pointer. Closing destroys the frames before the document deletes itself.
 */
#include "platform/mfc/Document.h"

#include <algorithm>

#include "platform/mfc/App.h"
#include "platform/mfc/Frame.h"

IMPLEMENT_DYNCREATE(CDocument, CCmdTarget)
IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

namespace {

// The question before a modified document is closed; %1 is its title.
constexpr const char* kSaveChangesText = "是否保存对 %1 的更改？";

}  // namespace

// Views are unlinked, not deleted. The template forgets this document too, so its next open
// creates a new one instead of reusing a dead pointer.
CDocument::~CDocument() {
    for (CView* v : m_views) v->m_pDocument = nullptr;
    if (auto* t = dynamic_cast<CSingleDocTemplate*>(m_pDocTemplate))
        t->RemoveDocument(this);
}

BOOL CDocument::OnNewDocument() {
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

// The base reads nothing from the path: it empties the document, marks it unmodified and reports
// success.
BOOL CDocument::OnOpenDocument(LPCSTR) {
    DeleteContents();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCSTR) {
    SetModifiedFlag(FALSE);
    return TRUE;
}

// Frames are collected before any is destroyed, because views leaving the document change m_views
// during the walk. A frame holding two views is listed once. The document no longer exists when
// this returns.
void CDocument::OnCloseDocument() {
    // Each frame goes with its views; the views leave the document.
    std::vector<CFrameWnd*> frames;
    for (CView* v : m_views)
        if (CFrameWnd* f = v->GetParentFrame();
            f && std::find(frames.begin(), frames.end(), f) == frames.end())
            frames.push_back(f);
    for (CFrameWnd* f : frames) f->DestroyWindow();
    DeleteContents();
    delete this;
}

// TRUE means the caller may go on. Answering No returns TRUE with the modified flag still set;
// answering Yes returns the result of the save, so a failed save also stops the caller.
BOOL CDocument::SaveModified() {
    if (!IsModified())
        return TRUE;
    std::string text(kSaveChangesText);
    const CString name = m_strTitle.IsEmpty() ? m_strPathName : m_strTitle;
    text.replace(text.find("%1"), 2, name.str());
    switch (AfxMessageBox(text.c_str(), MB_YESNOCANCEL)) {
        case IDCANCEL:
            return FALSE;
        case IDYES:
            return OnSaveDocument(m_strPathName);
        default:
            return TRUE;
    }
}

void CDocument::SetTitle(LPCSTR title) {
    m_strTitle = title ? title : "";
}

void CDocument::SetPathName(LPCSTR path, BOOL) {
    m_strPathName = path ? path : "";
    CString title = m_strPathName;
    // The later of the two separators wins: in "C:\dir\a.txt" it is at index 6, so the title is
    // "a.txt". With neither, both searches give -1 and the whole path is the title.
    const int slash = std::max(title.ReverseFind('\\'), title.ReverseFind('/'));
    if (slash >= 0)
        title = title.Mid(slash + 1);
    SetTitle(title);
}

void CDocument::AddView(CView* view) {
    if (!view || std::find(m_views.begin(), m_views.end(), view) != m_views.end())
        return;
    m_views.push_back(view);
    view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view) {
    std::erase(m_views, view);
    // A view that has since been attached to another document keeps that link.
    if (view && view->m_pDocument == this)
        view->m_pDocument = nullptr;
}

POSITION CDocument::GetFirstViewPosition() const {
    return m_views.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(1));
}

// A position is a one-based index, leaving null free to mean the end. With two views the positions
// run 1, 2, null. Removing a view during a walk shifts the later ones.
CView* CDocument::GetNextView(POSITION& pos) const {
    const auto i = reinterpret_cast<uintptr_t>(pos);
    if (i == 0 || i > m_views.size()) {
        pos = nullptr;
        return nullptr;
    }
    CView* v = m_views[i - 1];
    pos = i < m_views.size() ? reinterpret_cast<POSITION>(i + 1) : nullptr;
    return v;
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject) {
    // Walks a copy, so an OnUpdate that adds or removes views does not upset the loop. A null
    // sender updates every view.
    for (CView* v : std::vector<CView*>(m_views))
        if (v != sender)
            v->OnUpdate(sender, hint, hintObject);
}

CDocTemplate::CDocTemplate(UINT resourceId, const CRuntimeClass* docClass,
                           const CRuntimeClass* frameClass, const CRuntimeClass* viewClass)
    : m_nIDResource(resourceId),
      m_pDocClass(docClass),
      m_pFrameClass(frameClass),
      m_pViewClass(viewClass) {}

CDocument* CDocTemplate::CreateNewDocument() {
    CObject* obj = m_pDocClass ? m_pDocClass->CreateObject() : nullptr;
    auto* doc = dynamic_cast<CDocument*>(obj);
    // An object of another class is deleted here; deleting null does nothing.
    if (!doc) {
        delete obj;
        return nullptr;
    }
    doc->m_pDocTemplate = this;
    return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* doc, CFrameWnd* other) {
    CCreateContext context;
    context.m_pCurrentFrame = other;
    context.m_pCurrentDoc = doc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    CObject* obj = m_pFrameClass ? m_pFrameClass->CreateObject() : nullptr;
    auto* frame = dynamic_cast<CFrameWnd*>(obj);
    if (!frame) {
        delete obj;
        return nullptr;
    }
    // A frame that fails deletes itself (PostNcDestroy).
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW, nullptr, &context))
        return nullptr;
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible) {
    if (frame)
        frame->InitialUpdateFrame(doc, makeVisible);
}

CSingleDocTemplate::~CSingleDocTemplate() {
    if (m_pOnlyDoc)
        m_pOnlyDoc->m_pDocTemplate = nullptr;
}

void CSingleDocTemplate::RemoveDocument(CDocument* doc) {
    if (m_pOnlyDoc == doc)
        m_pOnlyDoc = nullptr;
}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCSTR path, BOOL makeVisible) {
    CDocument* doc = m_pOnlyDoc;
    CFrameWnd* frame = nullptr;
    bool created = false;
    if (doc) {
        // The one document is reused once it may be closed.
        if (!doc->SaveModified())
            return nullptr;
        // Reuse keeps the frame of the first view. Without views frame stays null, and
        // InitialUpdateFrame then does nothing.
        if (POSITION pos = doc->GetFirstViewPosition())
            if (CView* v = doc->GetNextView(pos))
                frame = v->GetParentFrame();
    } else {
        doc = CreateNewDocument();
        if (!doc)
            return nullptr;
        m_pOnlyDoc = doc;
        created = true;
        frame = CreateNewFrame(doc, nullptr);
        if (!frame) {
            // The destructor calls RemoveDocument, which resets m_pOnlyDoc.
            delete doc;
            return nullptr;
        }
    }
    const BOOL ok = path ? doc->OnOpenDocument(path) : doc->OnNewDocument();
    if (!ok) {
        if (created && frame)
            frame->DestroyWindow();
        return nullptr;
    }
    if (path)
        doc->SetPathName(path);
    CWinThread* thread = AfxGetThread();
    // An existing main window is never replaced.
    if (created && thread && !thread->m_pMainWnd)
        thread->m_pMainWnd = frame;
    InitialUpdateFrame(frame, doc, makeVisible);
    return doc;
}
