/*
 * Tests SPolygon: reading and writing its .POL text blocks, corner storage, edge data,
 * point-in-polygon, area and the distance ahead along a heading. The file tests run in a fixture
 * that points the global g_pDoc at a local CVelmoraDoc and keeps its files on a TempDrive seen as
 * C:. Writing reads the document's buffer setting, and reading counts dry polygons in the
 * document's job. MakePolygon follows the order the code needs: allocate the corners, fill them,
 * set the count, then run UpdateGeometry and ComputeArea. Expected areas and distances come from
 * plane or great-circle arithmetic done here, apart from the code's own UTM results.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/CVelmoraDoc.h"
#include "flow/CFlowControl.h"
#include "guidance/CJob.h"
#include "foundation/Geodesy.h"
#include "foundation/HFile.h"
#include "guidance/SPolygon.h"
#include "platform/kernel/CFile.h"
#include "platform/kernel/Format.h"
#include "tests/support/TempDrive.h"

namespace {

tagLOC2 Loc(double lat, double lon)
{
    tagLOC2 p;
    p.latitude = lat;
    p.longitude = lon;
    return p;
}

// A point metres north and east of another, on the WGS-84 radii at its latitude.
tagLOC2 Offset(const tagLOC2& origin, double north, double east)
{
    double meridian = 0.0;
    double primeVertical = 0.0;
    // EarthRadiiAt takes radians and fills both radii. The east step uses the origin's latitude.
    EarthRadiiAt(origin.latitude * kDegToRad, 0.0, &meridian, &primeVertical);
    return Loc(origin.latitude + north / meridian * kRadToDeg,
               origin.longitude + east / (primeVertical * std::cos(origin.latitude * kDegToRad)) * kRadToDeg);
}

// A polygon with the corners as given and the geometry worked out.
std::unique_ptr<SPolygon> MakePolygon(int id, int type, const std::vector<tagLOC2>& corners)
{
    auto p = std::make_unique<SPolygon>();
    p->SetId(id);
    p->SetType(type);
    // AllocCorners returns the storage to fill. As the resize tests show, the capacity ends up one
    // more than the number asked.
    PolygonCorner* c = p->AllocCorners(static_cast<int>(corners.size()));
    for (size_t i = 0; i < corners.size(); ++i) {
        c[i].latitude = corners[i].latitude;
        c[i].longitude = corners[i].longitude;
    }
    // The count must be set before UpdateGeometry. For a closed type, UpdateGeometry appends a
    // closing corner equal to the first, so 4 corners become 5.
    p->SetCornerCount(static_cast<int>(corners.size()));
    p->UpdateGeometry();
    p->ComputeArea();
    return p;
}

class SPolygonFiles : public ::testing::Test {
protected:
    // ReadPol and WritePol reach the buffer setting and the job's dry count through g_pDoc, so it
    // must point at m_doc for the whole test.
    void SetUp() override { g_pDoc = &m_doc; }
    void TearDown() override
    {
        g_pDoc = nullptr;
        // Resetting the controller kind keeps the buffer cases from reaching later tests.
        g_FlowControl.m_ctrlKind = FCK_UNKNOWN;
    }

    // Writes one block to C:\field.job and returns the raw file text, line endings included, so it
    // can be compared exactly.
    std::string Write(SPolygon& polygon)
    {
        CStdioFile out;
        EXPECT_TRUE(out.Open("C:\\field.job", CFile::modeCreate | CFile::modeWrite | CFile::typeText));
        EXPECT_EQ(polygon.WritePol(out), 0);
        out.Close();
        return TempDrive::Read(m_drive.OnC("field.job"));
    }

    // Places text in C:\in.job and opens it for reading through HFile, as the job loader would.
    void Open(HFile& in, const std::string& text)
    {
        TempDrive::Write(m_drive.OnC("in.job"), text);
        ASSERT_TRUE(in.Open("C:\\in.job", CFile::modeRead | CFile::typeText, nullptr, 0, 0));
    }

    TempDrive m_drive;
    CVelmoraDoc m_doc;
};

TEST_F(SPolygonFiles, ClosedPolygonIsWrittenWithoutItsClosingCornerAndReadBackClosed)
{
    std::unique_ptr<SPolygon> p =
        MakePolygon(3, POLY_INCLUSION, {Loc(45.0, -93.0), Loc(45.0, -92.99), Loc(45.01, -92.99), Loc(45.01, -93.0)});
    p->SetName("North field");
    // Four corners given, five stored: UpdateGeometry closed the ring.
    ASSERT_EQ(p->GetCornerCount(), 5);
    ASSERT_TRUE(p->IsClosed());

    // The closing corner is not written, the block starts with an empty line, coordinates have six
    // decimals and lines end in CRLF.
    EXPECT_EQ(Write(*p), "\r\n"
                         ".POL 3 North field\r\n"
                         "   INC\r\n"
                         "   45.000000 -93.000000\r\n"
                         "   45.000000 -92.990000\r\n"
                         "   45.010000 -92.990000\r\n"
                         "   45.010000 -93.000000\r\n");

    HFile in;
    ASSERT_TRUE(in.Open("C:\\field.job", CFile::modeRead | CFile::typeText, nullptr, 0, 0));
    std::string line;
    ASSERT_TRUE(in.ReadLine(line));  // the empty line before the block
    SPolygon r;
    // Reading re-adds the closing corner and recomputes the bounds, area and centroid.
    ASSERT_EQ(r.ReadPol(in), 0);
    EXPECT_EQ(r.GetId(), 3);
    EXPECT_EQ(r.GetName(), "North field");
    EXPECT_EQ(r.GetType(), POLY_INCLUSION);
    ASSERT_EQ(r.GetCornerCount(), 5);
    EXPECT_TRUE(r.IsClosed());
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(r.GetCorner(i)->latitude, p->GetCorner(i)->latitude) << i;
        EXPECT_DOUBLE_EQ(r.GetCorner(i)->longitude, p->GetCorner(i)->longitude) << i;
    }
    EXPECT_DOUBLE_EQ(r.GetBounds().west, -93.0);
    EXPECT_DOUBLE_EQ(r.GetBounds().east, -92.99);
    EXPECT_DOUBLE_EQ(r.GetBounds().south, 45.0);
    EXPECT_DOUBLE_EQ(r.GetBounds().north, 45.01);
    // At 45° north, 0.01° by 0.01° is about 1111 m by 787 m, roughly 87 ha, well above 78.
    EXPECT_GT(r.GetArea(), 78.0);
    EXPECT_DOUBLE_EQ(r.GetArea(), p->GetArea());
    // For a rectangle the centroid is its middle.
    EXPECT_NEAR(r.GetCentroid().latitude, 45.005, 1e-9);
    EXPECT_NEAR(r.GetCentroid().longitude, -92.995, 1e-9);
    // This block was the last thing in the file.
    EXPECT_FALSE(in.ReadLine(line));
}

TEST_F(SPolygonFiles, OpenLineStaysOpenAndKeepsItsLastCorner)
{
    // Even an open line that ends where it began is neither closed nor cut on writing.
    for (const bool endsAtStart : {false, true}) {
        SCOPED_TRACE(endsAtStart);
        std::vector<tagLOC2> corners = {Loc(-33.5, 150.1), Loc(-33.51, 150.12), Loc(-33.52, 150.1)};
        // This closes the line onto its first corner.
        if (endsAtStart)
            corners.push_back(corners.front());
        std::unique_ptr<SPolygon> p = MakePolygon(12, POLY_OPEN, corners);
        ASSERT_EQ(p->GetCornerCount(), static_cast<int>(corners.size()));
        const std::string text = Write(*p);
        // Both the type word and the last corner are written.
        EXPECT_NE(text.find("   OPEN\r\n"), std::string::npos);
        EXPECT_NE(text.find("   -33.520000 150.100000\r\n"), std::string::npos);

        HFile in;
        Open(in, text);
        SPolygon r;
        ASSERT_EQ(r.ReadPol(in), 0);  // from the empty line: the header is not there yet...
        // The empty line ends the first read before any header, so no corners are read.
        EXPECT_EQ(r.GetCornerCount(), 0);
        SPolygon s;
        ASSERT_EQ(s.ReadPol(in), 0);  // ...and here it is
        EXPECT_EQ(s.GetType(), POLY_OPEN);
        EXPECT_EQ(s.GetCornerCount(), static_cast<int>(corners.size()));
        // The last corner read is the last one written, even when it repeats the first.
        EXPECT_DOUBLE_EQ(s.GetCorner(s.GetCornerCount() - 1)->latitude, corners.back().latitude);
    }
}

TEST_F(SPolygonFiles, EmptyNameIsWrittenAsTheIdAndTaken)
{
    std::unique_ptr<SPolygon> p = MakePolygon(7, POLY_EXCLUSION, {Loc(40, 10), Loc(40, 10.1), Loc(40.1, 10)});
    const std::string text = Write(*p);
    // The name is empty, so the id is written as the name (.POL 7 7). The longitude is padded to
    // three integer digits, as in 010.000000.
    const std::string head = "\r\n.POL 7 7\r\n   EXC\r\n   40.000000 010.000000\r\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_EQ(p->GetName(), "7");
}

TEST_F(SPolygonFiles, TypeLineGivesTypeBufferAndMaterial)
{
    struct Case {
        const char* typeLine;
        int type;
        int bufferKind;
        double bufferValue;
        bool dry;
        int dryCounted;
    };
    // The type line holds a type word, then an optional buffer kind and value, then a material
    // word; Dry marks the polygon and adds one to the job's dry count. A kind without a value
    // gives no buffer. An unknown kind leaves PBK_NONE but keeps the value and material. An
    // unknown or empty type word reads as inclusion.
    const Case cases[] = {
        {"   INC OTF 12.50 Dry", POLY_INCLUSION, PBK_OTF, 12.5, true, 1},
        {"   EXC", POLY_EXCLUSION, PBK_NONE, 0.0, false, 0},
        {"\tOPEN TFZ   3.25 Wet", POLY_OPEN, PBK_TFZ, 3.25, false, 0},
        {"   EXC TFZ 100.00 Dry", POLY_EXCLUSION, PBK_TFZ, 100.0, true, 1},
        {"   INC XYZ 7.5 Dry", POLY_INCLUSION, PBK_NONE, 7.5, true, 1},  // an unknown kind stays
        {"   EXC OTF", POLY_EXCLUSION, PBK_NONE, 0.0, false, 0},         // too short for a buffer
        {"   OPEN OTF 2.0 wet", POLY_OPEN, PBK_OTF, 2.0, false, 0},     // material word is case-sensitive
        {"   SOMETHING", POLY_INCLUSION, PBK_NONE, 0.0, false, 0},
        {"", POLY_INCLUSION, PBK_NONE, 0.0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeLine);
        // The job's dry count is reset for each case so that it reflects only this read.
        m_doc.GetJob()->SetDryPolygonCount(0);
        HFile in;
        Open(in, std::string(".POL 1 A\r\n") + c.typeLine + "\r\n   45.1 -93.1\r\n   45.1 -93.2\r\n   45.2 -93.2\r\n");
        SPolygon p;
        ASSERT_EQ(p.ReadPol(in), 0);
        EXPECT_EQ(p.GetType(), c.type);
        EXPECT_EQ(p.GetBufferKind(), c.bufferKind);
        EXPECT_DOUBLE_EQ(p.GetBufferValue(), c.bufferValue);
        EXPECT_EQ(p.IsDry(), c.dry);
        EXPECT_EQ(m_doc.GetJob()->GetDryPolygonCount(), c.dryCounted);
        // Three corners are read. Closed types come back with a closing corner (4), and open lines
        // with the three as read.
        EXPECT_EQ(p.GetCornerCount(), c.type == POLY_OPEN ? 3 : 4);
    }
}

TEST_F(SPolygonFiles, BufferValuesAreWrittenOnlyForBufferControllersWithTheSettingOn)
{
    struct Case {
        int kind;
        bool setting;
        int bufferKind;
        const char* typeLine;
    };
    // Buffer words are written only for FCK_RIVULON, FCK_DUAL_RIVULON, FCK_SLUICOR and FCK_PWX2,
    // only with the setting on and only when the kind is not PBK_NONE. Both RIVULON kinds write
    // Wet and the other two write Dry. FCK_TRANSLAND, FCK_PELLAM and FCK_UNKNOWN get the bare type
    // word.
    const Case cases[] = {
        {FCK_RIVULON, true, PBK_OTF, "   EXC OTF  12.50 Wet\r\n"},
        {FCK_DUAL_RIVULON, true, PBK_TFZ, "   EXC TFZ  12.50 Wet\r\n"},
        {FCK_SLUICOR, true, PBK_TFZ, "   EXC TFZ  12.50 Dry\r\n"},
        {FCK_PWX2, true, PBK_OTF, "   EXC OTF  12.50 Dry\r\n"},
        {FCK_PWX2, true, PBK_NONE, "   EXC\r\n"},
        {FCK_PWX2, false, PBK_OTF, "   EXC\r\n"},
        {FCK_TRANSLAND, true, PBK_OTF, "   EXC\r\n"},
        {FCK_PELLAM, true, PBK_TFZ, "   EXC\r\n"},
        {FCK_UNKNOWN, true, PBK_TFZ, "   EXC\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeLine);
        g_FlowControl.m_ctrlKind = c.kind;
        m_doc.SetPolygonBufferEnabled(c.setting);
        std::unique_ptr<SPolygon> p = MakePolygon(2, POLY_EXCLUSION, {Loc(40, 10), Loc(40, 10.1), Loc(40.1, 10)});
        p->SetBufferKind(c.bufferKind);
        p->SetBufferValue(12.5);
        // The material follows the controller, not the polygon.
        p->SetDry(c.kind == FCK_RIVULON);
        // Offset 12 skips the leading CRLF (2 characters) and the ".POL 2 2" header with its CRLF
        // (10 characters).
        EXPECT_EQ(Write(*p).substr(12, std::string(c.typeLine).size()), c.typeLine);
    }

    // Before the document exists nothing enables buffer lines, and a dry block counts nowhere.
    g_pDoc = nullptr;
    g_FlowControl.m_ctrlKind = FCK_PWX2;
    std::unique_ptr<SPolygon> p = MakePolygon(2, POLY_EXCLUSION, {Loc(40, 10), Loc(40, 10.1), Loc(40.1, 10)});
    p->SetBufferKind(PBK_OTF);
    // Even with a buffer kind and FCK_PWX2, having no document leaves the bare type word.
    EXPECT_EQ(Write(*p).substr(12, 8), "   EXC\r\n");
    HFile in;
    Open(in, ".POL 1 A\r\n   INC OTF 12.50 Dry\r\n   45.1 -93.1\r\n");
    SPolygon dry;
    // Without a document the read still succeeds and marks the polygon dry; there is no job to
    // count it in.
    EXPECT_EQ(dry.ReadPol(in), 0);
    EXPECT_TRUE(dry.IsDry());
}

TEST_F(SPolygonFiles, CornerLinesThatAreNoUsablePositionAreSkipped)
{
    HFile in;
    Open(in, ".POL 4 Rough\n"
             "   EXC\n"
             "   45.100000 -093.100000\r\n"
             "   0.5 0.5\n"            // both below one degree: no fix
             "   91 10\n"              // no such latitude
             "   45.2\n"               // half a corner
             "   north east\n"
             "\n"                      // blank lines are not corners...
             "      \t \n"             // ...not even with blanks on them
             "\t45.100000   -093.200000\n"
             "45.2 -93.2 12.0 extra\n"
             "   nan -93.2\n"
             "   45.2 inf\n");
    SPolygon p;
    ASSERT_EQ(p.ReadPol(in), 0);
    // Only three lines give usable corners: the first, the tab-led one, and the one with extra
    // fields, whose extra fields are ignored. LF and CRLF endings are both accepted.
    ASSERT_EQ(p.GetCornerCount(), 4);  // three corners and the closing one
    EXPECT_DOUBLE_EQ(p.GetCorner(1)->longitude, -93.2);
    EXPECT_DOUBLE_EQ(p.GetCorner(2)->latitude, 45.2);
    EXPECT_TRUE(p.IsClosed());
}

TEST_F(SPolygonFiles, MoreThan1023CornerLinesKeepTheFirst1023AndTheNextBlockStaysReadable)
{
    std::string text = ".POL 9 Big\r\n   INC\r\n";
    for (int i = 0; i < 1100; ++i) {
        // The formats reproduce the leading-zero form of files. The small sine and cosine wobble
        // gives every corner its own value, so the kept corners can be checked by index.
        text += plat::Format("   %09.6lf %010.6lf\r\n", 45.0 + 0.0001 * std::sin(i * 0.0057), -93.0 + 0.0001 * std::cos(i * 0.0057));
        // A blank line is added after i = 50, 150, and so on, inside the block.
        if (i % 100 == 50)
            text += "\r\n";  // blank lines in between do not count towards the limit
    }
    // The following block must still be read whole after the limit is hit.
    text += ".POL 10 Next\r\n   OPEN\r\n   45.0 -93.0\r\n   45.1 -93.0\r\n";
    HFile in;
    Open(in, text);
    SPolygon big;
    // Past 1023 corner lines the read returns POLY_TOO_MANY_CORNERS, keeps the first 1023 and
    // closes them. It stops at the next header, so that block can still be read.
    EXPECT_EQ(big.ReadPol(in), POLY_TOO_MANY_CORNERS);
    EXPECT_EQ(big.GetCornerCount(), 1024);  // 1023 and the closing corner
    EXPECT_EQ(big.GetCapacity(), 1024);
    EXPECT_TRUE(big.IsClosed());
    // Corner 1022 is the 1023rd line read, the last one kept.
    EXPECT_NEAR(big.GetCorner(1022)->latitude, 45.0 + 0.0001 * std::sin(1022 * 0.0057), 1e-6);

    SPolygon next;
    EXPECT_EQ(next.ReadPol(in), 0);
    EXPECT_EQ(next.GetId(), 10);
    EXPECT_EQ(next.GetCornerCount(), 2);
}

TEST_F(SPolygonFiles, HeaderNameIsCutAtAControlCharacterAnd79Characters)
{
    const std::string longName(100, 'N');
    struct Case {
        std::string header;
        int id;
        std::string name;
    };
    // The id is the first number after .POL; a missing id gives −1 and an id beyond int range is
    // clamped to 2147483647. The rest of the line is the name, with inner and trailing blanks
    // kept, cut at the first control character and at 79 characters. The 79 counts characters, not
    // bytes: É is stored as two UTF-8 bytes, so É, "cole " and 73 N make 79 characters in 80
    // bytes.
    const Case cases[] = {
        {".POL 12 Home paddock", 12, "Home paddock"},
        {".POL   -4   Spaced   name  ", -4, "Spaced   name  "},
        {".POL 5 Tab\there", 5, "Tab"},
        {".POL 6", 6, ""},
        {".POL", -1, ""},
        {".POL 8 " + longName, 8, longName.substr(0, 79)},
        {".POL 8 \xC9" "cole " + longName, 8, "\xC3\x89" "cole " + longName.substr(0, 73)},  // 1252 É
        {".POL 99999999999 Huge", 2147483647, "Huge"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        HFile in;
        Open(in, c.header + "\r\n   INC\r\n   45.1 -93.1\r\n");
        SPolygon p;
        ASSERT_EQ(p.ReadPol(in), 0);
        EXPECT_EQ(p.GetId(), c.id);
        EXPECT_EQ(p.GetName(), c.name);
    }
    SPolygon p;
    p.SetName(longName);
    // SetName applies the same 79-character limit.
    EXPECT_EQ(p.GetName().size(), 79u);
}

TEST_F(SPolygonFiles, BlockWithoutHeaderHasNoIdAndStaysUnclosed)
{
    HFile in;
    Open(in, "   EXC\r\n   45.1 -93.1\r\n   45.1 -93.2\r\n   45.2 -93.2\r\n");
    SPolygon p;
    ASSERT_EQ(p.ReadPol(in), 0);
    // Without a header the id stays −1 and no closing corner is added. UpdateGeometry then returns
    // POLY_NO_ID.
    EXPECT_EQ(p.GetId(), -1);
    EXPECT_EQ(p.GetType(), POLY_EXCLUSION);
    EXPECT_EQ(p.GetCornerCount(), 3);
    EXPECT_FALSE(p.IsClosed());
    EXPECT_EQ(p.UpdateGeometry(), POLY_NO_ID);
}

TEST_F(SPolygonFiles, DataEndingBeforeTheTypeLineIsAnError)
{
    // An empty file, or a header with nothing after it, gives POLY_NO_DATA.
    for (const char* text : {"", ".POL 3 Lonely\r\n"}) {
        SCOPED_TRACE(text);
        HFile in;
        Open(in, text);
        SPolygon p;
        EXPECT_EQ(p.ReadPol(in), POLY_NO_DATA);
    }
}

TEST(SPolygon, ClosingAFullArrayGrowsItInsteadOfOverwritingTheLastCorner)
{
    SPolygon p;
    p.SetId(1);
    // Three corners are asked for, so the capacity is 4 and all four slots are then filled.
    // Closing must grow the array instead of writing the closing corner into slot 3.
    PolygonCorner* c = p.AllocCorners(3);
    ASSERT_EQ(p.GetCapacity(), 4);
    const tagLOC2 corners[] = {Loc(45, 10), Loc(45, 10.1), Loc(45.1, 10.1), Loc(45.1, 10)};
    for (int i = 0; i < 4; ++i) {
        c[i].latitude = corners[i].latitude;
        c[i].longitude = corners[i].longitude;
    }
    p.SetCornerCount(4);
    EXPECT_EQ(p.UpdateGeometry(), 0);
    ASSERT_EQ(p.GetCornerCount(), 5);
    // The fourth corner survives the growth, and the point inside is found.
    EXPECT_GE(p.GetCapacity(), 5);
    EXPECT_DOUBLE_EQ(p.GetCorner(3)->latitude, 45.1);
    EXPECT_DOUBLE_EQ(p.GetCorner(3)->longitude, 10.0);
    EXPECT_TRUE(p.IsClosed());
    EXPECT_TRUE(p.Contains(45.05, 10.05));
}

TEST(SPolygon, ResizeKeepsTheCornersThatFit)
{
    std::unique_ptr<SPolygon> p = MakePolygon(1, POLY_OPEN, {Loc(45, 10), Loc(45, 11), Loc(46, 11), Loc(46, 10)});
    // The capacity is one more than the size asked. Growing keeps all four corners, and shrinking
    // to 2 keeps the first two.
    ASSERT_TRUE(p->ResizeCorners(6));
    EXPECT_EQ(p->GetCapacity(), 7);
    ASSERT_EQ(p->GetCornerCount(), 4);
    EXPECT_DOUBLE_EQ(p->GetCorner(2)->latitude, 46.0);
    ASSERT_TRUE(p->ResizeCorners(2));
    EXPECT_EQ(p->GetCapacity(), 4);
    EXPECT_EQ(p->GetCornerCount(), 2);
    EXPECT_DOUBLE_EQ(p->GetCorner(1)->longitude, 11.0);
    // With no corners, Contains is false and DistanceAhead returns −1.
    p->FreeCorners();
    EXPECT_EQ(p->GetCapacity(), 0);
    EXPECT_EQ(p->GetCornerCount(), 0);
    EXPECT_FALSE(p->Contains(45.5, 10.5));
    EXPECT_EQ(p->DistanceAhead(Loc(45.5, 10.5), 90.0), -1.0);
}

TEST(SPolygon, EdgeDataFollowsEachEdgeDirection)
{
    std::unique_ptr<SPolygon> p =
        MakePolygon(1, POLY_INCLUSION, {Loc(45, 10), Loc(45, 10.2), Loc(45.1, 10.2), Loc(45.2, 10.1)});
    const PolygonCorner* c = p->GetCorners();
    // East along the parallel, north along the meridian, north-west, south-west, and the last
    // corner without an edge.
    EXPECT_EQ(c[0].slope, 0.0);
    EXPECT_EQ(c[0].direction, 0);
    // An edge along a meridian gets slope 1e10 and intercept −1e12 instead of a finite value.
    EXPECT_EQ(c[1].slope, 1e10);
    EXPECT_EQ(c[1].intercept, -1e12);
    EXPECT_EQ(c[1].direction, 0);
    // Slope is the change in latitude per degree of longitude and intercept is latitude − slope ×
    // longitude. The north-west edge rises 0.1 over −0.1, giving −1 and 45.1 + 10.2 = 55.3.
    EXPECT_NEAR(c[2].slope, -1.0, 1e-9);
    EXPECT_NEAR(c[2].intercept, 45.1 + 10.2, 1e-9);
    EXPECT_EQ(c[2].direction, 0);
    EXPECT_NEAR(c[3].slope, 2.0, 1e-9);
    // The south-west edge back to the closing corner has slope −0.2 / −0.1 = 2. It is the only
    // edge here with direction 1.
    EXPECT_EQ(c[3].direction, 1);
    // The closing corner has no edge: slope 0, intercept equal to its own latitude, and length 0.
    EXPECT_EQ(c[4].slope, 0.0);
    EXPECT_EQ(c[4].intercept, 45.0);
    EXPECT_EQ(c[4].length, 0.0);
    // Edge length is the ground distance in metres; 0.1° of latitude is about 11120 m.
    EXPECT_NEAR(c[1].length, LatLonDistance(45, 10.2, 45.1, 10.2), 1e-6);
    EXPECT_NEAR(c[1].length, 11120, 20);
}

TEST(SPolygon, ContainsCountsEachCornerOnce)
{
    // A diamond: the west and east corners share the latitude of its middle; a concave notch
    // comes down from the north.
    std::unique_ptr<SPolygon> diamond =
        MakePolygon(1, POLY_INCLUSION, {Loc(45.0, 10.0), Loc(45.1, 10.1), Loc(45.2, 10.0), Loc(45.1, 9.9)});
    std::unique_ptr<SPolygon> notched = MakePolygon(
        2, POLY_INCLUSION,
        {Loc(45.0, 10.0), Loc(45.0, 10.3), Loc(45.3, 10.3), Loc(45.3, 10.2), Loc(45.1, 10.15), Loc(45.3, 10.1), Loc(45.3, 10.0)});
    struct Case {
        const SPolygon* polygon;
        double lat;
        double lon;
        bool inside;
    };
    const Case cases[] = {
        {diamond.get(), 45.1, 10.0, true},     // on the parallel of the west and east corners
        {diamond.get(), 45.1, 9.95, true},
        {diamond.get(), 45.1, 10.09, true},
        {diamond.get(), 45.19, 10.0, true},
        {diamond.get(), 45.02, 10.05, false},  // inside the bounds, outside the diamond
        {diamond.get(), 45.25, 10.0, false},   // outside the bounds
        {diamond.get(), 45.1, 10.11, false},
        {notched.get(), 45.05, 10.15, true},
        {notched.get(), 45.2, 10.05, true},
        {notched.get(), 45.2, 10.25, true},
        {notched.get(), 45.2, 10.15, false},   // in the notch
        {notched.get(), 45.1, 10.12, true},    // on the parallel of the notch's tip
        {notched.get(), 45.1, 10.18, true},
        {notched.get(), 45.1, 10.25, true},
        {notched.get(), 45.3, 10.15, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lat << " " << c.lon);
        EXPECT_EQ(c.polygon->Contains(c.lat, c.lon), c.inside);
        const std::vector<tagLOC2> corners = [&] {
            std::vector<tagLOC2> v;
            for (int i = 0; i < c.polygon->GetCornerCount(); ++i)
                v.push_back(Loc(c.polygon->GetCorner(i)->latitude, c.polygon->GetCorner(i)->longitude));
            return v;
        }();
        // The foundation's ray test agrees away from corners and edges.
        if (c.lat != 45.1) {
            EXPECT_EQ(PointInPolygon(corners.data(), static_cast<int>(corners.size()), Loc(c.lat, c.lon)), c.inside);
        }
    }
}

TEST(SPolygon, AreaAgreesWithAnIndependentComputation)
{
    // Shoelace on a local plane with the WGS-84 radii at the field: independent of UTM. The
    // program's UTM area runs about 0.2 % lower (scale factor and its 0.9982 correction).
    auto planeArea = [](const std::vector<tagLOC2>& corners) {
        double meridian = 0.0;
        double primeVertical = 0.0;
        const double lat0 = corners[0].latitude;
        EarthRadiiAt(lat0 * kDegToRad, 0.0, &meridian, &primeVertical);
        double sum = 0.0;
        for (size_t i = 0; i < corners.size(); ++i) {
            const tagLOC2& a = corners[i];
            const tagLOC2& b = corners[(i + 1) % corners.size()];
            // Each corner is put in metres east and north of the first corner, with the radii at
            // the first corner's latitude.
            const double ax = (a.longitude - corners[0].longitude) * kDegToRad * primeVertical * std::cos(lat0 * kDegToRad);
            const double ay = (a.latitude - lat0) * kDegToRad * meridian;
            const double bx = (b.longitude - corners[0].longitude) * kDegToRad * primeVertical * std::cos(lat0 * kDegToRad);
            const double by = (b.latitude - lat0) * kDegToRad * meridian;
            sum += ax * by - bx * ay;
        }
        // Half the absolute cross-product sum is the area in m², and dividing by 10000 gives
        // hectares.
        return std::fabs(sum) / 2.0 / 10000.0;
    };
    struct Case {
        const char* what;
        tagLOC2 origin;
        std::vector<std::pair<double, double>> metres;  // north, east
    };
    // The field near a zone edge starts at 5.95° E and reaches 2.5 km east, across the 6° E UTM
    // zone boundary.
    const Case cases[] = {
        {"square km", Loc(45.0, -93.0), {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}}},
        {"southern field", Loc(-34.6, 138.9), {{0, 0}, {-300, 800}, {400, 1500}, {1200, 900}, {900, 200}, {500, 350}}},
        {"near a zone edge", Loc(52.3, 5.95), {{0, 0}, {0, 2500}, {1800, 2500}, {1800, 0}}},
        {"thin strip", Loc(30.2, -97.7), {{0, 0}, {0, 3000}, {40, 3000}, {40, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<tagLOC2> corners;
        for (const auto& [north, east] : c.metres)
            corners.push_back(Offset(c.origin, north, east));
        std::unique_ptr<SPolygon> p = MakePolygon(1, POLY_INCLUSION, corners);
        const double expected = planeArea(corners);
        // Within 0.4 %, and strictly below the plane figure, since the UTM area runs lower.
        EXPECT_NEAR(p->GetArea(), expected, expected * 0.004);
        EXPECT_LT(p->GetArea(), expected);
        // The corners run counter-clockwise (east, then north), so IsClockwise is false. Reversing
        // them must flip it without changing the area.
        EXPECT_FALSE(p->IsClockwise());

        std::vector<tagLOC2> reversed(corners.rbegin(), corners.rend());
        std::unique_ptr<SPolygon> r = MakePolygon(2, POLY_INCLUSION, reversed);
        EXPECT_TRUE(r->IsClockwise());
        EXPECT_NEAR(r->GetArea(), p->GetArea(), p->GetArea() * 1e-9);
    }
    // A 1 km square is 100 ha on the plane; the program must give 100 × 0.9982 = 99.82 ha within
    // 0.1.
    EXPECT_NEAR(MakePolygon(1, POLY_INCLUSION, {Offset(Loc(45, -93), 0, 0), Offset(Loc(45, -93), 0, 1000),
                                                Offset(Loc(45, -93), 1000, 1000), Offset(Loc(45, -93), 1000, 0)})
                    ->GetArea(),
                100.0 * 0.9982, 0.1);
    // A polygon with no corners has area 0.
    SPolygon empty;
    EXPECT_EQ(empty.ComputeArea(), 0.0);
}

TEST(SPolygon, DistanceAheadFindsTheNearestEdgeInFront)
{
    const tagLOC2 here = Loc(45.0, -93.0);
    // A field from 2 km west to 1 km east and 500 m south to 800 m north of the aircraft.
    const tagLOC2 sw = Offset(here, -500, -2000);
    const tagLOC2 ne = Offset(here, 800, 1000);
    std::unique_ptr<SPolygon> field =
        MakePolygon(1, POLY_INCLUSION, {sw, Loc(sw.latitude, ne.longitude), ne, Loc(ne.latitude, sw.longitude)});
    // One meridian line 1 km east.
    std::unique_ptr<SPolygon> line = MakePolygon(2, POLY_OPEN, {Loc(sw.latitude, ne.longitude), ne});
    // The line of sight runs straight on the plane of degrees, so a diagonal heading meets the
    // edges where that plane says.
    const double dNorth = ne.latitude - here.latitude;
    const double dSouth = here.latitude - sw.latitude;
    const double dEast = ne.longitude - here.longitude;
    // At a heading of 80° the sight line rises 10° from due east on the degree plane. It meets the
    // meridian dEast degrees east at tan 10° × dEast degrees north.
    const double rise80 = std::tan(10.0 * kDegToRad) * dEast;
    struct Case {
        const SPolygon* polygon;
        double heading;
        double metres;  // -1: none
    };
    // Headings wrap, so −90 acts as 270 and 360 as 0. At 45° the line rises one degree of latitude
    // per degree of longitude and meets the north edge dNorth degrees east. At 135° it meets the
    // south edge dSouth degrees east.
    const Case cases[] = {
        {field.get(), 90.0, 1000.0},
        {field.get(), 270.0, 2000.0},
        {field.get(), -90.0, 2000.0},
        {field.get(), 0.0, 800.0},
        {field.get(), 360.0, 800.0},
        {field.get(), 180.0, 500.0},
        {field.get(), 45.0, LatLonDistance(here.latitude, here.longitude, ne.latitude, here.longitude + dNorth)},
        {field.get(), 135.0, LatLonDistance(here.latitude, here.longitude, sw.latitude, here.longitude + dSouth)},
        {line.get(), 90.0, 1000.0},
        {line.get(), 80.0, LatLonDistance(here.latitude, here.longitude, here.latitude + rise80, ne.longitude)},
        {line.get(), 270.0, -1.0},
        {line.get(), 0.0, -1.0},   // parallel to it
        {line.get(), 20.0, -1.0},  // reaches its meridian north of its end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        const double d = c.polygon->DistanceAhead(here, c.heading);
        // −1 means nothing is ahead; otherwise the distance must be within 0.2 %.
        if (c.metres < 0)
            EXPECT_EQ(d, -1.0);
        else
            EXPECT_NEAR(d, c.metres, c.metres * 0.002);
    }
}

// The nearest edge ahead over a grid of ragged fields, taken nearest bounds first, is the
// smallest of every polygon's own answer: fixes near an edge, far across the grid, inside a
// field, on an edge, at a corner and with nothing ahead, each at headings all round.
TEST(SPolygon, NearestPolygonAheadIsTheNearestOfEveryPolygonsAnswer)
{
    PolygonList fields;
    constexpr int kColumns = 8;
    constexpr int kCorners = 300;
    for (int f = 0; f < 48; ++f) {
        std::vector<tagLOC2> corners;
        // Fields sit on an 8-column grid, 0.018° apart in latitude and 0.025° apart in longitude.
        const tagLOC2 cell = Loc(45.0 + (f / kColumns) * 0.018, -93.0 + (f % kColumns) * 0.025);
        for (int i = 0; i < kCorners; ++i) {
            const double a = 2.0 * M_PI * i / kCorners;
            // The radius varies with a 7-lobe and a 53-lobe sine, by up to ±20 %, so the 300 edges
            // are ragged. Longitude is stretched by 1.4, close to 1 / cos 45°.
            const double r = 0.006 * (1.0 + 0.15 * std::sin(7.0 * a + f) + 0.05 * std::sin(53.0 * a));
            corners.push_back(Loc(cell.latitude + r * std::sin(a), cell.longitude + r * 1.4 * std::cos(a)));
        }
        // Every fifth an open line, every seventh (from the fourth) a square with edges along the
        // grid.
        if (f % 7 == 3)
            corners = {Loc(cell.latitude - 0.005, cell.longitude - 0.007), Loc(cell.latitude - 0.005, cell.longitude + 0.007),
                       Loc(cell.latitude + 0.005, cell.longitude + 0.007), Loc(cell.latitude + 0.005, cell.longitude - 0.007)};
        // Ids start at 1. With f % 5 == 4 the field is an open line.
        fields.push_back(MakePolygon(f + 1, f % 5 == 4 ? POLY_OPEN : POLY_INCLUSION, corners));
    }
    // The midpoint of corners 40 and 41 of field index 11 lies on an edge, and corner 40 itself
    // gives a fix on a corner.
    const PolygonCorner& onEdge = fields[11]->GetCorners()[40];
    const PolygonCorner& next = fields[11]->GetCorners()[41];
    // Index 3 is the first square (3 % 7 == 3). Its south edge at the centroid's longitude lies
    // along the grid.
    const SPolygon& square = *fields[3];
    struct Fix {
        const char* what;
        tagLOC2 at;
    };
    const Fix fixes[] = {
        {"south-west of the grid", Loc(44.98, -93.02)},
        {"near an edge, outside", Loc(45.0, -93.0085)},
        {"inside a field", Loc(45.036, -92.95)},
        {"between fields", Loc(45.045, -92.9875)},
        {"far north-east of the grid", Loc(45.30, -92.70)},
        {"on an edge", Loc((onEdge.latitude + next.latitude) / 2.0, (onEdge.longitude + next.longitude) / 2.0)},
        {"on a corner", Loc(onEdge.latitude, onEdge.longitude)},
        {"on a square's edge", Loc(square.GetBounds().south, square.GetCentroid().longitude)},
        {"east of everything", Loc(45.05, -92.5)},
    };
    int found = 0;
    int none = 0;
    for (const Fix& fix : fixes) {
        // 72 headings from −180 to 352.5 cover negative headings and both halves of the turn.
        for (double heading = -180.0; heading < 360.0; heading += 7.5) {
            SCOPED_TRACE(std::string(fix.what) + " heading " + std::to_string(heading));
            double expected = -1.0;
            for (const auto& p : fields) {
                const double d = p->DistanceAhead(fix.at, heading);
                if (d >= 0.0 && (expected < 0.0 || d < expected))
                    expected = d;
            }
            const double nearest = NearestPolygonAhead(fields, fix.at, heading);
            // NearestPolygonAhead must find nothing exactly when no single polygon finds anything.
            ASSERT_EQ(nearest < 0.0, expected < 0.0);
            // The distance's radii follow the latitudes it was last asked about.
            ASSERT_NEAR(nearest, expected, 1e-6 * std::fabs(expected));
            found += expected >= 0.0;
            none += expected < 0.0;
        }
    }
    // Nine fixes × 72 headings = 648 checks. More than 300 must hit something and more than 20
    // nothing, so both outcomes are exercised.
    EXPECT_GT(found, 300);
    EXPECT_GT(none, 20);
    // Headings beyond a turn are taken as they come: every polygon is tested.
    for (double heading : {400.0, -400.0, 719.0}) {
        double expected = -1.0;
        for (const auto& p : fields) {
            const double d = p->DistanceAhead(fixes[2].at, heading);
            if (d >= 0.0 && (expected < 0.0 || d < expected))
                expected = d;
        }
        EXPECT_NEAR(NearestPolygonAhead(fields, fixes[2].at, heading), expected, 1e-6 * std::fabs(expected)) << heading;
    }
}

TEST(SPolygon, TypeNamesForThePilotAndTheBlock)
{
    EXPECT_EQ(PolygonTypeName(POLY_INCLUSION), "INCLUSION");
    EXPECT_EQ(PolygonTypeName(POLY_EXCLUSION), "EXCLUSION");
    EXPECT_EQ(PolygonTypeName(POLY_OPEN), "OPEN");
    EXPECT_EQ(PolygonTypeWord(POLY_INCLUSION), "INC");
    EXPECT_EQ(PolygonTypeWord(POLY_EXCLUSION), "EXC");
    EXPECT_EQ(PolygonTypeWord(POLY_OPEN), "OPEN");
    // An unknown type value 7 falls back to INC, just as an unknown type word reads as inclusion.
    EXPECT_EQ(PolygonTypeWord(7), "INC");
}

}  // namespace
