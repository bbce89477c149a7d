#pragma once
// What the position-server process and its clients share: the names of the kernel objects it
// creates and the layout (version 114) of its shared memory, as far as the client reads and
// writes it; the ranges marked reserved are the server's own. Little-endian, as both ends are.
#include <cstddef>
#include <cstdint>

#include "cv_util1/CvUtil1Api.h"

inline constexpr const char* kPapiMemoryName = "PAPImemMap";
inline constexpr const char* kPapiMutexName = "mxShMemory";
inline constexpr const char* kPapiNewPositionEventName = "evtNewPos";

constexpr int32_t kPapiLayoutVersion = 114;
constexpr int kPapiRingSize = 500;
constexpr int kPapiStatusEntries = 12;
constexpr int kPapiStatusTextBytes = 50;  // text and terminator

// The server's guidance data, handed through whole both ways. The client never looks inside.
struct CV_UTIL1_API _PAPI_GUIDANCE_INFO {
    double dCrossTrackError;  // metres, right of the line positive
    double dAlongTrackDistance;
    double dLineBearing;  // degrees
    double dSwathWidth;   // metres
    double dLineStartLat;
    double dLineStartLon;
    double dLineEndLat;
    double dLineEndLon;
    int32_t iSwathNo;
    int32_t iGuidanceMode;
};
static_assert(sizeof(_PAPI_GUIDANCE_INFO) == 72);

// The codes of the server's status messages; what each means is the server's.
enum _STATUS_MESSAGE_CODE : int16_t {
    PAPI_STATUS_NONE = 0,
    PAPI_STATUS_1, PAPI_STATUS_2, PAPI_STATUS_3, PAPI_STATUS_4, PAPI_STATUS_5, PAPI_STATUS_6,
    PAPI_STATUS_7, PAPI_STATUS_8, PAPI_STATUS_9, PAPI_STATUS_10, PAPI_STATUS_11, PAPI_STATUS_12,
    PAPI_STATUS_13, PAPI_STATUS_14, PAPI_STATUS_15, PAPI_STATUS_16, PAPI_STATUS_17, PAPI_STATUS_18,
    PAPI_STATUS_19, PAPI_STATUS_20, PAPI_STATUS_21, PAPI_STATUS_22, PAPI_STATUS_23,
};

// One position of the ring, and the client's current position.
struct PapiPositionRecord {
    double dLat;  // radians
    double dLon;  // radians
    double dAlt;
    float fTrack;  // degrees
    float fSpeed;  // metres per second
    double dUtcTime;
    uint16_t wWeek;
    uint8_t reserved42[6];
    double dPosTime;
};
static_assert(sizeof(PapiPositionRecord) == 56);
static_assert(offsetof(PapiPositionRecord, dUtcTime) == 32 && offsetof(PapiPositionRecord, wWeek) == 40 &&
              offsetof(PapiPositionRecord, dPosTime) == 48);

// One status message: code (0 = empty slot) and the length of its text.
struct PapiStatusMessage {
    int16_t code;
    int16_t length;
    char text[kPapiStatusTextBytes];
};
static_assert(sizeof(PapiStatusMessage) == 54);

struct PapiSharedMemory {
    uint8_t positionPacket[128];  // the server's own layout
    int32_t layoutVersion;
    int32_t gpsType;
    double castleHeadOffset;  // also written by the client
    int32_t latestIndex;      // ring entry written last
    uint8_t reserved148[12];
    double sysTimeBase;  // added to the millisecond tick count
    uint8_t reserved168[8];
    float diffAgeFirst;
    uint8_t reserved180[4];
    float utcThird;
    float pdop;
    float hdop;
    float vdop;
    float tdop;
    float pps;
    float diffAgeSecond;
    int32_t numSats;
    int32_t satMap;  // one bit per satellite
    uint8_t fixMode;
    uint8_t dgpsMode;
    uint8_t reserved222[2];
    int32_t cmdEnable;  // client
    uint8_t reserved228[164];
    int32_t rtkSetupClock;
    int16_t rtkCommand;  // client: 1 acquire, 2 acquire while not moved, 3 acquire to half a metre
    uint8_t reserved398[26];
    double referenceRtk;  // a reference is available while below 99990
    _PAPI_GUIDANCE_INFO guidance;
    char jobPath[128];  // client, terminated
    uint8_t reserved632[24];
    PapiStatusMessage status[kPapiStatusEntries];
    PapiPositionRecord ring[kPapiRingSize];
};
static_assert(offsetof(PapiSharedMemory, layoutVersion) == 128 && offsetof(PapiSharedMemory, gpsType) == 132 &&
              offsetof(PapiSharedMemory, castleHeadOffset) == 136 && offsetof(PapiSharedMemory, latestIndex) == 144 &&
              offsetof(PapiSharedMemory, sysTimeBase) == 160 && offsetof(PapiSharedMemory, diffAgeFirst) == 176 &&
              offsetof(PapiSharedMemory, utcThird) == 184 && offsetof(PapiSharedMemory, pdop) == 188 &&
              offsetof(PapiSharedMemory, tdop) == 200 && offsetof(PapiSharedMemory, pps) == 204 &&
              offsetof(PapiSharedMemory, diffAgeSecond) == 208 && offsetof(PapiSharedMemory, numSats) == 212 &&
              offsetof(PapiSharedMemory, satMap) == 216 && offsetof(PapiSharedMemory, fixMode) == 220 &&
              offsetof(PapiSharedMemory, dgpsMode) == 221 && offsetof(PapiSharedMemory, cmdEnable) == 224 &&
              offsetof(PapiSharedMemory, rtkSetupClock) == 392 && offsetof(PapiSharedMemory, rtkCommand) == 396 &&
              offsetof(PapiSharedMemory, referenceRtk) == 424 && offsetof(PapiSharedMemory, guidance) == 432 &&
              offsetof(PapiSharedMemory, jobPath) == 504 && offsetof(PapiSharedMemory, status) == 656 &&
              offsetof(PapiSharedMemory, ring) == 1304);
static_assert(sizeof(PapiSharedMemory) == 1304 + kPapiRingSize * 56);
