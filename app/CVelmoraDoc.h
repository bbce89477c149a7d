#pragma once
// The document: the live flight and job state, with the settings of the [SwathDoc] section.
// The members here are those the device code, the dialogs and the flight log use so far.
//
// Threads: the flight log reads the document on the flow timer's thread too. The texts sit
// behind the document's text lock and the numbers are atomics, so a page that edits one while
// a record is written never tears it.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

class CJob;
class SPMap;
class STime;

class CVelmoraDoc {
public:
    CVelmoraDoc();
    CVelmoraDoc(const CVelmoraDoc&) = delete;
    CVelmoraDoc& operator=(const CVelmoraDoc&) = delete;
    virtual ~CVelmoraDoc();

    // "WAAS PRN": the WAAS satellite, 0 PRN 133, 1 PRN 135, 2 PRN 138, else the receiver's choice.
    int m_WaasPrn = 3;
    // "GPS_Mask_Angle": satellites lower than this are not used, degrees.
    double m_GpsMaskAngle = 5.0;

    // "Pilot Name", "Aircraft Name" and "Job Name".
    std::string GetPilotName() const;
    void SetPilotName(const std::string& name);
    std::string GetAircraftName() const;
    void SetAircraftName(const std::string& name);
    std::string GetJobName() const;
    void SetJobName(const std::string& name);
    // The data folder, where the logs, jobs and settings lie ("C:\Corvane\Data\").
    std::string GetDataFolder() const;
    void SetDataFolder(const std::string& folder);
    // The file name of the flight log being written ("06140907.log").
    std::string GetCurrentLogFileName() const;
    void SetCurrentLogFileName(const std::string& name);

    // "Logging Interval" (seconds) and "Logging Speed" (metres per second).
    std::atomic<double> m_loggingInterval{1.0};
    std::atomic<double> m_loggingSpeed{20.0};
    // "GMT Offset Minutes": local time is GPS time plus this.
    std::atomic<int> m_gmtOffsetMinutes{0};
    // The area sprayed so far, hectares.
    std::atomic<double> m_totalAreaSprayed{0.0};
    // "Previous Spray Volume" and "Dual Previous Spray Vol".
    std::atomic<double> m_previousSprayVolume{0.0};
    std::atomic<double> m_dualPreviousSprayVolume{0.0};
    // [Units] "Area Unit": 0 US (acres), 1 nautical (acres), 2 metric (hectares).
    std::atomic<int> m_areaUnit{0};
    // "Current Job": the job's number, 0 to 999 for a saved job.
    std::atomic<int> m_currentJob{0};
    // The telemetry's once-per-log reports; cleared when a log closes.
    std::atomic<bool> m_jobReportSent{false};
    std::atomic<bool> m_ipJobReportSent{false};

    // Whether polygon blocks carry their buffer kind and value; set on the advanced flow-control
    // page for the controllers that use buffers.
    bool IsPolygonBufferEnabled() const { return m_polygonBufferEnabled.load(); }
    void SetPolygonBufferEnabled(bool enabled) { m_polygonBufferEnabled = enabled; }

    CJob* GetJob() const { return m_job.get(); }
    SPMap* GetPrescriptionMap() const { return m_prescriptionMap.get(); }

    // Local date and time from the GPS device: its fix's GPS time plus its local offset. False
    // without a device or a valid fix, or when 10 tries 10 ms apart give no valid date.
    bool GetLocalTime(STime& out) const;

    // "DisplayMode": 0 day, 1 night; picks the column of every day/night colour and picture table.
    std::atomic<int> DisplayMode{0};

private:
    std::atomic<bool> m_polygonBufferEnabled{false};
    mutable std::mutex m_textLock;
    std::string m_pilotName;
    std::string m_aircraftName;
    std::string m_jobName;
    std::string m_dataFolder = "C:\\Corvane\\Data\\";
    std::string m_currentLogFileName;

    std::unique_ptr<CJob> m_job;
    std::unique_ptr<SPMap> m_prescriptionMap;
};

// The one document; null while there is none.
extern CVelmoraDoc* g_pDoc;

// The main frame's active document; null while the application has no main window.
CVelmoraDoc* GetActiveDoc();
