#pragma once
// The air data the program shows, logs and reports: wind speed and direction, temperature,
// humidity and pressure. The application makes one plain SWeather at start-up as its weather
// source, so the values read as no valid wind, 20 degrees Celsius and 50 % until the weather
// page sets them or an AIMMS20 probe (SWeatherAventec, which is also an SWeather) replaces it.
//
// Threads: the data fields, the map, the flight logger and the telemetry read the values on
// their own threads while the probe's poll or the weather page writes them: each is an atomic.
// A released SWeather is kept until the process ends, since those readers hold no lock on
// the application's weather source.
#include <atomic>
#include <cstdint>

#include "devices/PortOpenRetry.h"
#include "devices/SComm.h"

class SWeather {
public:
    // OpenPort's answer when the port number is missing.
    static constexpr int kNoPortNumber = 15551;
    static constexpr int kOpenAttempts = 4;
    static constexpr uint32_t kOpenPauseMs = 1000;

    SWeather();
    SWeather(const SWeather&) = delete;
    SWeather& operator=(const SWeather&) = delete;
    virtual ~SWeather();

    // The plain weather object, made on the first call; null once released.
    static SWeather* Instance();
    // Forgets the plain object, so Instance gives null from then on. The object stays valid
    // until the process ends: whoever read it through the weather source may still use it.
    static void ReleaseInstance();
    // Test seam: the next Instance makes a new object.
    static void RearmInstanceForTest();

    // A probe's message was decoded since its port opened.
    bool IsDataValid() const { return m_newData.load() != 0; }
    bool IsWindValid() const { return m_windValid.load() != 0; }
    float GetWindSpeed() const { return m_windSpeed.load(); }          // m/s
    float GetWindDirection() const { return m_windDirection.load(); }  // degrees
    float GetTemperature() const { return m_temperature.load(); }      // degrees Celsius
    float GetHumidity() const { return m_humidity.load(); }            // per cent
    float GetPressure() const { return m_pressure.load(); }

    void SetWindSpeed(float value) { m_windSpeed = value; }
    void SetWindDirection(float value) { m_windDirection = value; }
    void SetTemperature(float value) { m_temperature = value; }
    void SetHumidity(float value) { m_humidity = value; }
    void SetPressure(float value) { m_pressure = value; }

    // Closes the port when open, then up to four attempts a second apart. SCOMM_OK, the last
    // attempt's SCommError, or kNoPortNumber at once for a port number below 1.
    int OpenPort(int port, int baud, char16_t parity, int dataBits, int stopBits);
    void ClosePort();

    // Test seam: the pause after a failed open.
    void SetOpenSleepForTest(std::function<void(uint32_t)> sleep) { m_openRetry.SetSleep(std::move(sleep)); }

protected:
    // Takes the object over and frees it with the process.
    static void KeepUntilExit(SWeather* weather);

    SComm m_port;
    // Set once a message was decoded; cleared when the probe closes.
    std::atomic<uint8_t> m_newData{0};
    std::atomic<uint8_t> m_windValid{0};

private:
    std::atomic<float> m_windSpeed{0.0f};
    std::atomic<float> m_windDirection{0.0f};
    std::atomic<float> m_temperature{20.0f};
    std::atomic<float> m_humidity{50.0f};
    std::atomic<float> m_pressure{0.0f};
    PortOpenRetry m_openRetry{kOpenAttempts, kOpenPauseMs};
};
