/*
 * Checks CArchive's binary format against exact byte strings. Stored runs a writer on a store-mode
 * archive over a new file on the temporary C: drive. It closes the archive and destroys the file
 * object in an inner scope before reading the bytes back. The object test writes hand-built
 * streams to files, then reads each with ReadObject and expects one of three outcomes: an object,
 * a null, or a CArchiveException with a given cause. The last check shows that WriteObject
 * produces the stream the first read case decodes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/kernel/CArchive.h"
#include "platform/kernel/CFile.h"
#include "tests/support/TempDrive.h"

namespace {

// Serializable class registered with schema 3. It stores its one 16-bit value with the same
// operator when storing and loading, so both directions use the same width.
class CProbeRecord : public CObject {
    DECLARE_SERIAL(CProbeRecord)
public:
    void Serialize(CArchive& archive) override
    {
        if (archive.IsStoring())
            archive << value;
        else
            archive >> value;
    }
    int16_t value = 0;
};
IMPLEMENT_SERIAL(CProbeRecord, CObject, 3)

class CUnrelated : public CObject {
    DECLARE_SERIAL(CUnrelated)
};
IMPLEMENT_SERIAL(CUnrelated, CObject, 1)

std::string Stored(void (*write)(CArchive&))
{
    TempDrive drive;
    {
        CFile file("C:\\a.bin", CFile::modeCreate | CFile::modeWrite);
        CArchive archive(&file, CArchive::store);
        write(archive);
        archive.Close();
    }
    return TempDrive::Read(drive.OnC("a.bin"));
}

TEST(CArchive, NumbersAreLittleEndianAtTheirOwnWidth)
{
    // Six values of 1, 2, 4, 8, 4 and 8 bytes give 27 bytes in all. They are written back to back,
    // each least significant byte first, with no tags or padding between them.
    const std::string bytes = Stored([](CArchive& ar) {
        ar << int8_t(-2) << uint16_t(0x1234) << int32_t(-1) << uint64_t(0x0102030405060708ull) << 1.0f << -2.0;
    });
    const unsigned char expected[] = {0xFE, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF, 8, 7, 6, 5, 4, 3, 2, 1,
                                      0,    0,    0x80, 0x3F, 0,    0,    0,    0, 0, 0, 0, 0xC0};
    EXPECT_EQ(bytes, std::string(reinterpret_cast<const char*>(expected), sizeof expected));
}

TEST(CArchive, ObjectsComeBackByClassAndBadClassesAreRefused)
{
    // A null expected class accepts any class. Cause none means the read must succeed, and every
    // other cause is the m_cause the thrown exception must carry.
    const struct {
        const char* what;
        std::string bytes;
        const CRuntimeClass* expected;
        int cause;  // none: read succeeds
    } cases[] = {
        {"by its class", std::string("\xFF\xFF\x03\x00\x0C\x00", 6) + "CProbeRecord" + std::string("\x2A\x00", 2),
         RUNTIME_CLASS(CProbeRecord), CArchiveException::none},
        {"any class", std::string("\xFF\xFF\x03\x00\x0C\x00", 6) + "CProbeRecord" + std::string("\x2A\x00", 2),
         nullptr, CArchiveException::none},
        {"null object", std::string("\x00\x00", 2), RUNTIME_CLASS(CProbeRecord), CArchiveException::none},
        {"unknown class", std::string("\xFF\xFF\x03\x00\x05\x00", 6) + "CNone", RUNTIME_CLASS(CProbeRecord),
         CArchiveException::badClass},
        {"other schema", std::string("\xFF\xFF\x02\x00\x0C\x00", 6) + "CProbeRecord" + std::string("\x2A\x00", 2),
         RUNTIME_CLASS(CProbeRecord), CArchiveException::badSchema},
        {"unexpected class", std::string("\xFF\xFF\x01\x00\x0A\x00", 6) + "CUnrelated", RUNTIME_CLASS(CProbeRecord),
         CArchiveException::badClass},
        {"cut short", std::string("\xFF\xFF\x03\x00\x0C\x00", 6) + "CProbe", RUNTIME_CLASS(CProbeRecord),
         CArchiveException::endOfFile},
        {"bad tag", std::string("\x01\x00", 2), nullptr, CArchiveException::badClass},
    };
    // Each case gets its own drive and file, so no case reads another's bytes.
    for (const auto& c : cases) {
        TempDrive drive;
        TempDrive::Write(drive.OnC("o.bin"), c.bytes);
        CFile file("C:\\o.bin", CFile::modeRead);
        CArchive archive(&file, CArchive::load);
        try {
            std::unique_ptr<CObject> object = archive.ReadObject(c.expected);
            EXPECT_EQ(c.cause, CArchiveException::none) << c.what;
            // Only the null-object and bad-tag streams are two bytes long, and of those only the
            // null one gets here without throwing.
            if (c.bytes.size() > 2) {
                ASSERT_NE(object, nullptr) << c.what;
                // Every stream that gets here and is longer than two bytes holds a CProbeRecord,
                // so the cast matches the object's real class.
                EXPECT_EQ(static_cast<CProbeRecord*>(object.get())->value, 42) << c.what;
            } else {
                EXPECT_EQ(object, nullptr) << c.what;
            }
        } catch (const CArchiveException& e) {
            // A case that should succeed but throws fails here, because its expected cause is
            // none.
            EXPECT_EQ(e.m_cause, c.cause) << c.what;
        }
    }
    // What WriteObject writes is what ReadObject reads.
    EXPECT_EQ(Stored([](CArchive& ar) {
                  CProbeRecord record;
                  record.value = 42;
                  ar.WriteObject(&record);
              }),
              std::string("\xFF\xFF\x03\x00\x0C\x00", 6) + "CProbeRecord" + std::string("\x2A\x00", 2));
}

}  // namespace
