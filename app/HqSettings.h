#pragma once
// The tracking service's settings of OrnwellHQ.ini [HQ Data]: how reports reach the service.
#include <atomic>

// "HQConnection": the channel the reports go out on.
enum HqConnection : int {
    HQ_CONNECTION_CEL = 0,
    HQ_CONNECTION_SAT = 1,
    HQ_CONNECTION_AUTO = 2,
};

class HqSettings {
public:
    // The device-attach thread reads it while the pages change it.
    std::atomic<int> HQConnection{HQ_CONNECTION_CEL};
};

extern HqSettings g_HqSettings;
