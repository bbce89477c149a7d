// The report objects: what each takes from the aircraft's live state and every byte it packs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "telemetry/CAerPositionObj.h"
#include "telemetry/CCustomDataObj.h"
#include "telemetry/CIPJobObj.h"
#include "telemetry/CJobDataObj.h"
#include "telemetry/CPositionObj.h"
#include "tests/telemetry/TelemetryFixture.h"

namespace {

using DataObjectTest = TelemetryFixture;

// Returns what Pack leaves in the buffer. Because the buffer starts with two 0xEE bytes, any input
// Pack failed to clear shows up as extra leading bytes and breaks every comparison.
std::vector<uint8_t> Packed(CDataObj& object)
{
    std::vector<uint8_t> buffer = {0xEE, 0xEE};  // replaced, never appended to
    object.Pack(buffer);
    return buffer;
}

// Strips the position record (CPositionObj::kRecordSize bytes) that opens the job and IP job
// payloads, leaving the report's own block. A shorter payload records a failure and yields an
// empty block, so the following comparison fails instead of reading past the end.
std::vector<uint8_t> Block(const std::vector<uint8_t>& payload)
{
    if (payload.size() < CPositionObj::kRecordSize) {
        ADD_FAILURE() << "a payload of " << payload.size() << " bytes, shorter than its position record";
        return {};
    }
    return std::vector<uint8_t>(payload.begin() + CPositionObj::kRecordSize, payload.end());
}

TEST_F(DataObjectTest, ThePositionRecordPacksLatitudeLongitudeAndAltitudeTruncatedLeastSignificantByteFirst)
{
    // Each case gives a fix and the ten bytes expected from it: four for latitude, four for
    // longitude and two for altitude, each least significant byte first. The third case's 0x01 and
    // 0xFF runs show this layout.
    struct Case {
        double lat, lon;
        float altitude;
        std::vector<uint8_t> expected;
    };
    const std::vector<Case> cases = {
        {45.5, -122.25, 12.9f, kPositionRecord},
        {-45.5, 122.25, -3.7f, {0x40, 0x40, 0xE1, 0xE4, 0xA0, 0xDE, 0xDD, 0x48, 0xFD, 0xFF}},
        // 1.9 and -1.9 ten-millionths: toward zero, not down.
        {0.00000019, -0.00000019, 0.0f, {0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {-0.00000019, 179.9999999, 2999.99f, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xD1, 0x49, 0x6B, 0xB7, 0x0B}},
    };
    // A fresh object in each case, so nothing from the previous case's record can carry over.
    for (const auto& c : cases) {
        GiveFix(c.lat, c.lon, c.altitude);
        CPositionObj position;
        position.Update();
        EXPECT_EQ(Packed(position), c.expected) << c.lat << " " << c.lon << " " << c.altitude;
    }
}

TEST_F(DataObjectTest, WithoutAFixANewObjectPacksZerosAndAnObjectThatHadOneKeepsIt)
{
    // A position object that has never seen a valid fix packs ten zero bytes.
    fixGps->SetFixValid(false);
    CPositionObj position;
    position.Update();
    EXPECT_EQ(Packed(position), std::vector<uint8_t>(10, 0));

    fixGps->SetFixValid(true);
    GiveFix(45.5, -122.25, 12.9f);
    position.Update();
    // With the fix marked invalid, the new coordinates must be ignored, so the record still
    // matches the valid fix given before.
    fixGps->SetFixValid(false);
    GiveFix(10.0, 10.0, 100.0f);
    position.Update();
    EXPECT_EQ(Packed(position), kPositionRecord);
}

TEST_F(DataObjectTest, TheAerialBlockCarriesTheHeadingInTwoHundredFiftySixthsOfATurn)
{
    // Headings from 0 to 360 degrees pin the conversion: 270 gives 191, and both 359.9 and 360
    // stay at 255 rather than wrapping to 0.
    const std::vector<std::pair<float, uint8_t>> cases = {
        {0.0f, 0}, {45.0f, 32}, {90.0f, 64}, {180.0f, 128}, {270.0f, 191}, {359.9f, 255}, {360.0f, 255},
    };
    for (const auto& [heading, code] : cases) {
        GiveFix(45.5, -122.25, 12.9f, heading);
        CAerPositionObj aerial;
        aerial.Update();
        // The aerial payload is 26 bytes: the position record, the heading byte, then fifteen
        // bytes that stay zero for this fix.
        std::vector<uint8_t> expected = kPositionRecord;
        expected.push_back(code);
        expected.resize(26, 0);
        EXPECT_EQ(Packed(aerial), expected) << heading;
    }
}

TEST_F(DataObjectTest, TheJobBlockCarriesTheDocumentsNamesCutToTheirLimitsInTheEightBitCodePage)
{
    struct Case {
        std::string job, aircraft, pilot;
        std::string jobField, aircraftField, pilotField;  // code page 1252
    };
    // An empty or single-space job name becomes "N/A", while two spaces are kept as they are.
    // Aircraft and pilot names pass through. Long names are cut to 20, 12 and 15 characters, in
    // fields of 22, 14 and 22 bytes.
    const std::vector<Case> cases = {
        {"North 40", "N402AT", "J. Ortega", "North 40", "N402AT", "J. Ortega"},
        {"", "", "", "N/A", "", ""},
        {" ", " ", " ", "N/A", " ", " "},
        {"  ", "N402AT", "J. Ortega", "  ", "N402AT", "J. Ortega"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXY", "Air Tractor 802A", "Maximilian Oberhuber", "ABCDEFGHIJKLMNOPQRST",
         "Air Tractor ", "Maximilian Ober"},
        // Cut by characters, not bytes; what the code page lacks becomes '#'.
        {"\xC3\x89pandage C\xC3\xB4te-d'Or Sud", "\xE5\xA4\xA7\xE5\x9C\xB0", "Zo\xC3\xAB M\xC3\xBCller-\xC3\x98stby",
         "\xC9pandage C\xF4te-d'Or S", "##", "Zo\xEB M\xFCller-\xD8stb"},
    };
    // The job payload ends with the swath width in whole metres, so 19.812 gives 19.
    g_Swathing.SetSwathWidth(19.812);
    for (const auto& c : cases) {
        doc.SetJobName(c.job);
        doc.SetAircraftName(c.aircraft);
        doc.SetPilotName(c.pilot);
        GiveFix(45.5, -122.25, 12.9f);
        CJobDataObj job;
        job.Update();
        const std::vector<uint8_t> payload = Packed(job);
        // 69 bytes: the ten-byte position record, then 22 + 14 + 22 name bytes and one swath byte.
        ASSERT_EQ(payload.size(), 69u);
        EXPECT_EQ(std::vector<uint8_t>(payload.begin(), payload.begin() + 10), kPositionRecord);
        EXPECT_EQ(Block(payload), Cat({Field(c.jobField, 22), Field(c.aircraftField, 14), Field(c.pilotField, 22), {19}}))
            << c.job;
    }
}

TEST_F(DataObjectTest, TheSwathWidthGoesInWholeMetresUpTo255)
{
    // Widths are truncated, not rounded: 254.99 gives 254 and 0.5 gives 0. Anything from 255 up is
    // sent as 255.
    const std::vector<std::pair<double, uint8_t>> cases = {
        {19.812, 19}, {300.0, 255}, {255.0, 255}, {254.99, 254}, {0.5, 0}, {999.0, 255},
    };
    for (const auto& [width, sent] : cases) {
        g_Swathing.SetSwathWidth(width);
        CJobDataObj job;
        job.Update();
        const std::vector<uint8_t> packed = Packed(job);
        ASSERT_FALSE(packed.empty()) << width;
        // The swath byte is the last byte of the payload.
        EXPECT_EQ(packed.back(), sent) << width;
    }
}

TEST_F(DataObjectTest, WithoutADocumentTheJobIsNotKnownAndTheCrewIsEmpty)
{
    // Clearing the global document pointer leaves the block at its full size. The job field falls
    // back to N/A and the swath width still comes from g_Swathing.
    g_pDoc = nullptr;
    g_Swathing.SetSwathWidth(24.0);
    CJobDataObj job;
    job.Update();
    EXPECT_EQ(Block(Packed(job)), Cat({Field("N/A", 22), Field("", 14), Field("", 22), {24}}));
}

TEST_F(DataObjectTest, AShorterNameLeavesNothingOfTheLongerOneBefore)
{
    // One object is updated twice. The second Update must overwrite the whole 22-byte job field,
    // so nothing of the longer first name may remain after "Oats".
    CJobDataObj job;
    doc.SetJobName("Wheat east of the canal");
    job.Update();
    doc.SetJobName("Oats");
    job.Update();
    const std::vector<uint8_t> block = Block(Packed(job));
    ASSERT_GE(block.size(), 22u);
    EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + 22), Field("Oats", 22));
}

