// Documents and the single-document template: the template makes the
// document, its frame and its view from their run-time classes and opens
// files into the one document.
#pragma once

#include <vector>

#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/String.h"

class CView;
class CFrameWnd;
class CDocTemplate;

// Positions of the class library's lists: the index plus one, nullptr at
// the end.
using POSITION = void*;

class CDocument : public CCmdTarget {
    DECLARE_DYNCREATE(CDocument)
  public:
    CDocument() = default;
    ~CDocument() override;

    virtual BOOL OnNewDocument();
    // Opening and saving hold no file format of their own: the document's
    // class reads and writes its files. The base only keeps the path.
    virtual BOOL OnOpenDocument(LPCSTR path);
    virtual BOOL OnSaveDocument(LPCSTR path);
    // Closes the document's frames (their windows and views go with them)
    // and deletes the document.
    virtual void OnCloseDocument();
    virtual void DeleteContents() {}
    // TRUE when the document may be closed: not modified, or the user did
    // not cancel the question whether to save it (and a wanted save worked).
    virtual BOOL SaveModified();

    void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }
    BOOL IsModified() const { return m_bModified; }
    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(LPCSTR title);
    const CString& GetPathName() const { return m_strPathName; }
    virtual void SetPathName(LPCSTR path, BOOL addToMru = TRUE);
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

    void AddView(CView* view);
    void RemoveView(CView* view);
    POSITION GetFirstViewPosition() const;
    CView* GetNextView(POSITION& pos) const;
    void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);

    CDocTemplate* m_pDocTemplate = nullptr;

  protected:
    CString m_strTitle;
    CString m_strPathName;
    BOOL m_bModified = FALSE;
    std::vector<CView*> m_views;
};

// What a frame is given when it is made for a document.
struct CCreateContext {
    const CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

class CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)
  public:
    CDocTemplate(UINT resourceId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                 const CRuntimeClass* viewClass);
    // nullptr path: a new document. The document, or nullptr when it cannot
    // be made or opened.
    virtual CDocument* OpenDocumentFile(LPCSTR path, BOOL makeVisible = TRUE) = 0;
    virtual CDocument* CreateNewDocument();
    virtual CFrameWnd* CreateNewFrame(CDocument* doc, CFrameWnd* other);
    virtual void InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible = TRUE);

    UINT m_nIDResource;
    const CRuntimeClass* m_pDocClass;
    const CRuntimeClass* m_pFrameClass;
    const CRuntimeClass* m_pViewClass;
};

class CSingleDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CSingleDocTemplate)
  public:
    using CDocTemplate::CDocTemplate;
    ~CSingleDocTemplate() override;
    CDocument* OpenDocumentFile(LPCSTR path, BOOL makeVisible = TRUE) override;
    CDocument* GetDocument() const { return m_pOnlyDoc; }
    void RemoveDocument(CDocument* doc);

  protected:
    CDocument* m_pOnlyDoc = nullptr;
};
