/*
 * Formats trace output and sends each piece through Output, which opens the trace file on first
 * use, flushes it every tenth write and copies text to the debugger output. Print and PrintEx
 * check Dropped before formatting; PrintEx adds the prefixes the flags choose, while HexDump
 * writes straight through Output. SetFlags and SetFileName close the file so the next write
 * reopens it under the new settings.
 */
#include "foundation/SDebug.h"

#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/SysTime.h"

SDebug g_Debug;

namespace {

constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr int kStateActive = 1;
constexpr int kStateSuspended = 2;

}  // namespace

SDebug::SDebug() : m_startTick(GetTickCount()) {}

SDebug::~SDebug()
{
    Close();
}

bool SDebug::Dropped(int level) const
{
    // A negative threshold drops everything; with threshold 2, levels 0 to 2 pass and 3 is
    // dropped. State 0 is not dropped, so output goes wherever the flags point.
    return m_threshold < 0 || level > m_threshold || m_state == kStateSuspended;
}

int SDebug::WriteLine(const std::string& text)
{
    ++m_lineCount;
    return Output(text);
}

int SDebug::WritePrefixed(int level, const char* label, const std::string& message)
{
    if (m_flags & LineNumber)
        Output(plat::Format("%4ld - ", m_lineCount));
    if (m_flags & TimeStamp) {
        SYSTEMTIME now;
        GetLocalTime(&now);
        // (wMonth + 11) % 12 maps months 1 to 12 onto indexes 0 to 11, so January gives 0, "Jan".
        const std::string stamp = plat::Format("%s %02u %02u:%02u:%02u", kMonths[(now.wMonth + 11) % 12],
                                               now.wDay, now.wHour, now.wMinute, now.wSecond);
        Output(plat::Format("%.15s.%3hu ", stamp, now.wMilliseconds));
    }
    if (m_flags & Elapsed)
        Output(plat::Format("(%.3lf) ", (GetTickCount() - m_startTick) / 1000.0));
    if (m_flags & LevelPrefix)
        Output(plat::Format("<%ld> ", level));
    // A width of 3 × level pads " " to that many blanks; level 0 still prints the one blank.
    if (m_flags & Indent)
        Output(plat::Format("%*s", 3 * level, " "));
    // Only the label passes through WriteLine, so each PrintEx counts one line whatever its
    // prefixes; no newline is added, the format brings its own.
    WriteLine(plat::Format("%s: ", label ? label : ""));
    return Output(message);
}

int SDebug::Output(const std::string& text)
{
    int result = ERR_DEBUG_OFF;
    if (m_flags & ToFile) {
        result = 0;
        if (!m_open) {
            // Without Append the file is opened truncating, so the first write after a Close
            // empties it.
            const uint32_t mode = (m_flags & Append)
                                      ? CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite | CFile::typeText
                                      : CFile::modeCreate | CFile::modeWrite | CFile::typeText;
            m_open = m_file.Open(m_fileName, mode);
            if (m_open && (m_flags & Append))
                m_file.SeekToEnd();
            m_writesSinceFlush = 0;
        }
        if (!m_open) {
            result = ERR_DEBUG_OPEN;
        } else {
            try {
                m_file.WriteString(text);
                if (++m_writesSinceFlush >= m_flushInterval) {
                    m_file.Flush();
                    m_writesSinceFlush = 0;
                }
            } catch (const CFileException&) {
                result = ERR_DEBUG_OPEN;  // a full disk must not end the program over a trace
            }
        }
    }
    // The debugger copy sets 0 even after a failed file write, so with both destinations the
    // result reports only the debugger.
    if (m_flags & ToDebugger) {
        OutputDebugString(text);
        result = 0;
    }
    return result;
}

void SDebug::HexDump(const char* title, const void* data, uint32_t length)
{
    if (title && *title)
        Output(plat::Format("  %s\n", title));
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (!bytes)
        return;
    for (uint32_t row = 0; row < length; row += 16) {
        const uint32_t count = length - row < 16 ? length - row : 16;
        std::string line = "  " + plat::Format("%05p", static_cast<const void*>(bytes + row)) + ":";
        // The characters start two blanks after the hex part of a full row.
        const size_t column = line.size() + 16 * 3 + 1 + 2;
        for (uint32_t i = 0; i < count; ++i) {
            if (i == 8)
                line += ' ';
            line += plat::Format(" %02X", bytes[row + i]);
        }
        line.append(column - line.size(), ' ');
        for (uint32_t i = 0; i < count; ++i) {
            if (i == 8)
                line += ' ';
            const unsigned char c = bytes[row + i];
            line += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '.';
        }
        line += '\n';
        Output(line);
    }
}

int SDebug::SetFlags(int flags)
{
    Close();
    const int old = m_flags;
    m_flags = flags;
    // Suspension outlasts a flag change; with no destination the state is left as it was.
    if ((flags & (ToFile | ToDebugger)) && m_state != kStateSuspended)
        m_state = kStateActive;
    return old;
}

int SDebug::SetLevel(int threshold)
{
    const int old = m_threshold;
    m_threshold = threshold;
    return old;
}

int SDebug::SetFileName(const std::string& name)
{
    Close();
    m_fileName = name;
    return 0;
}

int SDebug::Suspend(bool suspend)
{
    if (suspend) {
        if (m_state != kStateActive)
            return ERR_DEBUG_OFF;
        m_state = kStateSuspended;
        return 0;
    }
    if (m_state != kStateSuspended)
        return ERR_DEBUG_NOT_SUSPENDED;
    m_state = kStateActive;
    return 0;
}

void SDebug::Close()
{
    if (!m_open)
        return;
    try {
        m_file.Flush();
        m_file.Close();
    } catch (const CFileException&) {
        m_file.Abort();
    }
    // Cleared even after an abort, so the next write reopens the file.
    m_open = false;
}