TEST_F(DataObjectTest, TheIpJobBlockCarriesTheViewsAddressesAndTheUnitsIdentification)
{
    struct Case {
        std::string address, host, hardware, unit;
        std::string addressField, hostField, hardwareField, unitField;
    };
    // The second case shows the cuts: the host is cut to 20 characters of 22, the hardware address
    // to 17 of 19 and the unit to 15 of 17. The address field is 17 bytes.
    const std::vector<Case> cases = {
        {"192.168.100.200", "cockpit-7", "00:1a:2b:3c:4d:5e", "CorvaneQV_0042",  //
         "192.168.100.200", "cockpit-7", "00:1a:2b:3c:4d:5e", "CorvaneQV_0042"},
        {"10.0.0.5", "spray-unit-north-field-hangar", "00:1a:2b:3c:4d:5e:ff", "CorvaneQV_Transfer01",  //
         "10.0.0.5", "spray-unit-north-fie", "00:1a:2b:3c:4d:5e", "CorvaneQV_Trans"},
        {"", "", "", "", "", "", "", ""},
    };
    for (const auto& c : cases) {
        view.SetLocalAddressTexts(c.address, c.host);
        theApp.m_hardwareAddress = c.hardware;
        theApp.m_unitIdentifier = c.unit;
        GiveFix(45.5, -122.25, 12.9f);
        CIPJobObj ipJob;
        ipJob.Update();
        const std::vector<uint8_t> payload = Packed(ipJob);
        // 85 bytes: the position record, then 17 + 22 + 19 + 17 bytes of text.
        ASSERT_EQ(payload.size(), 85u);
        EXPECT_EQ(std::vector<uint8_t>(payload.begin(), payload.begin() + 10), kPositionRecord);
        EXPECT_EQ(Block(payload), Cat({Field(c.addressField, 17), Field(c.hostField, 22), Field(c.hardwareField, 19),
                                       Field(c.unitField, 17)}))
            << c.host;
    }
}

