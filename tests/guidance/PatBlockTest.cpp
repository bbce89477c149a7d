/*
 * Checks how a guidance pattern is written as a text block and read back. WritePat writes an empty
 * line, a .PAT header, a type line, a side line, keyword lines with units and one lettered line
 * per point. ReadPatternBlock reads one such block from an HFile and builds the kind its type line
 * names. ParseKeyword is also driven one line at a time to pin down units, ranges and the lines it
 * refuses. Each test works in its own temporary folder, and SetUp zeroes the global swathing
 * offset, which reading a block can change. Several tests check where the reader leaves the file,
 * since a job file holds blocks one after another.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "foundation/HFile.h"
#include "guidance/CSwathing.h"
#include "guidance/PatternFactory.h"
#include "guidance/SPatternMultiB2B.h"
#include "platform/kernel/CFile.h"
#include "platform/kernel/WinPath.h"

namespace {

// Used only to turn latitude into radians for the cosine in Offset.
constexpr double kPi = 3.14159265358979323846;

tagLOC3 Loc(double lat, double lon)
{
    tagLOC3 p;
    p.latitude = lat;
    p.longitude = lon;
    return p;
}

// Metres north and east of a point, on the flat-earth scale of guidance.
tagLOC3 Offset(const tagLOC3& origin, double north, double east)
{
    // North metres scale straight to degrees. East metres are also divided by the cosine of the
    // latitude, so at 60 degrees one metre east is twice as many degrees as one metre north.
    return Loc(origin.latitude + north * kPatternDegreesPerMetre,
               origin.longitude + east * kPatternDegreesPerMetre / std::cos(origin.latitude * kPi / 180));
}

class PatBlock : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep the folders of parallel runs and of different
        // tests apart.
        m_dir = std::filesystem::temp_directory_path() /
                ("pat_" + std::to_string(getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
        // The offset distance and the user flag are global. Zeroing them keeps one test's settings
        // and reads from moving the lines of the next.
        g_Swathing.SetOffsetDistance(0.0);
        g_Swathing.SetUserOffsetFlag(0);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // The pattern and file classes take Windows-style paths, so the host path is converted.
    std::string PathOf(const std::string& name) const { return plat::WindowsPath((m_dir / name).string()); }

    void WriteText(const std::string& name, const std::string& text) const
    {
        std::ofstream out(m_dir / name, std::ios::binary);
        out << text;
    }

    std::string ReadText(const std::string& name) const
    {
        std::ifstream in(m_dir / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    void Write(const std::string& name, SPattern& p, bool withHeader = true) const
    {
        CStdioFile out;
        // An ASSERT inside a helper returns only from the helper. The test fails, but its caller
        // goes on.
        ASSERT_TRUE(out.Open(PathOf(name), CFile::modeCreate | CFile::modeWrite | CFile::typeText));
        EXPECT_EQ(p.WritePat(out, withHeader), 0);
        out.Close();
    }

    void Open(HFile& file, const std::string& name) const
    {
        ASSERT_TRUE(file.Open(PathOf(name), CFile::modeRead | CFile::typeText, nullptr, 0, 0));
    }

    std::unique_ptr<SPattern> ReadBack(const std::string& name) const
    {
        HFile in;
        Open(in, name);
        // Reads the first block of the file. Tests that check where the reader stops open their
        // own HFile, so they can read on from it.
        return ReadPatternBlock(in);
    }

    std::filesystem::path m_dir;
};

TEST_F(PatBlock, WritesTheBlockLineByLine)
{
    std::unique_ptr<SPattern> p = CreatePattern(PT_RACETRACK);
    p->SetId(7);
    p->SetSwathWidth(21.336);
    p->SetDirection(PD_LEFT);
    const tagLOC3 a = Loc(-34.9123456789, 138.6);
    p->SetABPoint(0, a);
    p->SetABPoint(1, Offset(a, 1000, 0));
    p->SetABPoint(2, Offset(a, 500, -4.2 * 21.336));
    p->SetOffset(1.5);
    p->SetManualSwathNumber(-4);
    p->SetPatternSwathNumber(3);
    p->SetSwathNumberBias(-2);
    p->SetAltitude(150.25);
    p->SetAreaSprayed(3.75);
    Write("p.pat", *p);
    // A pattern with no name takes its id as its name, so the header is written as .PAT 7 7.
    EXPECT_EQ(p->GetName(), "7");

    const ABLINE* l = p->GetABLine(0);
    char points[256];
    // Points are written to seven decimals, so the expected text is printed from the line the
    // pattern built. The latitude -34.9123456789 shows as -34.9123457.
    std::snprintf(points, sizeof points, "   A  %.7f  %.7f  0.000\r\n   B  %.7f  %.7f  0.000\r\n   C  %.7f  %.7f  0.000\r\n",
                  l->A.latitude, l->A.longitude, l->B.latitude, l->B.longitude, l->C.latitude, l->C.longitude);
    // Lengths and altitude are written in metres and the area in hectares, each to four decimals,
    // and every point line ends in 0.000.
    EXPECT_EQ(ReadText("p.pat"), std::string("\r\n"
                                             ".PAT 7 7\r\n"
                                             "   RACETRACK\r\n"
                                             "   LEFT\r\n"
                                             "   SWIDTH 21.3360 M\r\n"
                                             "   OFFSET 1.5000 M\r\n"
                                             "   SNUMBER -4\r\n"
                                             "   SINDEX 3\r\n"
                                             "   SMAX -4\r\n"
                                             "   SNBIAS -2\r\n"
                                             "   ALTITUDE 150.2500 M\r\n"
                                             "   AREA_SPRAYED 3.7500 Ha\r\n"
                                             "   ABLINES 1\r\n") +
                                     points);
    EXPECT_NE(std::string(points).find("-34.9123457"), std::string::npos);
}

TEST_F(PatBlock, EveryKindReadsBackAsWritten)
{
    const tagLOC3 a = Loc(52.1, -106.6);
    // Each kind is created by number. PatternLongName names it in the trace of a failing case.
    for (const int type : {0, 1, 2, 3, 4, 5, 11, 12, 13}) {
        SCOPED_TRACE(PatternLongName(type));
        std::unique_ptr<SPattern> p = CreatePattern(type);
        p->SetId(40 + type);
        p->SetName("Field " + std::to_string(type));
        p->SetSwathWidth(18.5);
        p->SetDirection(PD_RIGHT);
        p->SetABPoint(0, a);
        p->SetABPoint(1, Offset(a, 1200, 300));
        // Kinds with a point C get it 3.3 swaths plus 75 m east of the line's middle. The multi
        // back-to-back kind instead gets a second A and B as its points 2 and 3.
        if (p->HasPointC() && type != PT_MULTI_BACK_TO_BACK)
            p->SetABPoint(2, Offset(a, 600, 3.3 * 18.5 + 75));
        if (type == PT_MULTI_BACK_TO_BACK) {
            p->SetABPoint(2, Offset(a, 0, 500));
            p->SetABPoint(3, Offset(a, 1200, 800));
        }
        p->SetManualSwathNumber(2);
        p->SetPatternSwathNumber(2);
        p->SetSwathNumberBias(1);
        p->SetAltitude(91.44);
        p->SetAreaSprayed(12.3456);
        Write("k.pat", *p);

        std::unique_ptr<SPattern> r = ReadBack("k.pat");
        ASSERT_TRUE(r);
        EXPECT_EQ(LastPatternError, 0);
        EXPECT_EQ(r->GetType(), type);
        EXPECT_TRUE(r->IsFromFile());
        EXPECT_EQ(r->GetId(), 40 + type);
        EXPECT_EQ(r->GetName(), "Field " + std::to_string(type));
        EXPECT_EQ(r->GetDirection(), p->GetDirection());
        EXPECT_DOUBLE_EQ(r->GetSwathWidth(), 18.5);
        EXPECT_EQ(r->GetManualSwathNumber(), 2);
        EXPECT_EQ(r->GetPatternSwathNumber(), 2);
        // The SINDEX value as read is kept apart from the swath number in use, and here both are
        // 2.
        EXPECT_EQ(r->GetReadPatternSwathNumber(), 2);
        EXPECT_EQ(r->GetMaxSwaths(), p->GetMaxSwaths());
        EXPECT_EQ(r->GetSwathNumberBias(), 1);
        EXPECT_DOUBLE_EQ(r->GetAltitude(), 91.44);
        EXPECT_DOUBLE_EQ(r->GetAreaSprayed(), 12.3456);
        EXPECT_TRUE(r->IsReadWhole());
        ASSERT_EQ(r->GetABLinesUsed(), p->GetABLinesUsed());
        for (int i = 0; i < p->GetABLinesUsed(); ++i) {
            const ABLINE* w = p->GetABLine(i);
            const ABLINE* g = r->GetABLine(i);
            // Seven decimals rounds a coordinate by up to 5e-8 degrees. The heading, derived from
            // the rounded points, may move by up to 1e-3.
            EXPECT_NEAR(g->A.latitude, w->A.latitude, 5e-8);
            EXPECT_NEAR(g->A.longitude, w->A.longitude, 5e-8);
            EXPECT_NEAR(g->B.latitude, w->B.latitude, 5e-8);
            EXPECT_NEAR(g->B.longitude, w->B.longitude, 5e-8);
            EXPECT_EQ(g->isCSet, w->isCSet);
            EXPECT_NEAR(g->C.longitude, w->C.longitude, 5e-8);
            EXPECT_NEAR(g->heading, w->heading, 1e-3);  // points are kept to 7 decimals
            EXPECT_DOUBLE_EQ(g->swathWidth, 18.5);
        }
    }
}

TEST_F(PatBlock, PointAltitudesComeBackAsZero)
{
    tagLOC3 a = Loc(45.0, 7.0);
    a.altitude = 250.0f;
    tagLOC3 b = Offset(a, 800, 0);
    b.altitude = 260.0f;
    std::unique_ptr<SPattern> p = CreatePattern(PT_BACK_TO_BACK);
    p->SetABPoint(0, a);
    p->SetABPoint(1, b);
    Write("alt.pat", *p);
    std::unique_ptr<SPattern> r = ReadBack("alt.pat");
    ASSERT_TRUE(r);
    // Point lines carry 0.000 as their third value, so the altitudes 250 and 260 are lost on the
    // way through the file.
    EXPECT_EQ(r->GetABLine(0)->A.altitude, 0.0f);
    EXPECT_EQ(r->GetABLine(0)->B.altitude, 0.0f);
}

TEST_F(PatBlock, ALineShiftedByItsOffsetStaysWhereItWasOnEveryLoad)
{
    // A line built from a polygon edge carries its offset in the block.
    const tagLOC3 a = Loc(-34.9, 138.6);
    std::unique_ptr<SPattern> p = CreatePattern(PT_RACETRACK);
    p->SetSwathWidth(20.0);
    p->SetDirection(PD_RIGHT);
    p->SetOffset(10.0);
    g_Swathing.SetOffsetDistance(10.0);
    p->SetABPoint(0, a);
    p->SetABPoint(1, Offset(a, 1000, 400));
    p->SetABPoint(2, Offset(a, 468, 279));  // 85 m right of the line's middle
    ASSERT_EQ(p->GetDirection(), PD_RIGHT);
    const ABLINE written = *p->GetABLine(0);
    // With the global offset at 10 m, the captured point A0 lies at a cross-track of -10 from the
    // line in use, so the line was moved by the offset.
    ASSERT_NEAR(p->GetCrossTrack(0, 0, written.A0), -10.0, 0.05);

    std::unique_ptr<SPattern> r = ClonePattern(p.get());
    for (int load = 0; load < 3; ++load) {
        Write("o.pat", *r);
        // Before each read the global offset is set to 3 m and marked as set by the user. The read
        // must replace both with the block's 10 m and flag 0, without moving the written line
        // again.
        g_Swathing.SetOffsetDistance(3.0);
        g_Swathing.SetUserOffsetFlag(1);
        r = ReadBack("o.pat");
        ASSERT_TRUE(r);
        const ABLINE* l = r->GetABLine(0);
        EXPECT_NEAR(l->A.latitude, written.A.latitude, 5e-8) << load;
        EXPECT_NEAR(l->A.longitude, written.A.longitude, 5e-8) << load;
        EXPECT_NEAR(l->B.latitude, written.B.latitude, 5e-8) << load;
        EXPECT_NEAR(l->B.longitude, written.B.longitude, 5e-8) << load;
        // The captured line is known again, and the controller takes the block's offset.
        EXPECT_NEAR(l->A0.latitude, written.A0.latitude, 1e-7) << load;
        EXPECT_NEAR(l->A0.longitude, written.A0.longitude, 1e-7) << load;
        EXPECT_NEAR(l->B0.longitude, written.B0.longitude, 1e-7) << load;
        EXPECT_DOUBLE_EQ(g_Swathing.GetOffsetDistance(), 10.0);
        EXPECT_EQ(g_Swathing.GetUserOffsetFlag(), 0);
        // Three round trips check that the points do not drift further with each load.
        EXPECT_EQ(r->GetMaxSwaths(), p->GetMaxSwaths());
    }
    // Shifting the read line again by the same offset puts it where it already is.
    g_Swathing.ApplyOffsetShift(r.get());
    EXPECT_NEAR(r->GetABLine(0)->A.longitude, written.A.longitude, 5e-8);
    EXPECT_NEAR(r->GetABLine(0)->B.latitude, written.B.latitude, 5e-8);
}

TEST_F(PatBlock, APatternWithoutASideReadsBackWhole)
{
    std::unique_ptr<SPattern> p = CreatePattern(PT_SQUEEZE);
    const tagLOC3 a = Loc(45.0, 7.0);
    p->SetABPoint(0, a);
    p->SetABPoint(1, Offset(a, 900, 0));
    p->SetABPoint(2, Offset(a, 450, 3.0));  // within half a swath: no side
    ASSERT_EQ(p->GetDirection(), PD_INIT);
    p->SetSwathWidth(25.0);
    p->SetAreaSprayed(2.0);
    Write("init.pat", *p);
    // A pattern with no side writes INIT as its side line.
    EXPECT_NE(ReadText("init.pat").find("   INIT\r\n"), std::string::npos);

    HFile in;
    Open(in, "init.pat");
    std::unique_ptr<SPattern> r = ReadPatternBlock(in);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->GetDirection(), PD_INIT);
    EXPECT_DOUBLE_EQ(r->GetSwathWidth(), 25.0);
    EXPECT_DOUBLE_EQ(r->GetAreaSprayed(), 2.0);
    EXPECT_EQ(r->GetABLinesUsed(), 1);
    EXPECT_TRUE(r->GetABLine(0)->isCSet);
    std::string line;
    // The reader took the whole file, so nothing is left to read after the block.
    EXPECT_FALSE(in.ReadLine(line));
}

TEST_F(PatBlock, HeadersTypeNamesAndAliases)
{
    struct Case {
        const char* text;
        int type;  // PT_NONE: no pattern
        int error;
        int id;
        const char* name;
    };
    // The header keyword ignores case, and PATTERN is taken like .PAT. The name keeps its inner
    // spaces but loses its outer ones. Type names allow - for _ and the alias QUICK, but
    // REVERSE_RACETRACK must be upper case. AUTOLOCK, CONTOUR, unknown names and a .POL header
    // give 3603, while files with no text give no pattern and no error.
    const Case cases[] = {
        {".PAT 7\r\n   BACK-TO-BACK\r\n", PT_BACK_TO_BACK, 0, 7, "7"},
        {"\r\n  \r\n.pat 12   North  strip  \r\n   QUICK\r\n   RIGHT\r\n", PT_QUICK_RACETRACK, 0, 12, "North  strip"},
        {".PAT 3 x\r\n   reverse_racetrack\r\n", PT_NONE, 3603, 0, ""},
        {".PAT 3 x\r\n   REVERSE_RACETRACK\r\n", PT_REV_RACETRACK, 0, 3, "x"},
        {".PAT 4 y\r\n  multi-back-to-back \r\n", PT_MULTI_BACK_TO_BACK, 0, 4, "y"},
        {"   PATTERN  5 Mark five\r\n   EXPAND\r\n   LEFT\r\n", PT_EXPAND, 0, 5, "Mark five"},
        {".PAT 9 z\r\n   AUTOLOCK\r\n", PT_NONE, 3603, 0, ""},
        {".PAT 9 z\r\n   CONTOUR\r\n", PT_NONE, 3603, 0, ""},
        {".PAT 9 z\r\n   NO_SUCH_KIND\r\n", PT_NONE, 3603, 0, ""},
        {".POL 3 field\r\n   BACK_TO_BACK\r\n", PT_NONE, 3603, 0, ""},
        {"\r\n\r\n", PT_NONE, 0, 0, ""},
        {"", PT_NONE, 0, 0, ""},
    };
    for (const Case& c : cases) {
        WriteText("h.pat", c.text);
        // Set to -1 first, so a read that leaves the error untouched shows up as a mismatch.
        LastPatternError = -1;
        std::unique_ptr<SPattern> r = ReadBack("h.pat");
        EXPECT_EQ(LastPatternError, c.error) << c.text;
        if (c.type == PT_NONE) {
            EXPECT_EQ(r, nullptr) << c.text;
            continue;
        }
        ASSERT_TRUE(r) << c.text;
        EXPECT_EQ(r->GetType(), c.type) << c.text;
        EXPECT_EQ(r->GetId(), c.id) << c.text;
        EXPECT_EQ(r->GetName(), c.name) << c.text;
    }
}

TEST_F(PatBlock, WhereTheReaderStopsInAFile)
{
    // A type line that names no type is left for the next reader; a header that is not a
    // pattern's is taken, so a caller that hits one moves on.
    WriteText("stop.pat", ".PAT 1 a\r\n   WIBBLE\r\n.POL 2\r\n");
    HFile in;
    Open(in, "stop.pat");
    EXPECT_EQ(ReadPatternBlock(in), nullptr);
    std::string line;
    ASSERT_TRUE(in.ReadLine(line));
    EXPECT_EQ(line, "   WIBBLE");
    // Called again, the reader takes the .POL header and returns null with 3603, leaving the file
    // at its end.
    EXPECT_EQ(ReadPatternBlock(in), nullptr);
    EXPECT_EQ(LastPatternError, 3603);
    EXPECT_FALSE(in.ReadLine(line));
}

TEST_F(PatBlock, BlocksOfAJobFileOneAfterAnother)
{
    // The first block has an empty line inside it and ends at the next .PAT header. FIELD 3 is
    // taken as part of the second block, which ends before the .POL header, leaving it for the
    // next reader.
    WriteText("job.pat",
              ".PAT 1 first\r\n   BACK_TO_BACK\r\n   RIGHT\r\n   SWIDTH 20.0000 M\r\n\r\n   A  45.0  7.0  0.000\r\n"
              "   B  45.01  7.0  0.000\r\n"
              ".PAT 2 second\r\n   RACETRACK\r\n   LEFT\r\n   SMAX -3\r\n   FIELD 3\r\n"
              ".POL 9 boundary\r\n   whatever\r\n");
    HFile in;
    Open(in, "job.pat");
    std::unique_ptr<SPattern> first = ReadPatternBlock(in);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetName(), "first");
    EXPECT_EQ(first->GetABLinesUsed(), 1);
    EXPECT_TRUE(first->GetABLine(0)->isBSet);
    std::unique_ptr<SPattern> second = ReadPatternBlock(in);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetType(), PT_RACETRACK);
    EXPECT_EQ(second->GetDirection(), PD_LEFT);
    EXPECT_EQ(second->GetMaxSwaths(), -3);
    std::string line;
    ASSERT_TRUE(in.ReadLine(line));
    EXPECT_EQ(line, ".POL 9 boundary");
}

// A block reads whole only with every line its writer writes for the kind and the A and B of
// each line in use: without any one of them it does not; point C and the current field, which
// a pattern does not need to be flown, may be missing.
TEST_F(PatBlock, ABlockWithoutALineItsWriterWritesIsNotWhole)
{
    const tagLOC3 a = Loc(52.1, -106.6);
    std::unique_ptr<SPattern> racetrack = CreatePattern(PT_RACETRACK);
    racetrack->SetABPoint(0, a);
    racetrack->SetABPoint(1, Offset(a, 1200, 0));
    racetrack->SetABPoint(2, Offset(a, 600, 80));
    std::unique_ptr<SPattern> multi = CreatePattern(PT_MULTI_BACK_TO_BACK);
    for (int point = 0; point < 4; ++point)
        multi->SetABPoint(point, Offset(a, point % 2 * 1200.0, point / 2 * 500.0));
    for (SPattern* p : {racetrack.get(), multi.get()}) {
        SCOPED_TRACE(PatternLongName(p->GetType()));
        Write("w.pat", *p);
        const std::string written = ReadText("w.pat");
        std::vector<std::string> lines;
        // Each piece keeps its \r\n, so joining all pieces but one rebuilds the file without that
        // line.
        for (size_t at = 0; at < written.size(); at = written.find('\n', at) + 1)
            lines.push_back(written.substr(at, written.find('\n', at) + 1 - at));
        ASSERT_GT(lines.size(), 14u);
        // The empty line, the header and the type line come before what a block may lack.
        for (size_t left = 3; left < lines.size(); ++left) {
            std::string text;
            for (size_t i = 0; i < lines.size(); ++i)
                if (i != left)
                    text += lines[i];
            WriteText("l.pat", text);
            std::unique_ptr<SPattern> r = ReadBack("l.pat");
            ASSERT_TRUE(r) << lines[left];
            // Leaving out C keeps the block whole only for the racetrack; in the multi kind, C is
            // the A of its second line. A missing CFIELD line keeps either kind whole.
            const bool spare = lines[left].find("   C  ") == 0 ? p == racetrack.get()
                                                               : lines[left].find("CFIELD") != std::string::npos;
            EXPECT_EQ(r->IsReadWhole(), spare) << "without " << lines[left];
        }
    }
}

TEST_F(PatBlock, AnUnknownKeywordEndsTheBlockAtThatLine)
{
    for (const char* stopper : {"   SNBIAS", "   BOGUS 12", "   A", "   SWIDTH\t20 M"}) {
        // Each stopper is a line ParseKeyword refuses: SNBIAS with no value, an unknown word, A
        // with no position, and SWIDTH followed by a tab. The block ends there without error and
        // keeps SMAX 4. The stopper is consumed, and SNUMBER 6 is left for the next read.
        WriteText("u.pat", std::string(".PAT 1 a\r\n   BACK_TO_BACK\r\n   RIGHT\r\n   SMAX 4\r\n") + stopper +
                               "\r\n   SNUMBER 6\r\n   A  45.0  7.0  0.0\r\n");
        HFile in;
        Open(in, "u.pat");
        std::unique_ptr<SPattern> r = ReadPatternBlock(in);
        ASSERT_TRUE(r) << stopper;
        EXPECT_EQ(LastPatternError, 0);
        EXPECT_EQ(r->GetMaxSwaths(), 4) << stopper;
        EXPECT_EQ(r->GetManualSwathNumber(), 0) << stopper;
        EXPECT_FALSE(r->GetABLine(0)->isASet) << stopper;
        std::string line;
        ASSERT_TRUE(in.ReadLine(line));
        EXPECT_EQ(line, "   SNUMBER 6") << stopper;
    }
}

TEST_F(PatBlock, KeywordValuesAndTheirUnits)
{
    // A bare number is in feet for lengths and acres for area, while M and Ha mark metres and
    // hectares. Unit letters are matched by case, so 19.812 m is read as feet, which is 19.812 x
    // 0.3048 metres; FT and ac also work. Keywords must be upper case, and AREA is taken like
    // AREA_SPRAYED. An empty or non-numeric value changes nothing, except SNBIAS followed by a
    // space, which sets the bias to 0.
    struct Case {
        const char* line;
        int result;
        double width, area, offset, altitude;
        int sNumber, sIndex, sMax, bias, lines;
    };
    // Starting values: width 30, area 1, offset 2, altitude 3, SNUMBER 4, SINDEX 5, SMAX 6,
    // SNBIAS 7, one line in use.
    const Case cases[] = {
        {"SWIDTH 65", 0, 19.812, 1, 2, 3, 4, 5, 6, 7, 1},
        {"SWIDTH 19.812 M", 0, 19.812, 1, 2, 3, 4, 5, 6, 7, 1},
        {"SWIDTH 19.812 m", 0, 19.812 * 0.3048, 1, 2, 3, 4, 5, 6, 7, 1},
        {"SWIDTH ", 0, 30, 1, 2, 3, 4, 5, 6, 7, 1},
        {"AREA_SPRAYED 10", 0, 30, 4.0468564224, 2, 3, 4, 5, 6, 7, 1},
        {"AREA_SPRAYED 10 Ha", 0, 30, 10, 2, 3, 4, 5, 6, 7, 1},
        {"AREA 2.5 ac", 0, 30, 2.5 * 0.40468564224, 2, 3, 4, 5, 6, 7, 1},
        {"OFFSET 10", 0, 30, 1, 3.048, 3, 4, 5, 6, 7, 1},
        {"OFFSET 10 m", 0, 30, 1, 10, 3, 4, 5, 6, 7, 1},
        {"ALTITUDE 1000 FT", 0, 30, 1, 2, 304.8, 4, 5, 6, 7, 1},
        {"ALTITUDE  +120.5 M", 0, 30, 1, 2, 120.5, 4, 5, 6, 7, 1},
        {"SNUMBER -12", 0, 30, 1, 2, 3, -12, 5, 6, 7, 1},
        {"SNUMBER  ", 0, 30, 1, 2, 3, 4, 5, 6, 7, 1},
        {"SINDEX 40000", 0, 30, 1, 2, 3, 4, 32767, 6, 7, 1},
        {"SMAX -5", 0, 30, 1, 2, 3, 4, 5, -5, 7, 1},
        {"SNBIAS ", 0, 30, 1, 2, 3, 4, 5, 6, 0, 1},
        {"SNBIAS 3", 0, 30, 1, 2, 3, 4, 5, 6, 3, 1},
        {"FIELD_AREA 7", 0, 30, 1, 2, 3, 4, 5, 6, 7, 1},
        {"ABLINES 0", 0, 30, 1, 2, 3, 4, 5, 6, 7, 0},
        {"ABLINES 5", 0, 30, 1, 2, 3, 4, 5, 6, 7, 1},
        {"ABLINES -1", 0, 30, 1, 2, 3, 4, 5, 6, 7, 1},
        {"SWIDTH nan M", 0, 30, 1, 2, 3, 4, 5, 6, 7, 1},
        {"swidth 20 M", 3601, 30, 1, 2, 3, 4, 5, 6, 7, 1},
        {"SWIDTHS 20 M", 3601, 30, 1, 2, 3, 4, 5, 6, 7, 1},
        {"SNBIAS", 3601, 30, 1, 2, 3, 4, 5, 6, 7, 1},
        {"", 3601, 30, 1, 2, 3, 4, 5, 6, 7, 1},
        {"ROTATION FULL", 3601, 30, 1, 2, 3, 4, 5, 6, 7, 1},
        {"AB 45 7", 3601, 30, 1, 2, 3, 4, 5, 6, 7, 1},
    };
    for (const Case& c : cases) {
        std::unique_ptr<SPattern> p = CreatePattern(PT_RACETRACK);
        p->SetSwathWidth(30);
        p->SetAreaSprayed(1);
        p->SetOffset(2);
        p->SetAltitude(3);
        p->SetManualSwathNumber(4);
        p->SetPatternSwathNumber(5);
        p->SetMaxSwaths(6);
        p->SetSwathNumberBias(7);
        p->SetABLinesUsed(1);
        // Each case starts from a new racetrack holding distinct values, so any field a line
        // changes shows against its start value. SINDEX 40000 is held at 32767, and ABLINES takes
        // 0 but leaves 1 in place for 5 and -1.
        EXPECT_EQ(p->ParseKeyword(c.line), c.result) << c.line;
        EXPECT_NEAR(p->GetSwathWidth(), c.width, 1e-9) << c.line;
        EXPECT_NEAR(p->GetAreaSprayed(), c.area, 1e-9) << c.line;
        EXPECT_NEAR(p->GetOffset(), c.offset, 1e-9) << c.line;
        EXPECT_NEAR(p->GetAltitude(), c.altitude, 1e-9) << c.line;
        EXPECT_EQ(p->GetManualSwathNumber(), c.sNumber) << c.line;
        EXPECT_EQ(p->GetPatternSwathNumber(), c.sIndex) << c.line;
        EXPECT_EQ(p->GetMaxSwaths(), c.sMax) << c.line;
        EXPECT_EQ(p->GetSwathNumberBias(), c.bias) << c.line;
        EXPECT_EQ(p->GetABLinesUsed(), c.lines) << c.line;
    }
}

TEST_F(PatBlock, PointLinesTakeOnlyPlausiblePositions)
{
    struct Case {
        const char* line;
        bool taken;
    };
    const Case cases[] = {
        {"A  45.1234567  -7.5  0.000", true}, {"A 45.1 7.2", true},      {"A  -90  180", true},
        {"A  90.0001  7.0  0.0", false},      {"A  45.0  -180.5", false}, {"A  45.0", false},
        {"A  north  7.0", false},             {"A  nan  7.0  0", false},  {"A", false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<SPattern> p = CreatePattern(PT_BACK_TO_BACK);
        // Latitude must lie within plus or minus 90 and longitude within plus or minus 180, and
        // both must be numbers. The third value, the altitude, may be left out. An out-of-range
        // position still returns 0 and only a bare A returns 3601.
        EXPECT_EQ(p->ParseKeyword(c.line), c.line == std::string("A") ? 3601 : 0) << c.line;
        EXPECT_EQ(p->GetABLine(0)->isASet != 0, c.taken) << c.line;
    }
    std::unique_ptr<SPattern> p = CreatePattern(PT_BACK_TO_BACK);
    EXPECT_EQ(p->ParseKeyword("A  45.0  7.0  120"), 0);
    EXPECT_DOUBLE_EQ(p->GetABLine(0)->A.latitude, 45.0);
    EXPECT_FLOAT_EQ(p->GetABLine(0)->A.altitude, 120.0f);
    // Letters past C name no point of a single-line pattern; the line is still known.
    EXPECT_EQ(p->ParseKeyword("D  45.0  7.0"), 0);
    EXPECT_EQ(p->ParseKeyword("z  45.0  7.0"), 0);
    // @ is not a letter, so the line is refused.
    EXPECT_EQ(p->ParseKeyword("@  45.0  7.0"), 3601);
}

TEST_F(PatBlock, MultiFieldBlockCarriesRotationAndFields)
{
    // RotateMode, TotalFields and CurrentField are globals the writer takes from and the reader
    // sets. The first two are set back at the end for later tests.
    RotateMode = ROTATE_HALF;
    TotalFields = 3;
    SPatternMultiB2B p;
    p.SetId(3);
    p.SetDirection(PD_RIGHT);
    for (int f = 0; f < 3; ++f) {
        p.SetABPoint(2 * f, Loc(45.0, 7.0 + 0.01 * f));
        p.SetABPoint(2 * f + 1, Loc(45.02, 7.0 + 0.01 * f));
    }
    p.SetPatternSwathNumber(4);
    ASSERT_EQ(CurrentField, 1);
    Write("m.pat", p);
    const std::string text = ReadText("m.pat");
    // Three lines are written as six points lettered A to F, each field's start followed by its
    // end.
    EXPECT_NE(text.find("   ABLINES 3\r\n   A  45.0000000  7.0000000  0.000\r\n   B  45.0200000  7.0000000  0.000\r\n"
                        "   C  45.0000000  7.0100000  0.000\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("   F  45.0200000  7.0200000  0.000\r\n   ROTATION HALF\r\n   TFIELDS 3\r\n   CFIELD 1\r\n"),
              std::string::npos);

    // Read back in another setting: the block's rotation and fields win, and the current field
    // is the one of the pass read.
    RotateMode = ROTATE_FULL;
    TotalFields = 5;
    CurrentField = 0;
    // A following header shows where the read stops.
    WriteText("m2.pat", text + ".PAT 4 next\r\n");
    HFile in;
    Open(in, "m2.pat");
    std::unique_ptr<SPattern> r = ReadPatternBlock(in);
    ASSERT_TRUE(r);
    auto* multi = dynamic_cast<SPatternMultiB2B*>(r.get());
    ASSERT_TRUE(multi);
    EXPECT_EQ(multi->GetRotation(), ROTATE_HALF);
    EXPECT_EQ(multi->GetTotalFields(), 3);
    EXPECT_EQ(multi->GetABLinesUsed(), 3);
    EXPECT_NEAR(multi->GetABLine(2)->A.longitude, 7.02, 1e-9);
    EXPECT_EQ(multi->GetPatternSwathNumber(), 4);
    EXPECT_EQ(CurrentField, 1);
    // CFIELD ends the block: the next block is still there.
    std::string line;
    ASSERT_TRUE(in.ReadLine(line));
    EXPECT_EQ(line, ".PAT 4 next");

    struct Case {
        const char* line;
        int result;
        int rotation;
        int fields;
    };
    // ROT and TFI are shortened keywords. An empty value leaves rotation and field count as they
    // were, SMAX leaves both alone, and a bare ROTATION returns 3601. CFIELD given to ParseKeyword
    // returns 3601, while inside a block it sets the current field and ends the block.
    const Case cases[] = {
        {"ROTATION FULL", 0, ROTATE_FULL, 3}, {"ROT half", 0, ROTATE_HALF, 3}, {"ROTATION ", 0, ROTATE_FULL, 3},
        {"TFIELDS 7", 0, ROTATE_FULL, 7},     {"TFI ", 0, ROTATE_FULL, 3},     {"CFIELD 2", 3601, ROTATE_FULL, 3},
        {"ROTATION", 3601, ROTATE_FULL, 3},   {"SMAX 4", 0, ROTATE_FULL, 3},
    };
    for (const Case& c : cases) {
        multi->SetRotation(ROTATE_FULL);
        multi->SetTotalFields(3);
        EXPECT_EQ(multi->ParseKeyword(c.line), c.result) << c.line;
        EXPECT_EQ(multi->GetRotation(), c.rotation) << c.line;
        EXPECT_EQ(multi->GetTotalFields(), c.fields) << c.line;
    }
    RotateMode = ROTATE_FULL;
    TotalFields = 1;
}

TEST_F(PatBlock, ReadPatTakesItsOwnHeaderWhenGivenOne)
{
    WriteText("own.pat", ".PAT 21 Long_name_word and more\r\n   EXPAND\r\n   RIGHT\r\n   SWIDTH 50 M\r\n");
    std::unique_ptr<SPattern> p = CreatePattern(PT_EXPAND);
    HFile in;
    Open(in, "own.pat");
    // Given its own header, ReadPat reads the id and keeps only the first word of the rest as the
    // name.
    EXPECT_EQ(p->ReadPat(in), 0);
    EXPECT_EQ(p->GetId(), 21);
    EXPECT_EQ(p->GetName(), "Long_name_word");
    EXPECT_EQ(p->GetDirection(), PD_RIGHT);
    EXPECT_DOUBLE_EQ(p->GetSwathWidth(), 50.0);

    WriteText("long.pat", ".PAT 22 " + std::string(80, 'x') + "\r\n   EXPAND\r\n");
    std::unique_ptr<SPattern> q = CreatePattern(PT_EXPAND);
    HFile in2;
    Open(in2, "long.pat");
    EXPECT_EQ(q->ReadPat(in2), 0);
    // A name of 80 characters is not taken, and the id stands as the name.
    EXPECT_EQ(q->GetName(), "22");
}

}  // namespace
