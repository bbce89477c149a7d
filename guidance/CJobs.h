#pragma once
// The job-list manager: the job files of the jobs folder, listed for the pilot to open one,
// deleted one by one or all together. The one instance is g_Jobs; it has no state of its own.
// User-interface thread.
#include <string>
#include <vector>

class DList;

// What the list shows of one job file, from its header lines.
struct JOBSCAN {
    long number = 0;
    std::string name;  // at most kMaxJobScanName characters
    int patternCount = 0;  // ".PAT" lines
    int polygonCount = 0;  // ".POL" lines
};
constexpr size_t kMaxJobScanName = 10;
// The list takes at most this many job files.
constexpr int kMaxListedJobs = 100;

// The last scan of the jobs folder, rebuilt by every scan.
extern std::vector<JOBSCAN> g_JobScan;

// Reads the header of a job file: 0, or JOB_FILE_ERROR when it cannot be opened.
int ScanJobHeader(const std::string& path, JOBSCAN& scan);

class CJobs {
public:
    CJobs() = default;
    virtual ~CJobs() = default;

    // The job numbers of the "*.job" files of the folder (a name without leading digits gives
    // 0), at most max of them as found, in ascending order. The count.
    static int ListJobNumbers(const std::string& folder, int* numbers, int max);
    // The headers of the listed jobs above 0 that can be read, into g_JobScan.
    static void ScanJobs(const std::string& folder);
    // The list screen of the jobs folder: number, name and the counts of patterns and polygons
    // of each; picking one opens it.
    void ShowJobList();
    // The list's select callback: opens the job of the picked line.
    static void OnJobSelected(int selection);
    // Deletes the file of job n (the current job is emptied first): 0; JOB_BAD_NUMBER outside
    // 0..999; -1 when the file could not be removed.
    int DeleteJob(int n);
    // Every "*.job" file of the jobs folder; one that cannot be removed stays. 0.
    int DeleteAllJobs();

    // With a log per job, the log of the job before is closed and the document's logging
    // switch set, so the next fix starts the new job's log.
    static void StartJobLog();
    // What the map says after opening job n gave that result: loaded, or not and why.
    static std::string OpenResultText(int result, int n);

    // The list picker of the last ShowJobList while it is the open list screen; else null.
    static DList* GetJobList();
};

extern CJobs g_Jobs;
