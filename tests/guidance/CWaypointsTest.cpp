/*
 * Checks the waypoint store, which holds routes 1 to 99 with waypoints numbered 1 to 99 in each,
 * and the text data file it writes and reads on a temporary drive C:. The file tests fill a store
 * with SetWaypoint, write it with WriteFile or Save, then Load it into a new store. They compare a
 * Listing of that store, which walks routes with NextRoute and waypoints with NextWaypoint, each
 * started from -1. The fixture makes the data folder before each test. Afterwards it resets the
 * application, document, clock and message-table globals that the Save test points elsewhere. The
 * last three tests use no files and check ordering, range refusals and deletion in memory.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <string>
#include <vector>

#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "devices/CGpsDrive.h"
#include "devices/SGpsSimulate.h"
#include "foundation/SMsg.h"
#include "guidance/CWaypoints.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/SysTime.h"
#include "tests/support/TempDrive.h"

namespace {

// A position built from degrees of latitude and longitude, the only two fields these tests set or
// read back.
tagLOC2 Loc(double lat, double lon)
{
    tagLOC2 p;
    p.latitude = lat;
    p.longitude = lon;
    return p;
}

// The number or route a step found, -1 for none: a step that finds nothing fails the check
// instead of ending the suite.
int NumberOf(const SWaypoint* w)
{
    return w ? w->number : -1;
}

// Like NumberOf, but for routes, so a missing route fails one check instead of crashing the walk.
int RouteOf(const SRoute* r)
{
    return r ? r->route : -1;
}

// Every used waypoint as "route/number name lat lon" lines, in route and number order.
std::string Listing(const CWaypoints& store)
{
    std::string out;
    // Each walk starts from -1, which asks for the first route or waypoint. Passing the last one
    // found asks for the next higher one, and a null ends the walk.
    for (SRoute* route = store.NextRoute(-1); route; route = store.NextRoute(route->route)) {
        for (SWaypoint* w = store.NextWaypoint(route->route, -1); w; w = store.NextWaypoint(route->route, w->number)) {
            char line[200];
            // %.6f prints six decimals without padding, so a listing shows 5.200000 where the file
            // itself wrote 005.200000.
            std::snprintf(line, sizeof line, "%d/%d [%s] %.6f %.6f\n", w->route, w->number, w->name.c_str(), w->latitude,
                          w->longitude);
            out += line;
        }
    }
    return out;
}

// Each test gets its own temporary drive, whose C: paths map to host paths through m_drive. SetUp
// makes Corvane/Data so that writes to C:\Corvane\Data succeed.
class CWaypointsFiles : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(m_drive.OnC("Corvane/Data")); }
    void TearDown() override
    {
        // The Save test points these globals at objects on its own stack, so they are cleared
        // before those objects are gone. The clock source and the message-table file names go back
        // to the defaults other tests expect.
        theApp.g_pGps = nullptr;
        g_pDoc = nullptr;
        plat::SetClockSource(nullptr);
        g_MsgTable.UnloadAll();
        g_MsgTable.SetSectionNames(nullptr);
        g_MsgTable.SetEnglishFile("ENGLISH.MSG");
        g_MsgTable.SetFileName("ENGLISH.MSG");
    }

    // The host path behind C:\Corvane\Data\WAYPTS.DAT, used to write or read the file directly,
    // bypassing the store.
    std::string DataFile() const { return m_drive.OnC("Corvane/Data/WAYPTS.DAT"); }

    TempDrive m_drive;
};

TEST_F(CWaypointsFiles, RoundTripKeepsWhatTheFileCanHold)
{
    // This text is 59 characters, so name60 is exactly 60, and the cut to 49 shows both in memory
    // and in the file.
    const std::string sixty = "Sixty characters of waypoint name, which is more than fits.";
    ASSERT_EQ(sixty.size(), 59u);
    const std::string name60 = sixty + "!";
    CWaypoints store;
    ASSERT_EQ(store.SetWaypoint(12, 3, Loc(-33.867, 151.207), name60), 0);
    ASSERT_EQ(store.SetWaypoint(1, 5, Loc(45.5, -93.25), "Gate"), 0);
    ASSERT_EQ(store.SetWaypoint(99, 99, Loc(52.1, 5.2), ""), 0);
    ASSERT_EQ(store.SetWaypoint(1, 2, Loc(0.5, 0.5), "No fix"), 0);  // kept, not written
    ASSERT_NE(store.GetWaypoint(12, 3), nullptr);
    // SetWaypoint already keeps only the first 49 characters, and here they end on a space.
    EXPECT_EQ(store.GetWaypoint(12, 3)->name, name60.substr(0, 49));

    ASSERT_EQ(store.WriteFile("C:\\Corvane\\Data\\WAYPTS.DAT", "Saved"), 0);
    // The comment text follows "* " on the first line. Each waypoint key is the route times 1000
    // plus the number, so 12003 is route 12, waypoint 3. Waypoints come in route and number order,
    // and the position line pads the longitude to three integer digits (005.200000). The empty
    // name leaves only spaces after its key.
    EXPECT_EQ(TempDrive::Read(DataFile()), "* Saved\r\n"
                                           ".WPT 1005 Gate\r\n"
                                           "   45.500000 -93.250000\r\n"
                                           ".WPT 12003 Sixty characters of waypoint name, which is more \r\n"
                                           "   -33.867000 151.207000\r\n"
                                           ".WPT 99099     \r\n"
                                           "   52.100000 005.200000\r\n");

    CWaypoints loaded;
    ASSERT_EQ(loaded.Load("C:\\Corvane\\Data\\WAYPTS.DAT"), 0);
    EXPECT_EQ(loaded.GetPath(), "C:\\Corvane\\Data\\WAYPTS.DAT");
    // Loading trims the trailing space of the 49-character name and the spaces of the empty one,
    // and %.6f drops the longitude's zero padding.
    EXPECT_EQ(Listing(loaded), "1/5 [Gate] 45.500000 -93.250000\n"
                               "12/3 [Sixty characters of waypoint name, which is more] -33.867000 151.207000\n"
                               "99/99 [] 52.100000 5.200000\n");
}

TEST_F(CWaypointsFiles, LoadReadsWhatOtherWritersLeave)
{
    struct Case {
        const char* what;
        std::string file;
        std::string listing;
    };
    // Keys are split as route times 1000 plus number. So 0007 is route 0, 100001 is route 100, and
    // 5100 and 5150 are numbers 100 and 150 on route 5. All of these fall outside 1 to 99 and are
    // dropped, as is the negative key. A byte of code page 1252 such as \xE9 is held as its
    // two-byte UTF-8 form.
    const Case cases[] = {
        {"lower-case keyword and LF lines", "* a comment\n.wpt 2001 Lower\n 44.1 -90.2\n.Wpt 2002   Mixed case  \n\t44.2 -90.3\n",
         "2/1 [Lower] 44.100000 -90.200000\n2/2 [Mixed case] 44.200000 -90.300000\n"},
        {"short key and sign", ".WPT 0007 Seven\n   45 7\n.WPT +3009 Plus\n   45 9\n",
         "3/9 [Plus] 45.000000 9.000000\n"},  // route 0 is refused
        {"routes and numbers out of range", ".WPT 100001 Far\n   45 1\n.WPT 5100 Zero\n   45 1\n.WPT 5150 Big\n   45 1\n"
                                            ".WPT -1005 Minus\n   45 1\n.WPT 99099 Last\n   45 1\n",
         "99/99 [Last] 45.000000 1.000000\n"},
        {"unparsable position skips the waypoint, not the next", ".WPT 1001 Bad\n   forty five\n.WPT 1002 Good\n   45 2\n"
                                                                 ".WPT 1003 Half\n   45.3\n.WPT 1004 Nan\n   nan 4\n",
         "1/2 [Good] 45.000000 2.000000\n"},
        {"no key", ".WPT Nameless\n   45 2\n.WPTX\n   45 3\n", ""},
        {"position line missing at the end", ".WPT 1001 One\n   45 1\n.WPT 1002 Two", "1/1 [One] 45.000000 1.000000\n"},
        {"other lines are passed over", "WPT 1001 No dot\n   45 1\n.MARK 1\n\n.WPT 1002 Two\n   45 2 extra\n",
         "1/2 [Two] 45.000000 2.000000\n"},
        {"later waypoint replaces", ".WPT 1001 First\n   45 1\n.WPT 1001 Second\n   46 1\n", "1/1 [Second] 46.000000 1.000000\n"},
        {"code page 1252 names", ".WPT 1001 Caf\xE9\n   45 1\n", "1/1 [Caf\xC3\xA9] 45.000000 1.000000\n"},
        {"a 60-character name", ".WPT 1001 " + std::string(60, 'x') + "\n   45 1\n",
         "1/1 [" + std::string(49, 'x') + "] 45.000000 1.000000\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same file is rewritten for each case, and each case loads into a new store, so
        // waypoints from earlier cases cannot appear in its listing. Load returns 0 even when
        // every entry is skipped.
        TempDrive::Write(DataFile(), c.file);
        CWaypoints store;
        ASSERT_EQ(store.Load("C:\\Corvane\\Data\\WAYPTS.DAT"), 0);
        EXPECT_EQ(Listing(store), c.listing);
    }
}

TEST_F(CWaypointsFiles, LoadAddsToWhatIsHeldAndAMissingFileChangesNothing)
{
    CWaypoints store;
    ASSERT_EQ(store.SetWaypoint(4, 4, Loc(45, 4), "Held"), 0);
    // A missing file returns WPT_FILE_ERROR and records no path; the waypoint already held stays.
    EXPECT_EQ(store.Load("C:\\Corvane\\Data\\WAYPTS.DAT"), WPT_FILE_ERROR);
    EXPECT_EQ(store.GetPath(), "");
    EXPECT_EQ(Listing(store), "4/4 [Held] 45.000000 4.000000\n");

    TempDrive::Write(DataFile(), ".WPT 3001 Added\r\n   45 3\r\n");
    ASSERT_EQ(store.Load("C:\\Corvane\\Data\\waypts.dat"), 0);  // names match without regard to case
    // Loaded waypoints join the held ones, and the listing still comes out in route order: route 3
    // before route 4.
    EXPECT_EQ(Listing(store), "3/1 [Added] 45.000000 3.000000\n4/4 [Held] 45.000000 4.000000\n");
}

// The fixed time the test clock reports, as the 64-bit count of a FILETIME. ReadClock hands it out
// once it is installed as the clock source.
uint64_t g_clock = 0;
uint64_t ReadClock()
{
    return g_clock;
}

TEST_F(CWaypointsFiles, SaveWritesTheDataFolderFileWithMessageAndLocalTime)
{
    // A one-entry message file. Its PROMPT text 30031 is what Save writes after "* " as the first
    // line.
    TempDrive::Write(m_drive.OnC("Corvane/Velmora/ENGLISH.MSG"), "[PROMPT]\r\n30031, 0, \"Waypoints saved \"\r\n");
    g_MsgTable.SetSectionNames(g_MsgSectionNames);
    g_MsgTable.SetEnglishFile("C:\\Corvane\\Velmora\\ENGLISH.MSG");
    g_MsgTable.SetFileName("C:\\Corvane\\Velmora\\ENGLISH.MSG");
    CWaypoints store;
    ASSERT_EQ(store.SetWaypoint(1, 1, Loc(45, 1), "A"), 0);

    // Before the document exists, and while it has no GPS time, only the message heads the file.
    ASSERT_EQ(store.Save(), 0);
    // With no document and nothing loaded, Save writes to C:\Corvane\Data\WAYPTS.DAT and records
    // that path. Later saves of this store go to the same file, even once a document exists.
    EXPECT_EQ(store.GetPath(), "C:\\Corvane\\Data\\WAYPTS.DAT");
    const std::string plain = "* Waypoints saved \r\n.WPT 1001 A\r\n   45.000000 001.000000\r\n";
    EXPECT_EQ(TempDrive::Read(DataFile()), plain);
    CVelmoraDoc doc;
    g_pDoc = &doc;
    ASSERT_EQ(store.Save(), 0);
    EXPECT_EQ(TempDrive::Read(DataFile()), plain);

    // The simulated receiver's first fix falls one step (63 ms) after the calendar clock: local
    // 09:05:04.8, which the header rounds to whole seconds.
    const SYSTEMTIME utc{.wYear = 2031, .wMonth = 3, .wDay = 7, .wHour = 11, .wMinute = 5, .wSecond = 4, .wMilliseconds = 737};
    FILETIME ft;
    SystemTimeToFileTime(&utc, &ft);
    // UTC 11:05:04.737 plus the 63 ms step is 11:05:04.800. With the -2 h offset set below, that
    // is local 09:05:04.8, which rounds up to 09:05:05.
    g_clock = plat::FileTimeToUint64(ft);
    plat::SetClockSource(&ReadClock);
    CGpsDrive drive(46.2, -119.1, 120.0);
    SGpsSimulate gps(&drive);
    gps.SetLocalOffset(-2 * 3600.0);
    // The receiver is given a position and a valid fix, so it has a time to offer. theApp.g_pGps
    // is how Save reaches the receiver.
    gps.TakeLatestPosition();
    gps.SetFixValid(true);
    theApp.g_pGps = &gps;
    ASSERT_EQ(store.Save(), 0);
    // The header gives month, day and a two-digit year, then the time, after the message text.
    const std::string header = "* Waypoints saved 03/07/31 09:05:05\r\n";
    EXPECT_EQ(TempDrive::Read(DataFile()).substr(0, header.size()), header);

    // The document's data folder, when nothing was loaded.
    std::filesystem::create_directories(m_drive.OnC("Other"));
    doc.SetDataFolder("C:\\Other\\");
    CWaypoints other;
    // A new store has loaded nothing, so it takes the document's data folder instead of the
    // default one.
    ASSERT_EQ(other.Save(), 0);
    EXPECT_TRUE(TempDrive::Exists(m_drive.OnC("Other/WAYPTS.DAT")));
}

TEST_F(CWaypointsFiles, AFailedWriteLeavesTheOldFileWhole)
{
    const std::string old = "* Old\r\n.WPT 1001 Kept\r\n   45.000000 001.000000\r\n";
    TempDrive::Write(DataFile(), old);
    CWaypoints store;
    ASSERT_EQ(store.SetWaypoint(2, 2, Loc(46, 2), "New"), 0);

    // The folder does not exist, so WriteFile cannot create the file and fails.
    EXPECT_EQ(store.WriteFile("C:\\Corvane\\Missing\\WAYPTS.DAT", "x"), WPT_FILE_ERROR);

    // The disk fills up half-way through the new file (a file-size limit in a child process):
    // the write fails and the old file is still there as it was.
    for (int i = 1; i <= 40; ++i)
        ASSERT_EQ(store.SetWaypoint(3, i, Loc(45, i), "Filler"), 0);
    // Forty filler waypoints make the new file far longer than 200 bytes. The child inherits the
    // store, and its 200-byte file-size limit stops the write part-way. Ignoring SIGXFSZ lets the
    // write fail with an error instead of killing the child.
    const pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{200, 200};
        setrlimit(RLIMIT_FSIZE, &limit);
        // The exit status carries the result back to the parent: 0 only when WriteFile reported
        // WPT_FILE_ERROR.
        _exit(store.WriteFile("C:\\Corvane\\Data\\WAYPTS.DAT", "x") == WPT_FILE_ERROR ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The parent reads the data file after the failed write and finds the old text byte for byte.
    EXPECT_EQ(TempDrive::Read(DataFile()), old);
}

TEST_F(CWaypointsFiles, DeleteFileTellsWhetherThereWasOne)
{
    CWaypoints store;
    // With no file to delete, DeleteFile returns -1, but it still sets the path to the default
    // data file.
    EXPECT_EQ(store.DeleteFile(), -1);
    EXPECT_EQ(store.GetPath(), "C:\\Corvane\\Data\\WAYPTS.DAT");
    TempDrive::Write(DataFile(), "* x\r\n");
    EXPECT_EQ(store.DeleteFile(), 0);
    EXPECT_FALSE(TempDrive::Exists(DataFile()));

    TempDrive::Write(DataFile(), "* x\r\n");
    // A read-only file is not deleted: DeleteFile returns WPT_FILE_ERROR and the file stays on
    // disk.
    ASSERT_TRUE(SetFileAttributes("C:\\Corvane\\Data\\WAYPTS.DAT", FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(store.DeleteFile(), WPT_FILE_ERROR);
    EXPECT_TRUE(TempDrive::Exists(DataFile()));
}

TEST(CWaypoints, RoutesStayInAscendingOrder)
{
    CWaypoints store;
    // Routes are made in any order. Asking for 7 twice returns a route both times, yet only one
    // route 7 appears in the walk.
    for (const int route : {42, 7, 99, 1, 7, 60})
        ASSERT_NE(store.GetOrCreateRoute(route), nullptr) << route;
    std::vector<int> order;
    for (SRoute* r = store.NextRoute(-1); r; r = store.NextRoute(r->route))
        order.push_back(r->route);
    EXPECT_EQ(order, (std::vector<int>{1, 7, 42, 60, 99}));
    EXPECT_EQ(RouteOf(store.NextRoute(42)), 60);
    EXPECT_EQ(store.NextRoute(99), nullptr);
    // 0, 100 and -1 lie outside 1 to 99, so no route is made and null is returned.
    for (const int bad : {0, 100, -1})
        EXPECT_EQ(store.GetOrCreateRoute(bad), nullptr) << bad;
    EXPECT_EQ(store.FindRoute(8), nullptr);
    EXPECT_EQ(store.FindRoute(100), nullptr);
    ASSERT_NE(store.FindRoute(42), nullptr);
    EXPECT_EQ(store.FindRoute(42)->route, 42);
    // Every waypoint slot of a new route is unused, which is marked by number -1.
    for (const SWaypoint& slot : store.FindRoute(42)->waypoints)
        EXPECT_EQ(slot.number, -1);
}

TEST(CWaypoints, SetWaypointRefusesNumbersOutsideTheStore)
{
    struct Case {
        int route;
        int number;
        int result;
    };
    const Case cases[] = {
        {1, 1, 0}, {99, 99, 0}, {0, 5, WPT_BAD_ROUTE}, {100, 5, WPT_BAD_ROUTE}, {-3, 5, WPT_BAD_ROUTE},
        {5, 0, WPT_BAD_NUMBER}, {5, 100, WPT_BAD_NUMBER}, {5, -1, WPT_BAD_NUMBER}, {0, 0, WPT_BAD_ROUTE},
    };
    CWaypoints store;
    for (const Case& c : cases)
        EXPECT_EQ(store.SetWaypoint(c.route, c.number, Loc(45, 1), "W"), c.result) << c.route << "/" << c.number;
    EXPECT_EQ(store.FindRoute(5), nullptr);  // no route is made for a refused number
    EXPECT_EQ(Listing(store), "1/1 [W] 45.000000 1.000000\n99/99 [W] 45.000000 1.000000\n");
}

TEST(CWaypoints, WaypointsAreFoundDeletedAndSteppedThrough)
{
    CWaypoints store;
    for (const int n : {30, 4, 17})
        ASSERT_EQ(store.SetWaypoint(8, n, Loc(45, n), "W" + std::to_string(n)), 0);
    // NextWaypoint returns the first used number above the one given, whether or not that one is
    // used. After 16 comes 17; past 30, and past 500, there is none; route 9 does not exist.
    EXPECT_EQ(NumberOf(store.NextWaypoint(8, -1)), 4);
    EXPECT_EQ(NumberOf(store.NextWaypoint(8, 4)), 17);
    EXPECT_EQ(NumberOf(store.NextWaypoint(8, 16)), 17);
    EXPECT_EQ(store.NextWaypoint(8, 30), nullptr);
    EXPECT_EQ(store.NextWaypoint(8, 500), nullptr);
    EXPECT_EQ(store.NextWaypoint(9, -1), nullptr);
    ASSERT_NE(store.GetWaypoint(8, 17), nullptr);
    EXPECT_EQ(store.GetWaypoint(8, 17)->name, "W17");
    EXPECT_EQ(store.GetWaypoint(8, 17)->route, 8);
    EXPECT_EQ(store.GetWaypoint(8, 18), nullptr);
    EXPECT_EQ(store.GetWaypoint(8, 0), nullptr);
    EXPECT_EQ(store.GetWaypoint(8, 100), nullptr);

    EXPECT_EQ(store.DeleteWaypoint(8, 17), 0);
    EXPECT_EQ(store.DeleteWaypoint(8, 17), WPT_NOT_FOUND);
    EXPECT_EQ(store.DeleteWaypoint(9, 4), WPT_NOT_FOUND);
    ASSERT_NE(store.FindRoute(8), nullptr) << "deleting its last but one waypoint keeps the route";
    // Slots are indexed by number, so waypoints[17] is the deleted waypoint. Deleting resets it to
    // unused, with a zero position and an empty name, and the walk then steps from 4 straight to
    // 30.
    const SWaypoint& freed = store.FindRoute(8)->waypoints[17];
    EXPECT_EQ(freed.number, -1);
    EXPECT_EQ(freed.latitude, 0.0);
    EXPECT_EQ(freed.name, "");
    EXPECT_EQ(NumberOf(store.NextWaypoint(8, 4)), 30);

    ASSERT_EQ(store.SetWaypoint(3, 1, Loc(45, 1), ""), 0);
    // DeleteRoute removes route 8 along with the waypoints 4 and 30 it still holds; route 3
    // becomes the first.
    EXPECT_EQ(store.DeleteRoute(8), 0);
    EXPECT_EQ(store.FindRoute(8), nullptr);
    EXPECT_EQ(RouteOf(store.NextRoute(-1)), 3);
    EXPECT_EQ(store.DeleteRoute(8), WPT_ROUTE_NOT_FOUND);
    EXPECT_EQ(store.DeleteRoute(0), WPT_ROUTE_NOT_FOUND);
    // FreeAllRoutes empties the whole store, so the walk finds no first route.
    store.FreeAllRoutes();
    EXPECT_EQ(store.NextRoute(-1), nullptr);
}

}  // namespace
