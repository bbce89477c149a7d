#pragma once
// The job-list manager: the job files of the jobs folder. The one instance is g_Jobs. So far it
// deletes them all and lists them for the pilot.
class CJobs {
public:
    CJobs() = default;
    virtual ~CJobs() = default;

    // Every "*.job" file of the jobs folder. 0.
    int DeleteAllJobs();
    // The list screen of the jobs of the jobs folder: number, name and the counts of patterns
    // and polygons of each. Nothing is shown when the list cannot be made.
    void ShowJobList();
};

extern CJobs g_Jobs;