TEST_F(DataObjectTest, WithoutAViewTheAddressFieldsAreZero)
{
    // With no view, the address and host fields are empty, while the hardware address and unit
    // identifier still come from theApp.
    g_pView = nullptr;
    theApp.m_hardwareAddress = "00:1a:2b:3c:4d:5e";
    theApp.m_unitIdentifier = "CorvaneQV_0042";
    CIPJobObj ipJob;
    ipJob.Update();
    EXPECT_EQ(Block(Packed(ipJob)),
              Cat({Field("", 17), Field("", 22), Field("00:1a:2b:3c:4d:5e", 19), Field("CorvaneQV_0042", 17)}));
}

// Only the four report types come back from the factory, each with its own type and an all-zero
// payload before any Update. The custom type, 5, -1 and 0x10 all yield null.
TEST(DataObjectFactory, MakesTheFourReportsByTypeAndNothingElse)
{
    struct Case {
        int32_t type;
        size_t payload;  // 0: no object
    };
    const std::vector<Case> cases = {
        {DATAOBJ_POSITION, 10}, {DATAOBJ_JOB, 69}, {DATAOBJ_AERIAL_POSITION, 26}, {DATAOBJ_IP_JOB, 85},
        {DATAOBJ_CUSTOM, 0},    {5, 0},            {-1, 0},                       {0x10, 0},
    };
    for (const auto& c : cases) {
        auto object = CreateDataObject(c.type);
        if (c.payload == 0) {
            EXPECT_EQ(object, nullptr) << c.type;
            continue;
        }
        ASSERT_NE(object, nullptr) << c.type;
        EXPECT_EQ(object->GetType(), c.type);
        std::vector<uint8_t> buffer;
        object->Pack(buffer);
        // A fresh object's Pack gives its full payload size in zero bytes, so the payload size
        // does not depend on having data.
        EXPECT_EQ(buffer, std::vector<uint8_t>(c.payload, 0)) << c.type;
    }
}

TEST(CustomDataObject, PacksNothingAndPutsItsSubTypeInTheTopOfTheFlags)
{
    CCustomDataObj custom(5);
    EXPECT_EQ(custom.GetType(), DATAOBJ_CUSTOM);
    custom.Update();
    // A custom object has no payload. Pack replaces the buffer's three bytes and leaves it empty.
    std::vector<uint8_t> buffer = {1, 2, 3};
    custom.Pack(buffer);
    EXPECT_TRUE(buffer.empty());
    // AddFlags puts sub type 5 in the high four bits as 0x50 and keeps bit 0, so 0x01 becomes
    // 0x51.
    uint8_t flags = 0x01;
    custom.AddFlags(flags);
    EXPECT_EQ(flags, 0x51);
}

}  // namespace
