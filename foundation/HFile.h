#pragma once
// A whole text file in memory, handed out line by line: job files, marks, waypoints, pattern
// and polygon blocks, prescription-map headers and the simulator's configuration are read with
// it while the map is live. Lines can be pushed back, and the read fraction drives progress
// bars. The first file preloaded after a job change also picks the GPS receiver's output rate
// from its size.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/kernel/CFile.h"

// A byte that none of the program's writers puts into a line of text: a control character
// other than a tab (NUL among them).
bool IsForeignTextByte(char c);

class HFile : public CStdioFile {
public:
    HFile() = default;
    // Opens without preloading; throws CFileException when the file cannot be opened.
    HFile(const std::string& fileName, uint32_t openFlags);
    ~HFile() override;

    using CStdioFile::Open;
    // Opens and, unless noPreload, reads the whole file into memory. With makeWritable the
    // read-only attribute is cleared and the file must open for reading and writing.
    virtual bool Open(const std::string& fileName, uint32_t openFlags, CFileException* error,
                      int noPreload, int makeWritable);

    // The next line without its line end (LF or CR LF); bytes are code page 1252, the line
    // UTF-8. False at the end, with an empty line.
    bool ReadLine(std::string& line);
    // The line last read is read again.
    void UnreadLine();
    // How far reading has come, 0 to 1; 1 for an empty file.
    double GetReadFraction() const;
    // Where the next line starts, to come back to after a look ahead.
    uint32_t GetLinePosition() const { return m_readPos; }
    void SetLinePosition(uint32_t position) { m_readPos = m_lineStart = position < m_size ? position : m_size; }

    // The lines read from here on are checked against what the program's own writers leave:
    // every line ended, and no control character but a tab. For files that must come whole.
    void CheckLines();
    // Checked lines that hold a control character other than a tab (NUL among them) or a CR
    // that does not end the line, each counted once however often it is read.
    int GetDamagedLineCount() const { return m_damagedLines; }
    // While lines are checked: whether the line last read (none after UnreadLine) is one of
    // those, or the file's last line without its line end. False while lines are not checked.
    bool IsLastLineDamaged() const;
    // Whether the file's last line has its line end (an empty file has no line to lack one).
    bool EndsWithLineEnd() const;

private:
    // The bytes of the line from a line start to where the next one starts, without the line end.
    std::string_view LineBytes(uint32_t from, uint32_t next) const;

    uint32_t m_size = 0;
    uint32_t m_lineStart = 0;
    std::unique_ptr<char[]> m_buffer;
    uint32_t m_readPos = 0;
    bool m_checkLines = false;
    uint32_t m_checkedTo = 0;
    int m_damagedLines = 0;
};
