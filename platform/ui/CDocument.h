#pragma once
// The framework's document: the data that the views of one frame show. It keeps the list of
// its views, tells them of changes (UpdateAllViews), and closes with its frames; a document
// that deletes itself (m_bAutoDelete) goes when its last view goes. Documents are not files
// here: nothing is loaded or saved through the framework. User-interface thread.
#include <string>
#include <vector>

#include "platform/kernel/CObject.h"
#include "platform/ui/WinUser.h"

class CDocTemplate;
class CFrameWnd;
class CView;

class CDocument : public CObject {
    DECLARE_DYNAMIC(CDocument)

public:
    CDocument();
    ~CDocument() override;
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    // A new, empty document: DeleteContents, then not modified. False stops the creation.
    virtual bool OnNewDocument();
    virtual void DeleteContents();
    // True when the document may be closed; there is no file to save it to, so the base
    // always agrees.
    virtual bool SaveModified();
    // Destroys the frames of every view, then DeleteContents, then deletes the document when
    // it deletes itself.
    virtual void OnCloseDocument();
    // Whether frame may close: SaveModified when it shows the document's last views.
    virtual bool CanCloseFrame(CFrameWnd* frame);
    // After a view came or went: without views a self-deleting document closes.
    virtual void OnChangedViewList();

    void AddView(CView* view);
    void RemoveView(CView* view);
    // The views in the order they were added.
    const std::vector<CView*>& GetViews() const { return m_viewList; }
    // OnUpdate of every view but sender.
    void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);

    // The document's name; the title is its last component (after the last '\\').
    void SetPathName(const std::string& path);
    const std::string& GetPathName() const { return m_strPathName; }
    const std::string& GetTitle() const { return m_strTitle; }

    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

    bool m_bAutoDelete = true;

private:
    friend class CDocTemplate;
    CDocTemplate* m_pDocTemplate = nullptr;
    std::vector<CView*> m_viewList;
    bool m_bModified = false;
    std::string m_strPathName;
    std::string m_strTitle;
};
