#pragma once
// Menu screen 56: manual weather. Without a weather probe the pilot types the air temperature,
// humidity, wind speed and direction and the pressure; the page keeps them in [Weather] and,
// when left by BACK or EXIT, hands them to the weather source that the data fields, the flight
// log and the telemetry read, and has the logger record them. Temperature and pressure follow
// the volume unit: Celsius and kilopascals when it is metric, else Fahrenheit and inches of
// mercury (stored in kilopascals all the same). Closed any other way, the page keeps its changes
// to itself. User-interface thread.
#include "ui/SSetupPage.h"
#include "ui/SVLButton.h"

class DWeatherSetup : public SSetupPage {
public:
    static constexpr unsigned kTemplate = 535;
    static constexpr int kTemperatureButton = 1588;
    static constexpr int kTemperatureValue = 1589;
    static constexpr int kTemperatureUnit = 1590;
    static constexpr int kHumidityButton = 1591;
    static constexpr int kHumidityValue = 1592;
    static constexpr int kWindSpeedButton = 1593;
    static constexpr int kWindSpeedValue = 1594;
    static constexpr int kPressureButton = 1595;
    static constexpr int kPressureValue = 1596;
    static constexpr int kHumidityUnit = 1597;
    static constexpr int kWindSpeedUnit = 1598;
    static constexpr int kPressureUnit = 1599;
    static constexpr int kDirectionButton = 1600;
    static constexpr int kDirectionValue = 1601;
    static constexpr int kDirectionUnit = 1603;
    enum Entry : int { kTemperatureEntry = 1, kHumidityEntry, kWindSpeedEntry, kDirectionEntry, kPressureEntry };
    // The ranges the pilot may set, by touch and by keypad alike; pressures up to 110 kPa, above
    // the highest sea-level pressure seen.
    static constexpr double kMaxHumidity = 100.0;
    static constexpr double kMaxWindSpeed = 20.0;
    static constexpr double kMaxDirection = 359.0;
    static constexpr double kMaxPressure = 110.0;
    // The temperatures the pilot may set (Celsius, Fahrenheit).
    static constexpr double kMinCelsius = -5.0;
    static constexpr double kMaxCelsius = 80.0;
    static constexpr double kMinFahrenheit = -20.0;
    static constexpr double kMaxFahrenheit = 176.0;

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DWeatherSetup(CWnd* parent);

    bool OnInitDialog() override;
    int OnKey(int key) override;

    // [Weather]: 0 reads it into the page, 1 writes it, 2 takes the defaults; other modes do
    // nothing.
    void LoadSaveWeather(int mode);
    void ShowValues() override;
    // Writes [Weather], hands the values to the weather source, has the logger record them,
    // then goes back (back) or to the map.
    void ApplyAndLeave(bool back);

    // The page's values, internal units.
    int m_temperature = 28;    // degrees Celsius
    float m_pressure = 100.0f; // kilopascals
    int m_humidity = 50;       // per cent
    float m_windSpeed = 5.0f;  // metres per second
    int m_windDirection = 0;   // degrees

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnBack() override { ApplyAndLeave(true); }
    void OnExit() override { ApplyAndLeave(false); }

private:
    static bool Metric();
    // The value of an entry on the number pad.
    // An entry's title, units and limits, for the pad and the keypad's popup alike.
    NumberEntry EntryOf(int entry);
    void TakeValue(int entry, double typed);
    void EditEntryOnPad(int entry);
    // An accepted popup value of the focused entry; false when it was refused.
    bool AcceptTyped();

    SVLButton m_buttons[5];
};
