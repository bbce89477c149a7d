#pragma once
// The job-list manager: the job files of the jobs folder. The one instance is g_Jobs. So far it
// deletes one or all of them and lists them for the pilot.
class CJobs {
public:
    CJobs() = default;
    virtual ~CJobs() = default;

    // Removes job n's file from the jobs folder, the current job emptied first when it is n: 0,
    // JOB_BAD_NUMBER outside 0..999 (nothing touched), -1 when the file could not be removed.
    int DeleteJob(int n);
    // Every "*.job" file of the jobs folder. 0.
    int DeleteAllJobs();
    // The list screen of the jobs of the jobs folder: number, name and the counts of patterns
    // and polygons of each. Nothing is shown when the list cannot be made.
    void ShowJobList();
};

extern CJobs g_Jobs;
