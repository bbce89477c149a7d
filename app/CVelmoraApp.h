#pragma once
// The application object: start-up, shut-down and the process-wide values nearly every other
// subsystem reads. So far it holds what the text-file reader needs to choose the GPS
// receiver's output rate.
class CVelmoraApp {
public:
    CVelmoraApp() = default;
    CVelmoraApp(const CVelmoraApp&) = delete;
    CVelmoraApp& operator=(const CVelmoraApp&) = delete;
    virtual ~CVelmoraApp() = default;

    // The receiver's binary output rate still to be sent: 0, 1 or 2 ask the view to send it,
    // 3 means nothing to send. UI thread only.
    int g_GpsBinRate = 3;
    // Raised when a job was loaded or changed; the next preloaded text file then picks
    // g_GpsBinRate from its size. UI thread only.
    int g_CheckFileSizeForGpsRate = 0;
};

extern CVelmoraApp theApp;
