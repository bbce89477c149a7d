#pragma once
// The diagnostic trace: lines with a level, dropped above the current threshold, written to the
// trace file "DEBUG.LST" in the current folder and/or copied to the debugger output, with
// optional line-number, time-stamp, elapsed-time, level and indentation prefixes, and hex
// dumps. One global instance, g_Debug, lives from start-up to exit; one thread at a time.
#include <cstdint>
#include <string>

#include "platform/kernel/CFile.h"
#include "platform/kernel/Format.h"

constexpr int ERR_DEBUG_OPEN = 32002;
constexpr int ERR_DEBUG_OFF = 32003;
constexpr int ERR_DEBUG_NOT_SUSPENDED = 32004;

class SDebug {
public:
    enum Flags : int {
        ToFile = 0x0001,
        ToDebugger = 0x0002,
        Append = 0x0010,
        Indent = 0x0100,
        LevelPrefix = 0x1000,
        TimeStamp = 0x2000,
        Elapsed = 0x4000,
        LineNumber = 0x8000,
    };

    SDebug();
    SDebug(const SDebug&) = delete;
    SDebug& operator=(const SDebug&) = delete;
    virtual ~SDebug();

    template <typename... Args>
    int Print(int level, const char* format, const Args&... args)
    {
        if (Dropped(level))
            return 0;
        return WriteLine(plat::Format(format ? format : "", args...));
    }

    template <typename... Args>
    int PrintEx(int level, const char* label, const char* format, const Args&... args)
    {
        if (Dropped(level))
            return 0;
        return WritePrefixed(level, label, plat::Format(format ? format : "", args...));
    }

    // Ignores level, threshold and state.
    void HexDump(const char* title, const void* data, uint32_t length);

    int SetFlags(int flags);
    int SetLevel(int threshold);
    int SetFileName(const std::string& name);
    int Suspend(bool suspend);
    void Close();

private:
    bool Dropped(int level) const;
    int WritePrefixed(int level, const char* label, const std::string& message);
    int WriteLine(const std::string& text);
    int Output(const std::string& text);

    std::string m_fileName = "DEBUG.LST";
    int m_flags = ToDebugger;
    int m_state = 0;  // 0 nothing configured, 1 active, 2 suspended
    bool m_open = false;
    CStdioFile m_file;
    int m_writesSinceFlush = 0;
    int m_flushInterval = 10;
    int m_threshold = 0;
    int32_t m_lineCount = 0;
    uint32_t m_startTick = 0;
};

extern SDebug g_Debug;
