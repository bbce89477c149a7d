#pragma once
// A temporary folder tree standing for drive C: (and optionally D:) for the length of a test,
// with C:\ as the current directory. Everything is removed afterwards, read-only entries too.
// Whatever names a path on C: without one (a document, which reads its marks as it is made,
// included) reads the user's own drive and makes it in the user's home when it is missing.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/kernel/SharedSection.h"
#include "platform/kernel/WinPath.h"

class TempDrive {
public:
    explicit TempDrive(bool withD = false)
    {
        std::string base = std::filesystem::temp_directory_path().string() + "/velmora-test-XXXXXX";
        if (!mkdtemp(base.data()))
            std::abort();
        m_base = base;
        m_savedC = plat::DriveRoot('C');
        m_savedD = plat::DriveRoot('D');
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd))
            m_savedCwd = cwd;
        std::filesystem::create_directories(C());
        plat::SetDriveRoot('C', C());
        if (withD) {
            std::filesystem::create_directories(D());
            plat::SetRequireMountedD(false);
            plat::SetDriveRoot('D', D());
        } else {
            plat::SetDriveRoot('D', "");
        }
        SetCurrentDirectory("C:\\");
    }

    ~TempDrive() { Remove(); }

    // Puts the drives back and removes the folders now: for a child process that ends with
    // _Exit, in which no destructor runs.
    void Remove()
    {
        if (m_base.empty())
            return;
        RemoveLeftSharedMemory();
        if (!m_savedCwd.empty() && chdir(m_savedCwd.c_str()) == 0)
            SetCurrentDirectory(plat::WindowsPath(m_savedCwd));
        plat::SetDriveRoot('C', m_savedC);
        plat::SetDriveRoot('D', m_savedD);
        plat::SetRequireMountedD(true);
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(m_base, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (!it->is_symlink())  // chmod would change the link's target, outside the drive
                chmod(it->path().c_str(), it->is_directory() ? 0700 : 0600);
        std::filesystem::remove_all(m_base, ec);
        m_base.clear();
    }

    TempDrive(const TempDrive&) = delete;
    TempDrive& operator=(const TempDrive&) = delete;

    std::string C() const { return m_base + "/C"; }
    std::string D() const { return m_base + "/D"; }
    // The native path of a path below the drive folder of C:, written with '/'.
    std::string OnC(const std::string& relative) const { return C() + "/" + relative; }

    // Writes a native file (folders made as needed).
    static void Write(const std::string& native, const std::string& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(native).parent_path());
        std::ofstream(native, std::ios::binary) << bytes;
    }
    static std::string Read(const std::string& native)
    {
        std::ifstream in(native, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static bool Exists(const std::string& native) { return std::filesystem::exists(native); }

    // Runs a check where file permissions bind: as is, or, for root (who ignores them), in a
    // child process running as nobody with the drive folders opened up to it. The check's
    // result is the child's exit status.
    bool RunUnprivileged(const std::function<bool()>& check) const
    {
        if (geteuid() != 0)
            return check();
        chmod(m_base.c_str(), 0755);
        chmod(C().c_str(), 0777);
        const pid_t child = fork();
        if (child == 0) {
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(2);
            _exit(check() ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    // Named objects are scoped by the drive: what processes of the test left behind (a
    // child that was killed or ended without cleaning up) goes with it.
    static void RemoveLeftSharedMemory()
    {
        const std::string prefix = plat::SharedSectionFileName("");
        std::error_code ec;
        for (auto it = std::filesystem::directory_iterator("/dev/shm", ec);
             it != std::filesystem::directory_iterator(); it.increment(ec))
            if (it->path().filename().string().compare(0, prefix.size(), prefix) == 0)
                std::filesystem::remove(it->path(), ec);
    }

    std::string m_base;
    std::string m_savedC;
    std::string m_savedD;
    std::string m_savedCwd;
};
