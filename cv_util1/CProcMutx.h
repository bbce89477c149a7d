#pragma once
// Tells whether another process already holds a name: the first caller takes the name and keeps
// it for the rest of its process's life (the system frees it when the process ends, crash
// included), so every later caller, in any process, learns it is not the only one.
#include "cv_util1/CvUtil1Api.h"
#include "platform/kernel/KernelObject.h"

class CV_UTIL1_API CProcMutx {
public:
    CProcMutx();
    CProcMutx(const CProcMutx& other);
    virtual ~CProcMutx();
    CProcMutx& operator=(const CProcMutx& other);

    // 1 when no process held the name before (this one holds it now), 0 when one did. A check
    // that cannot be made counts as the only process, so a failing check never keeps a program
    // from running. The result is also kept.
    int IsOnlyProcess(const char* name);

private:
    int m_bOnlyProcess = 0;
    HANDLE m_hMapping = nullptr;
};
