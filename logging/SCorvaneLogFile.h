#pragma once
// Reads a flight log back record by record for the log playback: checks the header, finds the
// frames, drops frames whose check byte is wrong and decodes each record into kept values,
// which stay until the next record of the same type. A damaged or torn log gives up only the
// damaged part: reading resynchronises on the next sync byte and stops cleanly at a torn tail.
// User-interface thread.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/STime.h"
#include "platform/kernel/CFile.h"

// What ReadNext found.
enum LogRecordResult : int {
    LRR_END = 0,  // no further good frame
    LRR_POSITION = 1,
    LRR_TOTAL_AREA = 4,
    LRR_GPS_STATUS = 5,
    LRR_SWATH = 6,
    LRR_FLOW = 7,
    LRR_SINGLE_VALUE = 10,
    LRR_WIND = 11,
    LRR_POINT = 12,
    LRR_JOB_HEADER = 13,
    LRR_JOB_TEXTS = 14,
    LRR_SETTINGS = 15,
    LRR_WEATHER = 16,
    LRR_PATTERN = 17,
    LRR_CORRECTION_SOURCE = 18,
    LRR_STATUS_BITS = 19,
    LRR_FLOW_SETTINGS = 20,
    LRR_BOOM_EXTENT = 21,
    LRR_EVENT = 22,
    LRR_UNKNOWN = 23,     // a type not decoded, or a position at latitude and longitude both 0
    LRR_NOT_FINITE = 24,  // a checked number is infinite or NaN; nothing was kept
};

// What Open found.
enum LogFileResult : int {
    LFR_OK = 0,
    LFR_NOT_OPEN = 4301,
    LFR_HEADER_READ_FAILED = 4305,
    LFR_NOT_FOUND = 4308,
    LFR_ACCESS_DENIED = 4309,
    LFR_END_OF_FILE = 4310,
    LFR_OPEN_FAILED = 4317,
    LFR_NOT_A_LOG = 4319,  // wrong magic or a format version below 2
};

class SCorvaneLogFile {
public:
    // The read fraction counts the file taken in blocks of this size, as the pilot's progress
    // bar always has; the file itself is read in larger blocks.
    static constexpr int kReadBufferSize = 1024;
    static constexpr int kReadBlockSize = 64 * 1024;
    static constexpr int kRecordBufferSize = 256;
    static constexpr int kMaxBoomExtents = 10;
    static constexpr int kMaxPointName = 80;
    static constexpr int kNameChars = 10;

    // The values the records leave behind. Angles in radians.
    struct Values {
        // Position (types 1 and 2).
        STime time;
        double latitude = 0.0;
        double longitude = 0.0;
        float altitude = 0.0f;
        float speed = 0.0f;       // metres per second
        float heading = 0.0f;     // radians
        float crossTrack = 0.0f;  // metres
        int differentialAge = 0;  // seconds
        int sprayState = 0;       // the spray flag & 3
        bool sprayFlagPresent = false;
        // Total area (type 5): the first is the sprayed area in hectares.
        float areas[11] = {};
        // GPS status (type 10).
        float dop = 0.0f;
        int satellitesHigh = 0;
        int satellitesLow = 0;
        int gpsReserved = 0;
        // Swath (type 20): the number the pilot saw.
        int swathNumber = 0;
        // Flow (type 30).
        float actualFlow = 0.0f;
        // Boom extent (type 35): the pairs actually held, centimetres.
        int boomExtentCount = 0;
        int16_t boomLeft[kMaxBoomExtents] = {};
        int16_t boomRight[kMaxBoomExtents] = {};
        // Single value (type 40), kept without use.
        float singleValue = 0.0f;
        // Wind (type 50).
        int windDirection = 0;  // degrees
        float windSpeed = 0.0f;
        // Point (type 60).
        int pointKind = 0;
        double pointLatitude = 0.0;
        double pointLongitude = 0.0;
        float pointAltitude = 0.0f;
        std::string pointName;
        // Job header (type 100).
        STime jobTime;
        std::string pilotName;
        std::string aircraftName;
        double loggingInterval = 1.0;  // seconds
        float loggingSpeed = 0.0f;     // metres per second
        int maskAngle = 0;             // degrees
        bool gmtNegative = false;
        int gmtHours = 0;
        float jobReserved = 0.0f;
        // Job texts (type 101), kept without use.
        std::string jobTexts[4] = {"???", "???", "???", "???"};
        // Settings (type 102).
        float leadTime = 0.2f;  // seconds
        // Weather (type 110).
        int temperatureF = 0;
        int humidity = 0;
        float pressure = 0.0f;
        // Pattern (type 120).
        std::string jobName = "???";
        std::string patternJobName = "???";
        int patternCode = 0;
        char direction = 'L';
        float swathWidthFloat = 20.0f;
        double swathWidth = 20.0;  // metres
        // Correction source (type 130).
        int correctionFormat = 0;
        std::string correctionFormatName = "???";
        std::string correctionLinkName = "???";
        // Status bits (type 132), kept without use.
        bool statusFlag = false;
        int statusHigh = 0;
        int statusLow = 0;
        int statusDoubled = 0;
        int statusWord = 0;
        int statusBytes[4] = {};
        // Flow settings (type 140).
        int flowFlags = 0;
        float previousSprayVolume = 0.0f;
        float desiredRate = 0.0f;
        float flowReserved = 0.0f;
        int valveCal = 0;
        float meterCal = 0.0f;
        // Event (types 250 to 254).
        int eventCode = 0;
        std::string eventText;
    };

