#pragma once
// The template of a program with one document at a time in one main frame: the first new
// document makes the frame, which becomes the application's main window.
#include "platform/ui/CDocTemplate.h"

class CSingleDocTemplate : public CDocTemplate {
public:
    CSingleDocTemplate(unsigned resourceId, const CRuntimeClass* documentClass, const CRuntimeClass* frameClass,
                       const CRuntimeClass* viewClass);

    // The document (made with its frame the first time, made anew in the same frame after),
    // or null: a document whose OnNewDocument fails is closed with a frame made for it.
    CDocument* OpenDocumentFile(const char* pathName, bool makeVisible = true) override;
    void AddDocument(CDocument* document) override;
};
