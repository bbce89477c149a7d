#pragma once
// Reads the gate controller's blend profiles from their dBASE III table ("BlendProfiles.dbf"
// in the data folder's "BlendProfiles" folder). A small fixed-purpose reader: the header and
// the field widths are read generically, but the records only in the blend table's layout of
// 28 fields, the first 15 wide, filled by position; field names and types are never read.
// Every completed profile goes to the document's blend-profile list. One reader serves one
// pass over the table, on the user-interface thread.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/kernel/CFile.h"

class HProfBlendsObject;

// The table's header as read, with the file's length and the number of fields.
struct DbfHeaderInfo {
    uint32_t fileLength = 0;
    int32_t fieldCount = 0;
    uint8_t version = 0;
    uint8_t date[3] = {};  // year, month, day of the last update
    uint32_t recordCount = 0;
    int16_t headerLength = 0;  // where the first record starts
    uint16_t recordLength = 0;
    uint8_t reserved[20] = {};  // never filled
};

class HReadDbfFiles {
public:
    static constexpr int kBlendFieldCount = 28;
    static constexpr int kNameWidth = 15;
    // Every field passes through one 20-byte buffer that keeps a terminating zero.
    static constexpr int kMaxFieldWidth = 19;

    HReadDbfFiles() = default;
    HReadDbfFiles(const HReadDbfFiles&) = delete;
    HReadDbfFiles& operator=(const HReadDbfFiles&) = delete;
    // Closes the file when it is still open.
    virtual ~HReadDbfFiles();

    // Opens the table read-only and exclusively, else its backup (the name with its last three
    // characters made "Bak"), and reads its header: 0, or -1 when neither opens or the header
    // is not whole.
    virtual int Open(const std::string& fileName);
    // Reads every record into new profiles of the document's list, then closes the file: 0, or
    // -1 when the table is not the blend table (no profile made) or a record is cut short (the
    // profiles completed before it stay in the list).
    virtual int ReadBlendProfiles();
    virtual void Close();

    const DbfHeaderInfo& GetHeader() const { return m_header; }
    bool IsOpen() const { return m_open != 0; }

    // The header read of Open: 0 or -1.
    int ReadHeader();

private:
    // Reads exactly count bytes; false on a short read or an error.
    bool ReadExactly(void* buffer, uint32_t count);
    // Seeks and checks the file landed where asked.
    bool SeekTo(uint64_t position);
    // Field 1 to 28 of the blend table into its member.
    static void StoreField(HProfBlendsObject& profile, int field, const std::string& text);

    DbfHeaderInfo m_header;
    CFile m_file;
    // Field widths by field number (entry 0 unused), built by the header read.
    std::unique_ptr<int[]> m_fieldWidths;
    int32_t m_open = 0;
};
