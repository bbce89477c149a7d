#pragma once
// The job-list manager: the job files of the jobs folder. The one instance is g_Jobs. So far it
// deletes them all.
class CJobs {
public:
    CJobs() = default;
    virtual ~CJobs() = default;

    // Every "*.job" file of the jobs folder. 0.
    int DeleteAllJobs();
};

extern CJobs g_Jobs;
