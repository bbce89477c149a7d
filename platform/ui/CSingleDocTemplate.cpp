/*
 * Keeps at most one document, reusing it and its frame on each new-document request. When the
 * document or frame cannot be made, the method unwinds what it made itself and returns null. Only
 * the first frame it makes becomes the application's main window.
 */
#include "platform/ui/CSingleDocTemplate.h"

#include <algorithm>

#include "platform/ui/CDocument.h"
#include "platform/ui/CFrameWnd.h"
#include "platform/ui/CView.h"
#include "platform/ui/CWinApp.h"
#include "platform/ui/Window.h"

CSingleDocTemplate::CSingleDocTemplate(unsigned resourceId, const CRuntimeClass* documentClass,
                                       const CRuntimeClass* frameClass, const CRuntimeClass* viewClass)
    : CDocTemplate(resourceId, documentClass, frameClass, viewClass)
{
}

void CSingleDocTemplate::AddDocument(CDocument* document)
{
    // A second document is ignored silently: only the first one joins the list.
    if (GetDocuments().empty())
        CDocTemplate::AddDocument(document);
}

CDocument* CSingleDocTemplate::OpenDocumentFile(const char* pathName, bool makeVisible)
{
    // Every request with a path is refused with a trace message; only new, untitled documents are
    // made.
    if (pathName) {
        plat::Trace(std::string("documents are not opened from files: ") + pathName);
        return nullptr;
    }
    CDocument* document = nullptr;
    CFrameWnd* frame = nullptr;
    bool created = false;
    if (!GetDocuments().empty()) {
        document = GetDocuments().front();
        // The existing document may refuse to be replaced, for instance when its changes are kept;
        // it then stays as it is.
        if (!document->SaveModified())
            return nullptr;
        // The frame is found through the first view; a document without views gets a new frame
        // below.
        if (!document->GetViews().empty())
            frame = document->GetViews().front()->GetParentFrame();
    } else {
        document = CreateNewDocument();
        if (!document)
            return nullptr;
        created = true;
    }
    if (!frame) {
        // A failing frame takes its views with it: the document must outlive them.
        bool autoDelete = document->m_bAutoDelete;
        document->m_bAutoDelete = false;
        frame = CreateNewFrame(document);
        // The document's own setting is restored, so its later closing behaves as before this
        // call.
        document->m_bAutoDelete = autoDelete;
        if (!frame) {
            // Only a document made by this call is deleted; an existing one stays even when no
            // frame could be made for it.
            if (created)
                delete document;
            return nullptr;
        }
    }
    if (!document->OnNewDocument()) {
        if (created) {
            frame->DestroyWindow();  // a self-deleting document goes with its last view
            // Checking the list first keeps a document that went away with its frame from being
            // deleted a second time.
            const auto& left = GetDocuments();
            if (std::find(left.begin(), left.end(), document) != left.end())
                delete document;
        }
        return nullptr;
    }
    CWinApp* app = AfxGetApp();
    // Only the first frame this template makes becomes the main window, and only when the
    // application has none yet.
    if (created && app && !app->m_pMainWnd) {
        app->m_pMainWnd = frame;
        AfxSetMainWnd(frame);
    }
    // The frame is shown and its views get their initial update only after the document is
    // initialised.
    InitialUpdateFrame(frame, document, makeVisible);
    return document;
}
