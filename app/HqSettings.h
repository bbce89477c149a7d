#pragma once
// The tracking service's settings of OrnwellHQ.ini [HQ Data]: whether and how reports reach the
// service, where it is and how often each report goes. The tracking pages change them in
// place; the application reads them at start and writes them back at exit.
#include <atomic>
#include <cstdint>
#include <string>

// "HQConnection": the channel the reports go out on.
enum HqConnection : int {
    HQ_CONNECTION_CEL = 0,
    HQ_CONNECTION_SAT = 1,
    HQ_CONNECTION_AUTO = 2,
};

class HqSettings {
public:
    // The identity of a new file and of the settings before any file was read.
    static constexpr const char* kDefaultIdentity = "300234060000000";
    // The server of a new file, and the one in force until a file names one.
    static constexpr const char* kNewFileServer = "192.0.2.10";
    static constexpr const char* kDefaultServer = "192.0.2.20";
    static constexpr const char* kDefaultPort = "50001";

    HqSettings();

    // "HQStatus": telemetry enabled. Read by the attach thread and the spray-switch thread.
    std::atomic<int> HQStatus{0};
    // The device-attach thread reads it while the pages change it.
    std::atomic<int> HQConnection{HQ_CONNECTION_CEL};
    // "IMEI": the telemetry identity.
    std::string m_identity;
    // "HQIP" and "HQPort" of the TCP report channel.
    std::string m_serverAddress;
    std::string m_serverPort;
    int AerialMsgRate = 5;
    int JobMsgRate = 30;
    int IPJobMsgRate = 60;
    int m_reserved = 0;
    uint8_t HQGSMsg = 0;
    uint8_t HQAreaSprayedMsg = 0;
    uint8_t HQFlowMsg = 0;
    uint8_t HQWindMsg = 0;
};

extern HqSettings g_HqSettings;
