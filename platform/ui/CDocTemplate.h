#pragma once
// The framework's document template: it makes a document, its frame and the frame's views
// from their run-time classes (each registered with IMPLEMENT_DYNCREATE) and keeps the
// documents it made. The application owns its templates.
#include <vector>

class CDocument;
class CFrameWnd;
struct CRuntimeClass;

class CDocTemplate {
public:
    virtual ~CDocTemplate();
    CDocTemplate(const CDocTemplate&) = delete;
    CDocTemplate& operator=(const CDocTemplate&) = delete;

    // A new document shown in its frame (pathName must be null: documents are not files);
    // null when something could not be made, with nothing of it left behind.
    virtual CDocument* OpenDocumentFile(const char* pathName, bool makeVisible = true) = 0;

    virtual void AddDocument(CDocument* document);
    virtual void RemoveDocument(CDocument* document);
    const std::vector<CDocument*>& GetDocuments() const { return m_documents; }

    // An object of the document class, added to this template; null when the class cannot
    // make one.
    CDocument* CreateNewDocument();
    // A frame of the frame class with its views for document, its window made from the
    // template's resource id; null when it could not be made (the frame is gone then).
    CFrameWnd* CreateNewFrame(CDocument* document);
    // The views' first update, then the frame shown.
    void InitialUpdateFrame(CFrameWnd* frame, CDocument* document, bool makeVisible = true);

    bool SaveAllModified();
    void CloseAllDocuments(bool endSession);

    const unsigned m_nIDResource;

protected:
    CDocTemplate(unsigned resourceId, const CRuntimeClass* documentClass, const CRuntimeClass* frameClass,
                 const CRuntimeClass* viewClass);

    const CRuntimeClass* m_pDocClass;
    const CRuntimeClass* m_pFrameClass;
    const CRuntimeClass* m_pViewClass;

private:
    std::vector<CDocument*> m_documents;
};
