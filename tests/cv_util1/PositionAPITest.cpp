/*
 * Exercises PositionAPI against a PositionServerPeer, which creates the named mapping, mutex and
 * event the client opens, and a registered PositionServerObject, which answers the client's server
 * calls. Each test builds its own peer and, where it needs one, a registered server object. It
 * then drives the client through set-up, reads of the position ring, status texts, requests
 * written into the shared memory, commands, semaphores and copying. ConnectedClient fills the
 * receiver status before InitInstance, so the connected accessors can be checked against the fixed
 * row kConnectedValues. Tests that need a call to block run it on a CallOnThread and poll /proc
 * until that thread sleeps before they act, so the wake-up is observed rather than raced.
 */
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cv_util1/PositionAPI.h"
#include "platform/kernel/SharedMutex.h"
#include "platform/kernel/SharedSignal.h"
#include "platform/kernel/_com_error.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/peers/PositionServerObject.h"
#include "tests/peers/PositionServerPeer.h"
#include "tests/support/TempDrive.h"

namespace {

using peers::PositionNumbered;
using peers::PositionServerObject;
using peers::PositionServerPeer;

// Degrees in one radian (180/π). It turns a test latitude in degrees into the cosine that scales a
// longitude step.
constexpr double kDegreesPerRadian = 57.295779513082195;

// The server object, registered for the length of a test.
struct RegisteredServer {
    // Members are built in declaration order, so server exists before registration is made from
    // it. The destructor body's Release runs before registration itself is destroyed.
    RegisteredServer() : server(PositionServerObject::Create()), registration(server) {}
    ~RegisteredServer() { server->Release(); }
    PositionServerObject* server;
    PositionServerObject::Registration registration;
};

// The receiver status the tests put into the server's memory, and what a connected client
// reads of it.
void FillReceiverStatus(PapiSharedMemory* m)
{
    // A non-zero base lets the tests tell a connected client by dGetSysTime answering non-zero.
    m->sysTimeBase = 5000.0;
    m->diffAgeFirst = 7.5f;
    m->diffAgeSecond = 2.0f;
    m->utcThird = 18.0f;
    m->pdop = 1.5f;
    m->hdop = 0.9f;
    m->vdop = 1.2f;
    m->tdop = 0.7f;
    m->pps = 1.0f;
    // numSats 11 and satMap 0x0F0F, which is 3855 in decimal, appear in kConnectedValues as "sats
    // 11 map 3855".
    m->numSats = 11;
    m->satMap = 0x0F0F;
    m->fixMode = 2;
    m->dgpsMode = 4;
}

// Every accessor that answers only while connected, as text, so a row shows all of them.
std::string ConnectedOnly(PositionAPI& api)
{
    // 256 bytes holds the longest row. snprintf truncates rather than overruns if the row ever
    // grew.
    char text[256];
    std::snprintf(text, sizeof text, "pdop %g hdop %g vdop %g tdop %g pps %g diff age %g sats %d map %d fix %d dgps %d",
                  api.fGetPdop(), api.fGetHdop(), api.fGetVdop(), api.fGetTdop(), api.fGetPPS(), api.fGetDiffAge(),
                  api.iGetNumSats(), static_cast<int>(api.lGetSatMap()), api.iGetFixMode(), api.iGetDgpsMode());
    return text;
}
// The row a connected client gives for FillReceiverStatus. Diff age 5.5 equals diffAgeFirst less
// diffAgeSecond (7.5 − 2.0).
const std::string kConnectedValues = "pdop 1.5 hdop 0.9 vdop 1.2 tdop 0.7 pps 1 diff age 5.5 sats 11 map 3855 fix 2 dgps 4";
// The row without a connection: zeros, except fix 3 and dgps 8.
const std::string kFallbacks = "pdop 0 hdop 0 vdop 0 tdop 0 pps 0 diff age 0 sats 0 map 0 fix 3 dgps 8";

// Compares the client's held position with a record field by field using exact ==, so a read must
// copy every field unchanged. The third value from GetPosUtcTime is fetched but not compared.
bool SamePosition(PositionAPI& api, const PapiPositionRecord& p)
{
    double utc = 0;
    unsigned short week = 0;
    float third = 0;
    api.GetPosUtcTime(&utc, &week, &third);
    return api.dGetLatRadians() == p.dLat && api.dGetLonRadians() == p.dLon && api.dGetAlt() == p.dAlt &&
           api.dGetTrack() == p.fTrack && api.dGetSpeed() == p.fSpeed && api.dGetPosTime() == p.dPosTime &&
           utc == p.dUtcTime && week == p.wWeek;
}

pid_t ThreadId()
{
    // The kernel thread id, which names the thread's directory under /proc/self/task.
    // std::thread::id has no such meaning.
    return static_cast<pid_t>(syscall(SYS_gettid));
}

// Waits until thread tid of this process sleeps, or `done` holds (false then).
bool WaitUntilAsleep(pid_t tid, const std::atomic<bool>& done)
{
    // Field three of the stat line is the state letter. 'S' is an interruptible sleep, the state
    // of a thread blocked in a wait.
    const std::string path = "/proc/self/task/" + std::to_string(tid) + "/stat";
    // At most 30000 polls one millisecond apart, about 30 seconds. Polling stops early once done
    // is set, so a call that returns without sleeping cannot hang the test.
    for (int i = 0; i < 30000 && !done; ++i) {
        std::ifstream in(path);
        std::string stat;
        std::getline(in, stat);
        // The state follows the ')' that closes the command name, after one space. Searching from
        // the end copes with a name that itself contains ')'.
        const size_t name = stat.rfind(')');
        if (name != std::string::npos && name + 2 < stat.size() && stat[name + 2] == 'S')
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// A call made on a thread of its own, which the test sees go to sleep in it before it acts.
class CallOnThread {
public:
    // The thread starts in the initializer list. m_thread is declared last, so m_tid, m_done and
    // m_result are built before the lambda can touch them.
    explicit CallOnThread(std::function<int()> call)
        : m_thread([this, call] {
              // Published before the call, so Asleep can find the thread. Zero means not yet
              // known.
              m_tid = ThreadId();
              m_result = call();
              // Set after the result is stored, so WaitUntilAsleep stops polling once the call has
              // returned.
              m_done = true;
          })
    {
    }
    // Joins a thread whose Result was never taken. Without this, a failed assertion would leave a
    // joinable std::thread, and its destructor would terminate the process.
    ~CallOnThread()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    // True once the call sleeps; false when it returned first.
    bool Asleep()
    {
        // Spins until the thread has published its id, since WaitUntilAsleep needs it.
        while (!m_tid)
            std::this_thread::yield();
        return WaitUntilAsleep(m_tid, m_done);
    }
    int Result()
    {
        // Joining orders the thread's write of the plain int m_result before this read. Result can
        // be called only once, because a second join throws.
        m_thread.join();
        return m_result;
    }

private:
    std::atomic<pid_t> m_tid{0};
    std::atomic<bool> m_done{false};
    int m_result = -1;
    std::thread m_thread;
};

// Base fixture. Each test owns a TempDrive for its whole run.
class PositionApi : public ::testing::Test {
protected:
    TempDrive drive;
};

// A client connected to a running peer and to the registered server object.
class ConnectedClient : public PositionApi {
protected:
    // The status is filled before InitInstance, so the connected accessors read the fixed values.
    // ASSERT here ends the test if the client does not connect.
    void SetUp() override
    {
        FillReceiverStatus(peer.Memory());
        ASSERT_EQ(api.InitInstance(), 1);
    }
    // Members are built in order, so the peer's objects and the registered server exist before
    // api. api is destroyed first.
    PositionServerPeer peer;
    RegisteredServer registered;
    PositionAPI api;
};

TEST_F(PositionApi, SetUpKeepsItsFailureAndAnswersFallbacksUntilConnected)
{
    // One row per way of building the set-up: how the peer is made, whether a server object is
    // registered and has the interface, the status the server returns, and the expected result,
    // m_uStatus and raised code.
    struct Case {
        const char* what;
        PositionServerPeer::Options peer;
        bool registered = true;
        bool hasInterface = true;
        int16_t serverStatus = 0;
        int result = 0;
        uint16_t status = 0;
        HRESULT raised = S_OK;
    };
    // Builds default Options with one change applied, so each row names only what it alters.
    auto peer = [](auto change) {
        PositionServerPeer::Options o;
        change(o);
        return o;
    };
    // Peer-breaking rows keep the server registered, so only the shared-object failure decides
    // m_uStatus. The two receiver-type rows differ only in gpsType: 15 connects, while 11 gives
    // result 0 and status 2.
    const Case cases[] = {
        {"no mapping", peer([](auto& o) { o.mapping = false; }), true, true, 0, 0, 4},
        {"a mapping smaller than the layout", peer([](auto& o) { o.size = 1304; }), true, true, 0, 0, 4},
        {"no mutex", peer([](auto& o) { o.mutex = false; }), true, true, 0, 0, 5},
        {"no event", peer([](auto& o) { o.event = false; }), true, true, 0, 0, 6},
        {"layout 113", peer([](auto& o) { o.version = 113; }), true, true, 0, 0, 8},
        {"server status 2, receiver type 15", peer([](auto& o) { o.gpsType = 15; }), true, true, 2, 1, 0},
        {"server status 2, receiver type 11", peer([](auto& o) { o.gpsType = 11; }), true, true, 2, 0, 2},
        {"server status 7", peer([](auto&) {}), true, true, 7, 0, 7},
        {"a server without the interface", peer([](auto&) {}), true, false, 0, 0, 0, E_POINTER},
        {"no server registered", peer([](auto&) {}), false, true, 0, 0, 0, REGDB_E_CLASSNOTREG},
        {"all there", peer([](auto&) {}), true, true, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PositionServerPeer server(c.peer);
        // Memory can be null when the peer makes no mapping, hence the check.
        if (PapiSharedMemory* m = server.Memory())
            FillReceiverStatus(m);
        // optional lets a row run with no server object registered at all.
        std::optional<RegisteredServer> registered;
        if (c.registered) {
            registered.emplace();
            registered->server->hasInterface = c.hasInterface;
            registered->server->status = c.serverStatus;
        }
        PositionAPI api;
        HRESULT raised = S_OK;
        int result = -1;
        // Server-object failures arrive as a thrown _com_error. In that case result stays -1, and
        // only the raised code is compared.
        try {
            result = api.InitInstance();
        } catch (const _com_error& e) {
            raised = e.Error();
        }
        EXPECT_EQ(raised, c.raised);
        if (raised == S_OK) {
            EXPECT_EQ(result, c.result);
            EXPECT_EQ(api.m_uStatus, c.status);
        }
        // Whether or not set-up raised, every accessor must still answer. Connected values are
        // expected only where the row's result is 1.
        const bool connected = c.result == 1;
        EXPECT_EQ(ConnectedOnly(api), connected ? kConnectedValues : kFallbacks);
        EXPECT_EQ(api.bGetCurrentPosition(), connected ? 1 : 0);
        EXPECT_EQ(api.dGetSysTime() != 0.0, connected);
        // 11 is the same value the client gives with no shared memory at all, as
        // ReadersOfTheSharedMemoryAnswerFallbacksBeforeItIsSet also expects.
        if (c.status == 8 || c.status == 4) {
            EXPECT_EQ(api.iGetGpsType(), 11);  // the memory was not taken
        }
    }
}

TEST_F(PositionApi, TheSharedObjectsAloneServeAClientWithoutTheServer)
{
    PositionAPI api;
    {
        PositionServerPeer::Options other;
        other.version = 113;  // not checked here
        PositionServerPeer server(other);
        FillReceiverStatus(server.Memory());
        // InitNextInstance opens only the named objects. No server object is registered here, yet
        // it connects, and it accepts layout 113, which gave InitInstance status 8.
        EXPECT_EQ(api.InitNextInstance(), 1);
        EXPECT_EQ(api.m_uStatus, 0);
        EXPECT_EQ(ConnectedOnly(api), kConnectedValues);
        // 0 rather than the fallback 11, since the memory was taken.
        EXPECT_EQ(api.iGetGpsType(), 0);
    }
    // The server is gone: the mapping cannot be opened again, and the client is no longer
    // connected.
    EXPECT_EQ(api.InitNextInstance(), 0);
    // A failed re-set-up drops the old connection: status 4, as with no mapping in the first test,
    // and fallbacks everywhere.
    EXPECT_EQ(api.m_uStatus, 4);
    EXPECT_EQ(ConnectedOnly(api), kFallbacks);
    EXPECT_EQ(api.iGetGpsType(), 11);

    // A server started anew, also after one that was killed while a client held its objects,
    // is the one a new set-up finds.
    PositionAPI holder;
    {
        // The killed peer's objects stay alive because holder keeps them open.
        PositionServerPeer killed;
        killed.WritePosition(PositionNumbered(1));
        ASSERT_EQ(holder.InitNextInstance(), 1);
        killed.Kill();
    }
    PositionServerPeer restarted;
    restarted.WritePosition(PositionNumbered(2));
    EXPECT_EQ(holder.bGetCurrentPosition(), 1);  // the dead server's memory, still mapped
    EXPECT_TRUE(SamePosition(holder, PositionNumbered(1)));
    PositionAPI copy(holder);  // keeps the old objects open meanwhile
    // Re-initialising swaps holder's handles for the restarted peer's. It now reads position 2,
    // not the dead server's 1.
    ASSERT_EQ(holder.InitNextInstance(), 1);
    EXPECT_EQ(holder.bGetCurrentPosition(), 1);
    EXPECT_TRUE(SamePosition(holder, PositionNumbered(2)));
}

TEST_F(PositionApi, ReInitialisingAndClosingThePortAskTheServer)
{
    PositionServerPeer peer;
    RegisteredServer registered;
    PositionServerObject* server = registered.server;
    PositionAPI api;
    // A set-up the server refused still holds the server.
    server->status = 3;
    // Server status 3 gives result 0 and opens no shared objects, so the read below fails.
    ASSERT_EQ(api.InitInstance(), 0);
    EXPECT_EQ(api.bGetCurrentPosition(), 0);

    struct Case {
        int16_t serverStatus;
        int reinit;
        uint16_t status;
        int close;
    };
    // Each row gives the server status, the ReInitPapi result, m_uStatus afterwards and the
    // CloseSerialPort result. Only status 0 gives 1, and m_uStatus copies the status whatever it
    // is.
    const Case cases[] = {{3, 0, 3, 0}, {0, 1, 0, 1}, {5, 0, 5, 0}};
    for (const Case& c : cases) {
        server->status = c.serverStatus;
        EXPECT_EQ(api.ReInitPapi(), c.reinit) << c.serverStatus;
        EXPECT_EQ(api.m_uStatus, c.status) << c.serverStatus;
        EXPECT_EQ(api.CloseSerialPort(), c.close) << c.serverStatus;
    }
    // Each of the three rows called each server method once, whatever status it returned.
    EXPECT_EQ(server->reinitialisations, 3);
    EXPECT_EQ(server->portCloses, 3);
    // The first success opened the shared objects, and reads work since.
    EXPECT_EQ(api.bGetCurrentPosition(), 1);

    // failWith makes every server call fail. Both methods must surface that failure as a
    // _com_error carrying the same code.
    server->failWith = E_FAIL;
    // Pointers to members let one try block check both methods.
    for (auto call : {&PositionAPI::ReInitPapi, &PositionAPI::CloseSerialPort}) {
        try {
            (api.*call)();
            ADD_FAILURE() << "a failed server call raised nothing";
        } catch (const _com_error& e) {
            EXPECT_EQ(e.Error(), E_FAIL);
        }
    }
}

// A client never set up holds no server. Every call that needs one throws E_POINTER before
// touching its arguments, as the untouched "$JI" shows.
TEST_F(PositionApi, EveryServerCallWithoutAServerRaisesEPointer)
{
    PositionAPI api;
    char text[128] = "$JI";
    const std::function<void()> calls[] = {
        [&] { api.ReInitPapi(); },           [&] { api.CloseSerialPort(); },
        [&] { api.bSendPapiCommand(text); }, [&] { api.ExGPSComm(text, 3); },
        [&] { api.GetJRadResponse(text); },  [&] { api.bOpenPapiSemaphore(); },
    };
    for (const auto& call : calls) {
        try {
            call();
            ADD_FAILURE() << "nothing raised";
        } catch (const _com_error& e) {
            EXPECT_EQ(e.Error(), E_POINTER);
        }
    }
    EXPECT_STREQ(text, "$JI");
}

TEST_F(ConnectedClient, ATimedReadWaitsOnlyWhenNothingNewerCame)
{
    const PapiPositionRecord first = PositionNumbered(1);
    peer.WritePosition(first);
    // The event the write set is taken away, so only a read that does not wait finds it.
    HANDLE event = OpenEvent(EVENT_ALL_ACCESS, false, kPapiNewPositionEventName);
    ASSERT_NE(event, nullptr);
    // The zero wait consumes the signal the write left, which also proves the write set it.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    // Even with the event's signal gone, the read finds the position newer than the last one read
    // and returns 1 without waiting.
    EXPECT_EQ(api.bGetCurrentPosition(0u), 1);
    EXPECT_TRUE(SamePosition(api, first));

    // Nothing newer: the time runs out, and the position stays.
    EXPECT_EQ(api.bGetCurrentPosition(20u), 0);
    EXPECT_TRUE(SamePosition(api, first));

    // A position that comes during the wait ends it.
    const PapiPositionRecord second = PositionNumbered(2);
    // A 60 s timeout makes sure the read sleeps. Asleep confirms it before the write, so the 1
    // returned comes from the write waking it.
    CallOnThread waiting([&] { return api.bGetCurrentPosition(60000u); });
    EXPECT_TRUE(waiting.Asleep()) << "the read did not wait";
    peer.WritePosition(second);
    EXPECT_EQ(waiting.Result(), 1);
    EXPECT_TRUE(SamePosition(api, second));
    // Closes the handle this test opened on the event.
    CloseHandle(event);
}

TEST_F(ConnectedClient, AMessageToTheThreadEndsTheWaitWithoutAPosition)
{
    // StartUi gives the UI side a running state to post into. Pump drains anything pending, so
    // only the posted message can end the wait.
    ASSERT_TRUE(plat::testing::StartUi());
    peer.WritePosition(PositionNumbered(1));
    ASSERT_EQ(api.bGetCurrentPosition(0u), 1);
    plat::testing::Pump();

    CWnd window;
    // The window belongs to this reading thread, so a message posted to it lands in this thread's
    // queue.
    ASSERT_TRUE(window.CreateEx(0, nullptr, "reader", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
    const HWND target = window.m_hWnd;
    const pid_t reader = ThreadId();
    std::atomic<bool> done{false};
    // The poster waits until this thread sleeps inside the read, so the message arrives during the
    // wait. done stops its polling if the read returned first.
    std::thread poster([&] {
        WaitUntilAsleep(reader, done);
        PostMessage(target, WM_APP + 1, 0, 0);
    });
    // The message wakes the wait, which returns 0 long before its 60 s and keeps position 1.
    EXPECT_EQ(api.bGetCurrentPosition(60000u), 0);
    done = true;
    poster.join();
    EXPECT_TRUE(SamePosition(api, PositionNumbered(1)));
    // Removes the posted message before the window is destroyed.
    plat::testing::Pump();
    window.DestroyWindow();
}

TEST_F(ConnectedClient, TheNextPositionAfterTheLastRingEntryIsTheFirst)
{
    // The ring has slots 0 to 499; the next test rejects 500. Reading slot 498 makes it the last
    // one read.
    peer.PutPosition(498, PositionNumbered(498));
    ASSERT_EQ(api.bGetCurrentPosition(0u), 1);  // read last: 498
    peer.PutPosition(499, PositionNumbered(499));
    peer.PutPosition(0, PositionNumbered(500));
    // Next after 498 is slot 499, even though slot 0 holds a newer entry.
    ASSERT_EQ(api.bGetNextPosition(0u), 1);
    EXPECT_TRUE(SamePosition(api, PositionNumbered(499)));
    // Last jumps to the newest entry, slot 0 after the wrap.
    ASSERT_EQ(api.bGetLastPosition(0u), 1);
    EXPECT_TRUE(SamePosition(api, PositionNumbered(500)));
    // Caught up: the next one is waited for.
    EXPECT_EQ(api.bGetNextPosition(0u), 0);
    EXPECT_TRUE(SamePosition(api, PositionNumbered(500)));

    // The first position is the one written after the call.
    peer.WritePosition(PositionNumbered(501));
    CallOnThread first([&] { return api.bGetFirstPosition(60000u); });
    EXPECT_TRUE(first.Asleep());
    peer.WritePosition(PositionNumbered(502));
    EXPECT_EQ(first.Result(), 1);
    EXPECT_TRUE(SamePosition(api, PositionNumbered(502)));
}

TEST_F(ConnectedClient, ALatestIndexOutsideTheRingReadsNothing)
{
    peer.WritePosition(PositionNumbered(7));
    ASSERT_EQ(api.bGetCurrentPosition(), 1);
    // One past the end, far past it, negative, and the int extremes. Every read form returns 0 and
    // keeps the held position 7.
    for (int32_t latest : {-1, 500, 501, INT_MAX, INT_MIN}) {
        peer.SetLatestIndex(latest);
        EXPECT_EQ(api.bGetCurrentPosition(), 0) << latest;
        EXPECT_EQ(api.bGetCurrentPosition(0u), 0) << latest;
        EXPECT_EQ(api.bGetNextPosition(0u), 0) << latest;
        EXPECT_EQ(api.bGetFirstPosition(0u), 0) << latest;
        EXPECT_EQ(api.bGetPredictedPosition(0u, 100.0), 0) << latest;
        EXPECT_TRUE(SamePosition(api, PositionNumbered(7))) << latest;
    }
}

TEST_F(ConnectedClient, PositionsReadWhileTheServerWritesAreNeverTorn)
{
    // The peer keeps writing entries from its own process, each with every field derived from the
    // entry's number k.
    peer.StartStream();
    std::vector<double> seen;
    // At least 3000 reads, and on until the server has written a few entries meanwhile: on a
    // busy machine its process may not run for a while.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int i = 0; i < 3000 || (seen.size() < 3 && std::chrono::steady_clock::now() < giveUp); ++i) {
        ASSERT_EQ(api.bGetCurrentPosition(), 1);
        const double k = api.dGetAlt();
        double utc = 0;
        unsigned short week = 0;
        float third = 0;
        api.GetPosUtcTime(&utc, &week, &third);
        // Every field follows from the entry's number k (see the peer's stream).
        ASSERT_EQ(api.dGetLatRadians(), k * 1e-6) << "at read " << i;
        ASSERT_EQ(api.dGetLonRadians(), -k * 1e-6) << "at read " << i;
        ASSERT_EQ(api.dGetPosTime(), k);
        ASSERT_EQ(utc, k);
        if (seen.empty() || seen.back() != k)
            seen.push_back(k);
    }
    // StopStream reports how many entries the peer wrote; at least one is required.
    EXPECT_GT(peer.StopStream(), 0);
    EXPECT_GT(seen.size(), 1u) << "the server wrote nothing while the client read";
}

TEST_F(ConnectedClient, AServerKilledHoldingTheMutexDoesNotHangTheClient)
{
    peer.WritePosition(PositionNumbered(3));
    // The peer takes the mutex and keeps it, so the read blocks on it.
    peer.HoldMutex();
    CallOnThread reading([&] { return api.bGetCurrentPosition(); });
    EXPECT_TRUE(reading.Asleep()) << "the read did not wait for the mutex";
    // Killing the holder abandons the mutex. The waiting read then gets it and returns the last
    // written position.
    peer.Kill();
    EXPECT_EQ(reading.Result(), 1);
    EXPECT_TRUE(SamePosition(api, PositionNumbered(3)));
    // The mutex is the client's to take again.
    EXPECT_EQ(api.bGetCurrentPosition(), 1);
    char packet[128];
    // The buffer it was given comes back, also for length -1.
    EXPECT_EQ(api.ReadPositionPacket(packet, -1), packet);
}

TEST_F(ConnectedClient, StatusMessagesWalkInRisingCodeOrderAndStartAgain)
{
    peer.SetStatus(5, "five");
    peer.SetStatus(2, "two");
    peer.SetStatus(9, "nine");
    peer.SetStatus(24, "beyond the codes");
    char text[64];
    _STATUS_MESSAGE_CODE code = PAPI_STATUS_NONE;
    struct Step {
        int code;
        const char* text;
    };
    // The walk goes up by code. After the highest code it gives code 0 with empty text, then
    // starts again at the lowest.
    const Step walk[] = {{2, "two"}, {5, "five"}, {9, "nine"}, {0, ""}, {2, "two"}};
    for (const Step& s : walk) {
        api.GetNextStatusString(text, &code);
        EXPECT_EQ(code, s.code);
        EXPECT_STREQ(text, s.text);
    }
    // Reading one code directly also moves the walk's place to it, so the next step looks above 9.
    api.GetStatusString(text, PAPI_STATUS_9);
    EXPECT_STREQ(text, "nine");
    api.GetNextStatusString(text, &code);
    EXPECT_EQ(code, 0);  // nothing above 9
    api.GetStatusString(text, PAPI_STATUS_5);
    api.GetStatusString(text, PAPI_STATUS_NONE);  // resets the walk
    EXPECT_STREQ(text, "");
    api.GetNextStatusString(text, &code);
    EXPECT_EQ(code, 2);
    api.GetStatusString(text, PAPI_STATUS_4);  // no such message: empty, and reset
    EXPECT_STREQ(text, "");
    api.GetNextStatusString(text, &code);
    EXPECT_EQ(code, 2);
}

TEST_F(ConnectedClient, AStatusTextStaysInsideItsEntryWhateverLengthTheServerGives)
{
    const std::string fifty(50, 'x');  // fills the text, terminator included
    struct Case {
        int16_t length;
        size_t expected;
    };
    // Lengths up to 49 are copied as given. 50 and above are capped at 49, leaving the last byte
    // for the terminator. Negative lengths read as empty.
    const Case cases[] = {{10, 10}, {49, 49}, {50, 49}, {54, 49}, {32767, 49}, {-1, 0}, {-32768, 0}};
    for (const Case& c : cases) {
        // The entry holds 50 'x' with no terminator inside, so only the client's cap stops the
        // copy.
        peer.SetStatusRaw(0, 3, c.length, fifty);
        char out[128];
        // '#' everywhere shows any byte written past the terminator.
        std::memset(out, '#', sizeof out);
        api.GetStatusString(out, PAPI_STATUS_3);
        EXPECT_EQ(std::strlen(out), c.expected) << c.length;
        EXPECT_EQ(out[c.expected + 1], '#') << "written past the text for length " << c.length;
        std::memset(out, '#', sizeof out);
        _STATUS_MESSAGE_CODE code = PAPI_STATUS_NONE;
        // The walk path must apply the same cap as the direct read.
        api.GetStatusString(out, PAPI_STATUS_NONE);
        api.GetNextStatusString(out, &code);
        EXPECT_EQ(code, 3);
        EXPECT_EQ(std::strlen(out), c.expected) << c.length;
    }
}

TEST_F(ConnectedClient, RequestsAndTheJobPathGoIntoTheSharedMemory)
{
    PapiSharedMemory* m = peer.Memory();
    const std::string kept(127, 'j');
    struct Case {
        size_t length;
        bool stored;
    };
    // Paths up to 127 characters are stored. 128 or more leave the old path unchanged.
    const Case cases[] = {{0, true}, {127, true}, {128, false}, {500, false}};
    std::strcpy(m->jobPath, "C:\\Jobs\\12.job");
    for (const Case& c : cases) {
        std::string path(c.length, 'p');
        std::strcpy(m->jobPath, "C:\\Jobs\\12.job");
        api.SetJobPath(path.data());
        char out[256];
        api.GetJobPath(out);
        EXPECT_EQ(std::string(out), c.stored ? path : "C:\\Jobs\\12.job") << c.length;
    }
    // With no terminator in jobPath, GetJobPath still stops at 127 characters and ends the output
    // with one.
    std::memset(m->jobPath, 'z', sizeof m->jobPath);  // no terminator
    char out[256];
    std::memset(out, '#', sizeof out);
    api.GetJobPath(out);
    EXPECT_EQ(std::string(out), std::string(127, 'z'));

    // Each start request writes its own value: 1, 2 and 3 in turn.
    api.StartRtkAcquire();
    EXPECT_EQ(m->rtkCommand, 1);
    api.StartRtkNotMovedAcquire();
    EXPECT_EQ(m->rtkCommand, 2);
    api.StartRtkHalfMeterAcquire();
    EXPECT_EQ(api.iGetRtkCommand(), 3);
    api.SetCastleHeadOffset(1.25);
    EXPECT_EQ(m->castleHeadOffset, 1.25);
    m->rtkSetupClock = 42;
    EXPECT_EQ(api.iGetRtkSetupClock(), 42);
    // Values below 99990 mean available. NaN compares false under <, so it counts as unavailable,
    // as the test's own comparison expects.
    for (double reference : {0.0, 99989.99, 99990.0, 1e9, std::nan("")}) {
        m->referenceRtk = reference;
        EXPECT_EQ(api.bReferenceRtkAvailable(), reference < 99990.0 ? 1 : 0) << reference;
    }
    _PAPI_GUIDANCE_INFO info{};
    info.dCrossTrackError = -3.5;
    info.iSwathNo = 17;
    api.SetGuidanceInfo(&info);
    EXPECT_EQ(m->guidance.dCrossTrackError, -3.5);
    m->guidance.iSwathNo = 18;
    api.GetGuidanceInfo(&info);
    EXPECT_EQ(info.iSwathNo, 18);
    // Marks the first and the 128th bytes. A read of 500 copies only 128, leaving packet[128]
    // zero, and a read of 1 copies one byte.
    m->positionPacket[0] = 0xAB;
    m->positionPacket[127] = 0xCD;
    unsigned char packet[200];
    std::memset(packet, 0, sizeof packet);
    api.ReadPositionPacket(packet, 500);
    EXPECT_EQ(packet[0], 0xAB);
    EXPECT_EQ(packet[127], 0xCD);
    EXPECT_EQ(packet[128], 0);
    std::memset(packet, 0, sizeof packet);
    api.ReadPositionPacket(packet, 1);
    EXPECT_EQ(packet[0], 0xAB);
    EXPECT_EQ(packet[1], 0);
}

TEST_F(PositionApi, ReadersOfTheSharedMemoryAnswerFallbacksBeforeItIsSet)
{
    PositionAPI api;
    char path[128];
    std::strcpy(path, "left alone");
    // Without set-up, SetJobPath writes nothing, and GetJobPath clears the buffer.
    api.SetJobPath(path);
    api.GetJobPath(path);
    EXPECT_STREQ(path, "");
    unsigned char packet[128];
    std::memset(packet, 0x77, sizeof packet);
    // With no memory, the packet is left untouched and still returned.
    EXPECT_EQ(api.ReadPositionPacket(packet, 128), packet);
    EXPECT_EQ(packet[0], 0x77);
    EXPECT_EQ(api.iGetGpsType(), 11);
    EXPECT_EQ(api.dGetCastleHeadOffset(), 0.0);
    EXPECT_EQ(api.iGetRtkSetupClock(), 500);
    EXPECT_EQ(api.iGetRtkCommand(), 0);
    EXPECT_EQ(api.bReferenceRtkAvailable(), 0);
    EXPECT_EQ(ConnectedOnly(api), kFallbacks);
    // The code starts at 7 to show the walk sets it to 0.
    _STATUS_MESSAGE_CODE code = PAPI_STATUS_7;
    char text[64] = "old";
    api.GetNextStatusString(text, &code);
    EXPECT_EQ(code, 0);
    EXPECT_STREQ(text, "");
    // No fix yet: the built-in position.
    EXPECT_EQ(api.dGetLat(), 0.0);
    EXPECT_EQ(api.dGetLon(), 0.0);
    EXPECT_EQ(api.dGetAlt(), 430.0);
    EXPECT_EQ(api.dGetSpeed(), 0.0);
    EXPECT_EQ(api.bGetCurrentPosition(), 0);
    EXPECT_EQ(api.bGetPredictedPosition(1000.0), 0);
}

TEST_F(PositionApi, AdjustingByTimeMovesThePositionAlongItsTrack)
{
    const double step = 8.999298684654e-5;  // degrees in 10 m
    struct Case {
        double lat, lon, track, speed, ms;
        double expectedLat, expectedLon;
    };
    // Each row moves speed × ms/1000 metres along a track measured clockwise from north. 10 m/s
    // for 1000 ms is 10 m, one step, and so is 5 m/s for 2000 ms. Negative ms moves backwards.
    const Case cases[] = {
        {0, 0, 90, 10, 1000, 0, step},
        {0, 0, 0, 10, 1000, step, 0},
        {0, 0, 180, 10, 1000, -step, 0},
        {0, 0, 270, 5, 2000, 0, -step},
        {0, 0, 90, 10, 0, 0, 0},
        {60, 10, 90, 10, 1000, 60, 10 + 2 * step},  // a degree of longitude is half as long there
        {-33.5, 151.25, 90, 10, -1000, -33.5, 151.25 - step / std::cos(-33.5 / kDegreesPerRadian)},
    };
    for (const Case& c : cases) {
        PositionAPI api;
        api.AdjustPositionByTime(c.lat, c.lon, c.track, c.speed, c.ms);
        EXPECT_NEAR(api.dGetLat(), c.expectedLat, 1e-12) << c.track << " " << c.ms;
        EXPECT_NEAR(api.dGetLon(), c.expectedLon, 1e-12) << c.track << " " << c.ms;
        EXPECT_EQ(api.dGetTrack(), c.track);
        EXPECT_EQ(api.dGetSpeed(), c.speed);
        // The factor is π/180.
        EXPECT_NEAR(api.dGetTrackRadians(), c.track * 0.017453292519943334, 1e-15);
    }
    // The one-argument form moves the position held, as a prediction does.
    PositionAPI api;
    api.AdjustPositionByTime(0, 0, 90, 10, 0);
    api.AdjustPositionByTime(1000);
    api.AdjustPositionByTime(1000);
    EXPECT_NEAR(api.dGetLon(), 2 * step, 1e-12);
    EXPECT_NEAR(api.dGetLatRadians(), 0.0, 1e-18);
}

TEST_F(ConnectedClient, APredictedPositionIsTheLatestMovedAhead)
{
    PapiPositionRecord p{};
    p.fTrack = 90;
    p.fSpeed = 10;
    peer.WritePosition(p);
    // 1000 ms ahead of a position at the origin, heading east at 10 m/s: one step of longitude.
    EXPECT_EQ(api.bGetPredictedPosition(1000.0), 1);
    EXPECT_NEAR(api.dGetLon(), 8.999298684654e-5, 1e-12);
    EXPECT_NEAR(api.dGetLat(), 0.0, 1e-15);
    peer.WritePosition(p);
    // A zero timeout and 2000 ms ahead: two steps.
    EXPECT_EQ(api.bGetPredictedPosition(0u, 2000.0), 1);
    EXPECT_NEAR(api.dGetLon(), 2 * 8.999298684654e-5, 1e-12);
}

TEST_F(ConnectedClient, CommandsAndRepliesGoThroughTheServerObject)
{
    PositionServerObject* server = registered.server;
    struct Case {
        const char* command;
        HRESULT result;
        const char* reply;
        int expected;
        const char* after;
    };
    // Each row gives the command, server result, server reply, expected return and buffer
    // afterwards. An S_OK reply overwrites the command, cut to the command's length. S_FALSE
    // leaves the buffer alone and returns 0.
    const Case cases[] = {
        {"$JASC,GPGGA", S_OK, "$>JASC,GPGGA,1 accepted", 1, "$>JASC,GPGG"},  // cut to 11 characters
        {"$JI", S_OK, "OK", 1, "OK"},
        {"$JI", S_OK, "", 1, ""},
        {"$JSHOW", S_FALSE, "never", 0, "$JSHOW"},
    };
    for (const Case& c : cases) {
        char buffer[64];
        std::memset(buffer, '#', sizeof buffer);
        std::strcpy(buffer, c.command);
        server->commandResult = c.result;
        server->commandReply = c.reply;
        EXPECT_EQ(api.bSendPapiCommand(buffer), c.expected) << c.command;
        EXPECT_STREQ(buffer, c.after) << c.command;
        // The byte after the command's own terminator must stay '#'.
        EXPECT_EQ(buffer[std::strlen(c.command) + 1], '#') << "written past the command " << c.command;
        ASSERT_FALSE(server->commands.empty()) << c.command;
        EXPECT_EQ(server->commands.back(), c.command);
    }

    // A 200-character response. The client copies 127 characters, terminates at index 127 and
    // leaves byte 128 as '#'.
    server->response = std::string(100, 'a') + std::string(100, 'b');
    char response[200];
    std::memset(response, '#', sizeof response);
    api.GetJRadResponse(response);
    EXPECT_EQ(std::string(response), std::string(100, 'a') + std::string(27, 'b'));
    EXPECT_EQ(response[128], '#');

    // Includes an embedded zero and bytes above 0x7F. The server receives exactly 5 UTF-16 units,
    // each the byte's unsigned value.
    char data[] = {'$', '\0', static_cast<char>(0xFF), static_cast<char>(0x80), 'x', 'y'};
    EXPECT_EQ(api.ExGPSComm(data, 5), 1);
    ASSERT_EQ(server->passedThrough.size(), 1u);
    EXPECT_EQ(server->passedThrough[0], std::u16string({u'$', u'\0', u'\u00FF', u'\u0080', u'x'}));
    EXPECT_EQ(server->passedLengths[0], 5);
    // A negative length sends nothing and returns 0.
    EXPECT_EQ(api.ExGPSComm(data, -1), 0);
    EXPECT_EQ(server->passedThrough.size(), 1u);

    // A failure code from the server object must come back unchanged in the _com_error.
    server->failWith = static_cast<HRESULT>(0x80070015u);
    try {
        api.bSendPapiCommand(data);
        ADD_FAILURE() << "a failed call raised nothing";
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), static_cast<HRESULT>(0x80070015u));
    }
}

TEST_F(ConnectedClient, ASemaphoreIsAskedForOpenedOnceAndGivenBack)
{
    PositionServerObject* server = registered.server;
    struct Case {
        const char* reply;
        bool made;
        int opened;
        const char* kept;
    };
    // A trailing '*' is cut off the reply. "ERROR", with or without it, and an empty name open
    // nothing. "NOTMADE*" fails because the server made no semaphore. Long names are cut to 11
    // characters.
    const Case cases[] = {
        {"PAPISEM1*", true, 1, "PAPISEM1"},
        {"ERROR", true, 0, ""},
        {"ERROR*", true, 0, ""},
        {"NOTMADE*", false, 0, ""},
        {"*", true, 0, ""},
        {"SEMAPHORE_LONG_NAME*", true, 1, "SEMAPHORE_L"},  // the name is kept in 11 characters
    };
    for (const Case& c : cases) {
        server->semaphoreReply = c.reply;
        server->makeSemaphore = c.made;
        // The server of a long name makes the one its client can open.
        if (c.made && std::string(c.kept).size() == 11) {
            HANDLE made = CreateSemaphore(1, 1, c.kept);
            ASSERT_NE(made, nullptr);
            server->makeSemaphore = false;
            EXPECT_EQ(api.bOpenPapiSemaphore(), c.opened) << c.reply;
            EXPECT_EQ(api.bClosePapiSemaphore(), 1);
            ASSERT_FALSE(server->freedSemaphores.empty()) << c.reply;
            EXPECT_EQ(server->freedSemaphores.back(), c.kept);
            CloseHandle(made);
            continue;
        }
        EXPECT_EQ(api.bOpenPapiSemaphore(), c.opened) << c.reply;
        ASSERT_FALSE(server->semaphoreRequests.empty()) << c.reply;
        // The client always asks with this fixed, space-padded text.
        EXPECT_EQ(server->semaphoreRequests.back(), "dummy       ");
        if (c.opened) {
            const size_t asked = server->semaphoreRequests.size();
            // A second open while one is held returns 0 without asking the server.
            EXPECT_EQ(api.bOpenPapiSemaphore(), 0) << "a second open while one is open";
            EXPECT_EQ(server->semaphoreRequests.size(), asked);
            EXPECT_EQ(api.bClosePapiSemaphore(), 1);
            ASSERT_FALSE(server->freedSemaphores.empty()) << c.reply;
            EXPECT_EQ(server->freedSemaphores.back(), c.kept);
        }
        // Reached after a close or a failed open, so there is nothing left to close.
        EXPECT_EQ(api.bClosePapiSemaphore(), 0) << "nothing open to close";
    }
}

TEST_F(ConnectedClient, CopiesShareTheServerAndReleaseItOnceEach)
{
    PositionServerObject* server = registered.server;
    // References counts the fixture's client too. alone is the count without it.
    const uint32_t alone = server->References() - 1;  // less the client's own
    peer.WritePosition(PositionNumbered(4));
    {
        PositionAPI copy(api);
        // A copy takes its own reference.
        EXPECT_EQ(server->References(), alone + 2);
        PositionAPI assigned;
        assigned = copy;
        EXPECT_EQ(server->References(), alone + 3);
        PositionAPI& self = assigned;
        // Self-assignment leaves the count unchanged.
        assigned = self;
        EXPECT_EQ(server->References(), alone + 3);
        // A reassigned copy lets go of the server it held.
        assigned = PositionAPI();
        EXPECT_EQ(server->References(), alone + 2);
        assigned = api;

        // The copies share the named objects: they still read once the original is gone.
        api = PositionAPI();
        EXPECT_EQ(server->References(), alone + 2);
        EXPECT_EQ(copy.bGetCurrentPosition(), 1);
        EXPECT_TRUE(SamePosition(copy, PositionNumbered(4)));
        EXPECT_EQ(assigned.bGetCurrentPosition(), 1);
    }
    // The copies are gone and api is empty, so only the server's own references remain.
    EXPECT_EQ(server->References(), alone);
}

TEST_F(ConnectedClient, NestedLocksTakeTheMutexOnceAndTheLastCopyGivesItBack)
{
    HANDLE mutex = OpenMutex(MUTEX_ALL_ACCESS, false, kPapiMutexName);
    ASSERT_NE(mutex, nullptr);
    // Probes from another thread with a zero wait, because a mutex does not block its owning
    // thread. A timeout means someone else holds it.
    auto heldByClient = [&] {
        uint32_t seen = WAIT_FAILED;
        std::thread other([&] {
            seen = WaitForSingleObject(mutex, 0);
            if (seen == WAIT_OBJECT_0)
                ReleaseMutex(mutex);
        });
        other.join();
        return seen == WAIT_TIMEOUT;
    };
    // Two nested locks, and a read under them does not block on the client's own lock.
    api.LockMemory();
    api.LockMemory();
    EXPECT_EQ(api.bGetCurrentPosition(), 1);
    api.UnlockMemory();
    EXPECT_TRUE(heldByClient());
    // The second unlock ends the nesting and frees the mutex.
    api.UnlockMemory();
    EXPECT_FALSE(heldByClient());
    api.UnlockMemory();  // one too many does nothing
    EXPECT_FALSE(heldByClient());

    // An object that goes while it holds the lock does not keep the server out.
    {
        // forgetful takes the lock and is then destroyed without unlocking.
        PositionAPI forgetful(api);
        forgetful.LockMemory();
        EXPECT_TRUE(heldByClient());
        // With api reset, forgetful is the last holder. Its destruction at the end of the block
        // must give the mutex back.
        api = PositionAPI();
    }
    EXPECT_FALSE(heldByClient());
    CloseHandle(mutex);
}

}  // namespace
