/*
 * A static initialiser turns the process into the holder before main runs when the variable is
 * set; otherwise the constructor starts the running executable again with that variable, a drive C
 * path and leak detection off, joined to it by one pipe each way. The constructor blocks until the
 * child writes its five-byte line, so Held tells whether the child got past taking the name. The
 * destructor closes the child's input, which ends the child's read loop, then waits for it.
 */
#pragma once
// Another process holding the program's instance name: a second copy of the program, as far as
// the name goes. It is the test program itself, started again with a variable that makes it
// hold the name from its static initialisation until its input closes.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/kernel/CMutex.h"

extern char** environ;

// This runs during the static initialisation of any test program that includes the header; without
// the variable it only returns false.
inline const bool g_isInstanceHolder = [] {
    if (!std::getenv("VELMORA_TEST_HOLD_INSTANCE"))
        return false;
    CMutex instance(false, "CorvaneVelmoraInstance");
    if (write(1, "held\n", 5) != 5)
        _exit(1);
    char c;
    // Blocks until the parent closes its end; the name is held only while this loop runs.
    while (read(0, &c, 1) > 0) {
    }
    _exit(0);
}();

class InstanceHolder {
public:
    explicit InstanceHolder(const std::string& driveC)
    {
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0)
            std::abort();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
        posix_spawn_file_actions_addclose(&actions, toChild[1]);
        posix_spawn_file_actions_addclose(&actions, fromChild[0]);
        std::vector<std::string> env = {"VELMORA_TEST_HOLD_INSTANCE=1", "VELMORA_DRIVE_C=" + driveC,
                                        "ASAN_OPTIONS=detect_leaks=0"};
        // The parent's own VELMORA_DRIVE_C and ASAN_OPTIONS are left out, so the values set above
        // are the ones the child sees.
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("VELMORA_DRIVE_C=", 0) != 0 && std::string(*e).rfind("ASAN_OPTIONS=", 0) != 0)
                env.push_back(*e);
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        char self[] = "/proc/self/exe";
        char* argv[] = {self, nullptr};
        if (posix_spawn(&m_pid, "/proc/self/exe", &actions, nullptr, argv, envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(toChild[0]);
        close(fromChild[1]);
        m_input = toChild[1];
        char line[5] = {};
        // fromChild[1] was closed first, so if the spawn failed no writer is left: the read gets
        // end of file and Held is false instead of blocking.
        m_held = read(fromChild[0], line, 5) == 5;
        close(fromChild[0]);
    }
    ~InstanceHolder()
    {
        // End of file on its input makes the child exit, so waitpid returns.
        close(m_input);
        if (m_pid > 0)
            waitpid(m_pid, nullptr, 0);
    }
    bool Held() const { return m_held; }

private:
    pid_t m_pid = -1;
    int m_input = -1;
    bool m_held = false;
};