    SCorvaneLogFile();
    SCorvaneLogFile(const SCorvaneLogFile&) = delete;
    SCorvaneLogFile& operator=(const SCorvaneLogFile&) = delete;
    virtual ~SCorvaneLogFile();

    // Opens a log (Windows path) and checks its header: a LogFileResult.
    int Open(const std::string& path);
    void Close();
    bool IsOpen() const { return m_file.IsOpen(); }

    // The next record, decoded: a LogRecordResult.
    int ReadNext();
    // The next good frame into frame (bytes past its length 0); false at the end of the data.
    bool ReadFrame(uint8_t frame[kRecordBufferSize]);
    // How far the file has been taken in, 0 to 1.
    double GetReadFraction() const;

    const Values& GetValues() const { return m_values; }
    // Up to 20 characters after the magic ("4.01/VLK 1.0.0.0").
    const std::string& GetVersionText() const { return m_versionText; }

private:
    void Reset();
    int ReadHeader();
    void ResetReading();
    // 0..255, -1 at the end of the file, -2 after a read failure.
    int ReadByte();
    // Reads on when fewer than a fraction block's bytes are left unread, so a whole frame is
    // nearly always in the block and the read fraction needs no further read to be exact.
    void TopUp();
    // The next good frame: in place in the block when it lies there whole and the search
    // starts on it, else assembled byte by byte into assembled (bytes past its length 0).
    // Null at the end of the data.
    const uint8_t* NextFrame(uint8_t assembled[kRecordBufferSize]);
    // The search byte by byte, through the bytes of rejected frames again.
    bool AssembleFrame(uint8_t frame[kRecordBufferSize]);

    Values m_values;
    std::string m_versionText;

    CFile m_file;
    uint64_t m_fileLength = 0;
    std::unique_ptr<uint8_t[]> m_block;
    int m_blockCount = 0;
    int m_blockIndex = 0;
    uint64_t m_blockStart = 0;  // file offset of the block's first byte
    bool m_endOfFile = false;   // a read brought fewer bytes than asked
    bool m_readFailed = false;  // the next read would fail; told once the bytes before it are taken
    uint32_t m_readError = 0;
    bool m_failureShown = false;
    // Bytes of a rejected frame that are searched again, the next one on top.
    uint8_t m_again[kRecordBufferSize] = {};
    int m_againCount = 0;
    // Each frame so far followed the one before it without a gap or a rejected frame.
    bool m_inStep = true;
    bool m_framesBegun = false;
};
