#pragma once
// Recursive delete, copy, move and rename of files and folder trees on Windows path texts. A
// copy onto an existing name gets a "Copy of " name instead, the pilot can be asked before a
// read-only file is deleted, a progress callback sees every file, and a failure leaves the
// system's text and code as the last error.
#include <functional>
#include <string>

#include "foundation/CFExeption.h"

class FileOperations {
public:
    using ProgressCallback = std::function<void(int fileCount)>;

    FileOperations();

    // Each operation returns false on failure, with the last error text and code set (code 0
    // for the class's own texts). A cancel by the pilot returns true with skipped set.
    bool Reset();
    bool Delete(const std::string& path);
    bool Copy(const std::string& source, const std::string& destination);
    bool Move(const std::string& source, const std::string& destination);
    bool Rename(const std::string& oldPath, const std::string& newPath);
    bool SetProgressCallback(ProgressCallback callback);
    // Adds the number of entries of each immediate subfolder to counter.
    bool CountSubfolderFiles(const std::string& folder, int& counter);

    void SetAskIfReadOnly(bool ask) { m_askIfReadOnly = ask; }
    void SetOverwrite(bool overwrite) { m_overwrite = overwrite; }
    // -1 unlimited, 0 no subfolders, n > 0 that many more levels.
    void SetDepth(int depth) { m_depth = depth; }
    const std::string& GetLastErrorText() const { return m_lastErrorText; }
    int GetLastErrorCode() const { return m_lastErrorCode; }
    bool WasSkipped() const { return m_skipped; }
    int GetFileCount() const { return m_fileCount; }

    // The name a copy gets when its target exists: "Copy of a.txt", then "Copy (1) of a.txt",
    // "Copy (2) of a.txt", ... (title and extension of the taken name).
    static std::string NextCopyName(const std::string& title, const std::string& extension);

private:
    template <typename Step>
    bool Run(Step step);
    int PathType(const std::string& path) const;
    void CopyFileTo(const std::string& source, const std::string& target, bool moving);
    void CopyTree(const std::string& source, const std::string& target, int depth, bool moving);
    void Transfer(const std::string& source, const std::string& destination, bool moving);
    void DeletePath(const std::string& path);
    void DeleteFileChecked(const std::string& path);
    void CountFile();
    [[noreturn]] void ThrowSystemError() const;

    std::string m_lastErrorText;
    ProgressCallback m_callback;
    int m_lastErrorCode = 0;
    int m_depth = -1;
    bool m_askIfReadOnly = false;
    bool m_overwrite = false;
    bool m_skipped = false;
    int m_fileCount = 0;
};
