#pragma once
// Another process, forked for a test: it runs a step, reports its outcome, then holds whatever
// the step took until it is let go or killed (killed in any case when the object ends).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

class OtherProcess {
public:
    explicit OtherProcess(const std::function<bool()>& step)
    {
        if (pipe(m_report) != 0 || pipe(m_release) != 0)
            std::abort();
        m_pid = fork();
        if (m_pid == 0) {
            const char outcome = step() ? 'Y' : 'N';
            (void)!write(m_report[1], &outcome, 1);
            char c;
            (void)!read(m_release[0], &c, 1);
            _exit(0);
        }
        char outcome = 0;
        m_ok = read(m_report[0], &outcome, 1) == 1 && outcome == 'Y';
    }
    ~OtherProcess()
    {
        Kill();
        for (int fd : {m_report[0], m_report[1], m_release[0], m_release[1]})
            close(fd);
    }
    bool StepSucceeded() const { return m_ok; }
    // Ends without a chance to clean up, holding whatever it holds.
    void Kill()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
            m_pid = 0;
        }
    }

private:
    pid_t m_pid = 0;
    int m_report[2];
    int m_release[2];
    bool m_ok = false;
};
