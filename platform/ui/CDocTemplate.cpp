#include "platform/ui/CDocTemplate.h"

#include <algorithm>

#include "platform/ui/CCreateContext.h"
#include "platform/ui/CDocument.h"
#include "platform/ui/CFrameWnd.h"
#include "platform/ui/Window.h"

CDocTemplate::CDocTemplate(unsigned resourceId, const CRuntimeClass* documentClass, const CRuntimeClass* frameClass,
                           const CRuntimeClass* viewClass)
    : m_nIDResource(resourceId), m_pDocClass(documentClass), m_pFrameClass(frameClass), m_pViewClass(viewClass)
{
}

// Documents still open when the template goes (the application ends without closing them)
// are only let go: their frames may already be gone with the screen.
CDocTemplate::~CDocTemplate()
{
    for (CDocument* d : m_documents)
        d->m_pDocTemplate = nullptr;
}

void CDocTemplate::AddDocument(CDocument* document)
{
    if (!document || std::find(m_documents.begin(), m_documents.end(), document) != m_documents.end())
        return;
    m_documents.push_back(document);
    document->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* document)
{
    auto it = std::find(m_documents.begin(), m_documents.end(), document);
    if (it == m_documents.end())
        return;
    m_documents.erase(it);
    document->m_pDocTemplate = nullptr;
}

CDocument* CDocTemplate::CreateNewDocument()
{
    CObject* object = m_pDocClass ? m_pDocClass->CreateObject() : nullptr;
    auto* document = dynamic_cast<CDocument*>(object);
    if (!document) {
        delete object;
        plat::Trace("document template " + std::to_string(m_nIDResource) + ": the document class makes no document");
        return nullptr;
    }
    AddDocument(document);
    return document;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* document)
{
    CObject* object = m_pFrameClass ? m_pFrameClass->CreateObject() : nullptr;
    auto* frame = dynamic_cast<CFrameWnd*>(object);
    if (!frame) {
        delete object;
        plat::Trace("document template " + std::to_string(m_nIDResource) + ": the frame class makes no frame");
        return nullptr;
    }
    CCreateContext context;
    context.m_pCurrentDoc = document;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    // A frame whose window fails deletes itself as its window goes. Its own creation refused
    // (the program's frame does so on purpose): the caller hears it from the result, and the
    // program says why where it has something to say.
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context))
        return nullptr;
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* document, bool makeVisible)
{
    if (frame)
        frame->InitialUpdateFrame(document, makeVisible);
}

bool CDocTemplate::SaveAllModified()
{
    for (CDocument* d : std::vector<CDocument*>(m_documents))
        if (!d->SaveModified())
            return false;
    return true;
}

void CDocTemplate::CloseAllDocuments(bool)
{
    for (CDocument* d : std::vector<CDocument*>(m_documents))
        d->OnCloseDocument();
}
