#pragma once
// A standard-I/O text file that records its length when it is opened, read line by line
// through the stream's own buffering: the flow controller's command files and the flight
// logger's text files.
#include <cstdint>
#include <string>

#include "platform/kernel/CFile.h"

class SFile : public CStdioFile {
public:
    SFile() = default;
    // Opens or throws CFileException; the length is not taken.
    SFile(const std::string& fileName, uint32_t openFlags);
    ~SFile() override = default;

    bool Open(const std::string& fileName, uint32_t openFlags, CFileException* error = nullptr) override;

    // As HFile::ReadLine, one byte at a time from the stream.
    bool ReadLine(std::string& line);
    void UnreadLine();
    double GetReadFraction() const;

private:
    int32_t m_length = 0;
    int32_t m_lineStart = 0;
};
