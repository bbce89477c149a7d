#pragma once
// What a frame's creation passes down to the views it makes: the document they show, the
// class of the view to make, and the template that made them.
struct CRuntimeClass;
class CDocTemplate;
class CDocument;

struct CCreateContext {
    const CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
};
