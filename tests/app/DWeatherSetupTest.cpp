// The Weather Setup page in the real main frame, opened through the navigator: [Weather] on a
// temporary drive C:, the keypad through the map view and the real field-edit popup, the real
// number pad by touch, and the hand-over to the weather source and the flight logger.
#include <ostream>
#include <string>

#include "app/DWeatherSetup.h"
#include "foundation/SMsg.h"
#include "tests/app/SetupPageFixture.h"

namespace {

using namespace keys;

// Navigator screen numbers; OpenWeather first goes to the Advanced Setup screen so that the
// Weather page is opened from there.
constexpr int kWeatherScreen = 56;
constexpr int kAdvancedSetupScreen = 3;

// The five value fields as the page shows them.
struct Shown {
    // Kept as the page's exact texts, so the padding and decimals (" 28", "5.00", "100.00") are
    // checked too.
    std::string temperature, humidity, wind, direction, pressure;
    // Defaulted equality lets one EXPECT_EQ compare all five fields.
    bool operator==(const Shown&) const = default;
};

// gtest's printing hook: a failed Shown comparison prints each text in quotes, which keeps leading
// spaces visible.
void PrintTo(const Shown& s, std::ostream* os)
{
    *os << "{\"" << s.temperature << "\", \"" << s.humidity << "\", \"" << s.wind << "\", \"" << s.direction
        << "\", \"" << s.pressure << "\"}";
}

class WeatherPage : public SetupPageFixture {
protected:
    void SetUp() override
    {
        SetupPageFixture::SetUp();
        // Rearms the SWeather singleton before Instance() is taken; that instance becomes
        // theApp.m_weatherDevice, the source whose Get calls the tests read back.
        SWeather::RearmInstanceForTest();
        weather = SWeather::Instance();
        theApp.m_weatherDevice = weather;
    }

    // Opened from the Advanced Setup page, as the pilot reaches it.
    DWeatherSetup* OpenWeather(int input = INPUT_KEYPAD)
    {
        // Set before navigation, because the page is built during GoToScreen and takes its input
        // mode then.
        theApp.InputMode = input;
        g_Menus.GoToScreen(kAdvancedSetupScreen);
        EXPECT_EQ(g_Menus.GoToScreen(kWeatherScreen), 0);
        // Gives nullptr when the current page is not a DWeatherSetup, which every test asserts
        // against.
        return dynamic_cast<DWeatherSetup*>(g_Menus.m_pPage.load());
    }
    void WriteWeather(const std::string& lines)
    {
        // A null value deletes each key, so keys from an earlier case never carry over; with an
        // empty `lines` the section is left without keys, which the page treats as having no
        // [Weather].
        for (const char* key : {"TEMP", "PRESS", "HUM", "SPEED", "DIR"})
            WritePrivateProfileString("Weather", key, nullptr, kProfile);
        // Splits "KEY=VALUE;KEY=VALUE": for "TEMP=-5;PRESS=101.3" the first pass writes TEMP=-5
        // and moves past the ';'; the second finds no ';', takes the rest, and sets start to the
        // end.
        size_t start = 0;
        while (start < lines.size()) {
            const size_t end = lines.find(';', start);
            const std::string line = lines.substr(start, end == std::string::npos ? std::string::npos : end - start);
            const size_t eq = line.find('=');
            WritePrivateProfileString("Weather", line.substr(0, eq).c_str(), line.substr(eq + 1).c_str(), kProfile);
            start = end == std::string::npos ? lines.size() : end + 1;
        }
    }
    static Shown ShownOn(CWnd* page)
    {
        // The five value controls in Shown's field order.
        return {Text(page, DWeatherSetup::kTemperatureValue), Text(page, DWeatherSetup::kHumidityValue),
                Text(page, DWeatherSetup::kWindSpeedValue), Text(page, DWeatherSetup::kDirectionValue),
                Text(page, DWeatherSetup::kPressureValue)};
    }

    // The same object as theApp.m_weatherDevice, except where a case sets the device to nullptr.
    SWeather* weather = nullptr;
};

TEST_F(WeatherPage, OpeningReadsTheWeatherSectionInThePilotsUnits)
{
    // With no section the defaults are 28 C, 50 %, 5 m/s, 0 and 100 kPa; US volume units show them
    // as 82 F (28 C is 82.4 F) and 29.53 In Hg. Stored values beyond the limits (TEMP=200,
    // HUM=150, SPEED=-1, DIR=360, PRESS=120) give back all five defaults, not clamped values.
    const struct {
        const char* name;
        const char* file;  // "" : no [Weather]
        int volume;
        Shown shown;
        const char* temperatureUnit;
        const char* pressureUnit;
    } cases[] = {
        {"none, metric", "", UNITS_METRIC, {" 28", " 50", "5.00", "  0", "100.00"}, "Deg C", "Kilo Pascals"},
        {"none, US", "", UNITS_US, {" 82", " 50", "5.00", "  0", "29.53"}, "Deg F", "In Hg"},
        {"values", "TEMP=-5;PRESS=101.3;HUM=35;SPEED=7.5;DIR=270", UNITS_METRIC,
         {" -5", " 35", "7.50", "270", "101.30"}, "Deg C", "Kilo Pascals"},
        {"out of range", "TEMP=200;PRESS=120;HUM=150;SPEED=-1;DIR=360", UNITS_METRIC,
         {" 28", " 50", "5.00", "  0", "100.00"}, "Deg C", "Kilo Pascals"},
    };
    for (const auto& c : cases) {
        WriteWeather(c.file);
        g_Units.Volume = c.volume;
        g_Units.Temperature = UNITS_US;  // the page follows the volume unit, not this
        DWeatherSetup* page = OpenWeather(INPUT_TOUCH);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(ShownOn(page), c.shown) << c.name;
        EXPECT_EQ(Text(page, DWeatherSetup::kTemperatureUnit), c.temperatureUnit) << c.name;
        EXPECT_EQ(Text(page, DWeatherSetup::kPressureUnit), c.pressureUnit) << c.name;
        // Closed and reset, so the next case builds a new page from the rewritten profile.
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

TEST_F(WeatherPage, ClosedByTheNavigatorItKeepsItsChangesToItself)
{
    WriteWeather("");
    g_Units.Volume = UNITS_METRIC;
    // 20 differs from the default 28, so a hand-over to the source would show.
    weather->SetTemperature(20.0f);
    DWeatherSetup* page = OpenWeather();
    ASSERT_NE(page, nullptr);
    // SAVE opens the field-edit popup on the focused first field, temperature; Enter types 35 and
    // accepts it into the page only.
    Press({SAVE});
    Enter("35");
    EXPECT_EQ(page->m_temperature, 35);
    // Leaving through the navigator, not BACK or EXIT, does none of the leave-time work: no
    // profile key, the source still at 20, and the logger flag unset.
    g_Menus.GoToScreen(MENU_SETUP1);
    EXPECT_EQ(Profile("Weather", "TEMP"), "<none>") << "nothing written";
    EXPECT_EQ(weather->GetTemperature(), 20.0f) << "nothing handed over";
    EXPECT_FALSE(g_Logging.IsWeatherChanged());

    page = OpenWeather(INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
    // Nothing was written, so the reopened page shows the defaults and not the 35 typed before.
    EXPECT_EQ(ShownOn(page), (Shown{" 28", " 50", "5.00", "  0", "100.00"})) << "the defaults again";
    EXPECT_EQ(page->m_pressure, 100.0f);
}

TEST_F(WeatherPage, LeavingHandsTheValuesOverWritesThemAndFlagsTheLogger)
{
    const struct {
        const char* name;
        int key;
        bool source;
        int screen;
    } cases[] = {
        {"BACK", CLEAR, true, kAdvancedSetupScreen},
        {"EXIT", EXIT, true, MENU_NONE},
        {"BACK without a weather source", CLEAR, false, kAdvancedSetupScreen},
    };
    for (const auto& c : cases) {
        WriteWeather("");
        // The logger flag is cleared and the source marked with 20 and 0, so the hand-over and the
        // flag can both be seen; the third case removes the source.
        g_Logging.SetWeatherChanged(0);
        weather->SetTemperature(20.0f);
        weather->SetPressure(0.0f);
        theApp.m_weatherDevice = c.source ? weather : nullptr;
        g_Units.Volume = UNITS_METRIC;
        DWeatherSetup* page = OpenWeather();
        ASSERT_NE(page, nullptr);
        Press({c.key});
        EXPECT_EQ(g_Menus.m_nScreen, c.screen) << c.name;
        // Unedited defaults are still written; integer fields are stored without decimals, and
        // pressure and speed with one.
        EXPECT_EQ(Profile("Weather", "TEMP"), "28") << c.name << ": written unchanged";
        EXPECT_EQ(Profile("Weather", "PRESS"), "100.0");
        EXPECT_EQ(Profile("Weather", "HUM"), "50");
        EXPECT_EQ(Profile("Weather", "SPEED"), "5.0");
        EXPECT_EQ(Profile("Weather", "DIR"), "0");
        // The logger is flagged even with no weather source.
        EXPECT_TRUE(g_Logging.IsWeatherChanged()) << c.name;
        if (c.source) {
            EXPECT_EQ(weather->GetTemperature(), 28.0f);
            EXPECT_EQ(weather->GetHumidity(), 50.0f);
            EXPECT_EQ(weather->GetWindSpeed(), 5.0f);
            EXPECT_EQ(weather->GetPressure(), 100.0f);
            EXPECT_EQ(weather->GetWindDirection(), 0.0f);
        } else {
            EXPECT_EQ(weather->GetTemperature(), 20.0f) << "no source: nothing handed over";
        }
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

TEST_F(WeatherPage, KeypadValuesAreRangeCheckedAsOnTheNumberPad)
{
    // Fahrenheit is converted on entry: 176 F is (176 - 32) * 5 / 9 = 80 C, and 50 F is 10 C. In
    // Hg is converted to kPa on the same scale that shows 100 kPa as 29.53, so 29.92 is stored as
    // about 101.32, and the 110 kPa limit shows as 32.48. A refused entry leaves every field at
    // its default.
    const struct {
        int volume;
        int entry;
        const char* typed;
        bool accepted;
        const char* prompt2;
        int temperature;
        int humidity;
        float wind;
        int direction;
        float pressure;
    } cases[] = {
        // Within the number pad's limits, else refused as the pad refuses; Fahrenheit is converted.
        {UNITS_US, 1, "177", false, "0 - 176 Deg F", 28, 50, 5.0f, 0, 100.0f},
        {UNITS_US, 1, "176", true, "0 - 176 Deg F", 80, 50, 5.0f, 0, 100.0f},
        {UNITS_US, 1, "50", true, "0 - 176 Deg F", 10, 50, 5.0f, 0, 100.0f},
        {UNITS_METRIC, 1, "95", false, "0 - 80 Deg C", 28, 50, 5.0f, 0, 100.0f},
        {UNITS_METRIC, 1, "31", true, "0 - 80 Deg C", 31, 50, 5.0f, 0, 100.0f},
        {UNITS_METRIC, 2, "150", false, "0 - 100 %", 28, 50, 5.0f, 0, 100.0f},
        {UNITS_METRIC, 2, "100", true, "0 - 100 %", 28, 100, 5.0f, 0, 100.0f},
        {UNITS_METRIC, 3, "20.1", false, "0 - 20.0 Meters / sec", 28, 50, 5.0f, 0, 100.0f},
        {UNITS_METRIC, 3, "20", true, "0 - 20.0 Meters / sec", 28, 50, 20.0f, 0, 100.0f},
        {UNITS_METRIC, 3, "12.5", true, "0 - 20.0 Meters / sec", 28, 50, 12.5f, 0, 100.0f},
        {UNITS_METRIC, 4, "360", false, "0 - 359 Degrees", 28, 50, 5.0f, 0, 100.0f},
        {UNITS_METRIC, 4, "359", true, "0 - 359 Degrees", 28, 50, 5.0f, 359, 100.0f},
        {UNITS_METRIC, 5, "101.3", true, "0 - 110.0 Kilo Pascals", 28, 50, 5.0f, 0, 101.3f},
        {UNITS_METRIC, 5, "110.1", false, "0 - 110.0 Kilo Pascals", 28, 50, 5.0f, 0, 100.0f},
        {UNITS_US, 5, "29.92", true, "0 - 32.48 In Hg", 28, 50, 5.0f, 0, 101.3205f},
        {UNITS_US, 5, "33", false, "0 - 32.48 In Hg", 28, 50, 5.0f, 0, 100.0f},
    };
    // Index 0 is a placeholder, so the entry numbers 1 to 5 index the names directly.
    const char* names[] = {"", "Temperature", "Humidity", "Wind Speed", "Wind Direction", "Pressure"};
    for (const auto& c : cases) {
        WriteWeather("");
        g_Units.Volume = c.volume;
        DWeatherSetup* page = OpenWeather();
        ASSERT_NE(page, nullptr);
        // Moves the keypad focus to the case's entry; ENTER opens its popup, whose second prompt
        // line gives that field's range in the current units.
        FocusEntry(c.entry);
        Press({ENTER});
        ASSERT_NE(Popup(), nullptr);
        EXPECT_EQ(PopupPrompt(1), names[c.entry]);
        EXPECT_EQ(PopupPrompt(2), c.prompt2);
        Enter(c.typed);
        // An accepted value closes the popup; a refused one leaves it open with its text emptied.
        EXPECT_EQ(Popup() == nullptr, c.accepted) << names[c.entry] << " " << c.typed;
        if (!c.accepted) {
            EXPECT_EQ(PopupText(), "");
        }
        EXPECT_EQ(g_KeyProcess.GetMode(), KM_NONE);
        EXPECT_EQ(page->m_temperature, c.temperature) << c.typed;
        EXPECT_EQ(page->m_humidity, c.humidity) << c.typed;
        EXPECT_FLOAT_EQ(page->m_windSpeed, c.wind) << c.typed;
        EXPECT_EQ(page->m_windDirection, c.direction) << c.typed;
        EXPECT_NEAR(page->m_pressure, c.pressure, 1e-3) << c.typed;
        // A refused value leaves the popup open, so one CLEAR closes it and the next is BACK,
        // which leaves the page and hands its values to the source.
        if (!c.accepted)
            Press({CLEAR});
        Press({CLEAR});
        EXPECT_EQ(g_Menus.m_nScreen, kAdvancedSetupScreen);
        EXPECT_EQ(weather->GetHumidity(), static_cast<float>(c.humidity)) << "what reached the weather source";
        EXPECT_NEAR(weather->GetPressure(), c.pressure, 1e-3);
    }
}

TEST_F(WeatherPage, ARealPressureReadsBackAsTyped)
{
    WriteWeather("");
    g_Units.Volume = UNITS_METRIC;
    DWeatherSetup* page = OpenWeather();
    ASSERT_NE(page, nullptr);
    FocusEntry(DWeatherSetup::kPressureEntry);
    // SAVE opens the popup on the pressure entry focused just before.
    Press({SAVE});
    Enter("102.4");
    // Shown with two decimals; EXIT writes "102.4" with one, and the reopened page reads that
    // back.
    EXPECT_EQ(Text(page, DWeatherSetup::kPressureValue), "102.40");
    Press({EXIT});
    EXPECT_EQ(Profile("Weather", "PRESS"), "102.4");
    page = OpenWeather(INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Text(page, DWeatherSetup::kPressureValue), "102.40") << "not the default 100";
}

TEST_F(WeatherPage, TheNumberPadTakesEachValueWithinItsLimits)
{
    // `shown` is the value the pad starts from, in display units: 28 C is 82.4 F and 100 kPa is
    // 29.530 In Hg. Typed 12.5 C is kept as 12 in the integer field, 59 F becomes 15 C, and 30 In
    // Hg becomes about 101.59 kPa.
    const struct {
        int volume;
        int button;
        const char* typed;
        const char* units;
        double shown;
        int temperature;
        int humidity;
        float pressure;
    } cases[] = {
        {UNITS_US, DWeatherSetup::kTemperatureButton, "59", "Deg F", 82.4, 15, 50, 100.0f},
        {UNITS_METRIC, DWeatherSetup::kTemperatureButton, "12.5", "Deg C", 28, 12, 50, 100.0f},
        {UNITS_METRIC, DWeatherSetup::kHumidityButton, "75", "%", 50, 28, 75, 100.0f},
        {UNITS_US, DWeatherSetup::kPressureButton, "30", "In Hg", 29.530, 28, 50, 101.5915f},
        {UNITS_METRIC, DWeatherSetup::kPressureButton, "99.5", "Kilo Pascals", 100, 28, 50, 99.5f},
    };
    for (const auto& c : cases) {
        WriteWeather("");
        g_Units.Volume = c.volume;
        DWeatherSetup* page = OpenWeather(INPUT_TOUCH);
        ASSERT_NE(page, nullptr);
        std::string units;
        double shown = 0;
        // Scripts the pad to type `typed` and to report its units label and starting value; the
        // tap on the button opens it.
        PadTypes(c.typed, nullptr, &units, &shown);
        finger.Tap(*page, c.button);
        // The pad appeared and the whole script ran.
        EXPECT_TRUE(script.AllStepsTaken());
        EXPECT_EQ(units, c.units);
        EXPECT_NEAR(shown, c.shown, 1e-3);
        EXPECT_EQ(page->m_temperature, c.temperature) << c.typed;
        EXPECT_EQ(page->m_humidity, c.humidity) << c.typed;
        EXPECT_NEAR(page->m_pressure, c.pressure, 1e-3) << c.typed;
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

TEST_F(WeatherPage, AbcAndDecStayWithTheEditAndOtherwiseMoveTheFocus)
{
    WriteWeather("");
    DWeatherSetup* page = OpenWeather();
    ASSERT_NE(page, nullptr);
    // Returning the key itself means the page left SETUP unhandled.
    EXPECT_EQ(page->DispatchKey(SETUP), SETUP) << "no SETUP here";
    // From temperature, two DEC land on Wind Speed; the ABC after the cancel steps back to
    // Humidity.
    Press({DEC, DEC});
    Press({SAVE});
    EXPECT_EQ(PopupPrompt(1), "Wind Speed");
    Press({CLEAR});
    EXPECT_EQ(Popup(), nullptr);
    Press({ABC, SAVE});
    EXPECT_EQ(PopupPrompt(1), "Humidity") << "the focus moves again after a cancel";
    Press({CLEAR});
}

TEST_F(WeatherPage, ModeTwoTakesTheDefaultsAndUnknownModesDoNothing)
{
    WriteWeather("TEMP=10;PRESS=95.5;HUM=20;SPEED=3;DIR=90");
    DWeatherSetup* page = OpenWeather(INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
    // Mode 2 loads the defaults into the fields without writing the profile; mode 7 changes
    // neither fields nor profile; mode 0 reads the profile again, so DIR=90 is back.
    page->LoadSaveWeather(2);
    EXPECT_EQ(page->m_temperature, 28);
    EXPECT_EQ(page->m_pressure, 100.0f);
    EXPECT_EQ(page->m_humidity, 50);
    EXPECT_EQ(page->m_windSpeed, 5.0f);
    EXPECT_EQ(page->m_windDirection, 0);
    page->LoadSaveWeather(7);
    EXPECT_EQ(page->m_temperature, 28) << "any other mode does nothing";
    EXPECT_EQ(Profile("Weather", "TEMP"), "10");
    page->LoadSaveWeather(0);
    EXPECT_EQ(page->m_windDirection, 90);
}

TEST_F(WeatherPage, PicturesByDayAndNight)
{
    WriteWeather("TEMP=24;PRESS=101.3;HUM=40;SPEED=6.5;DIR=225");
    g_Units.Volume = UNITS_METRIC;
    // Saves the page's day and night pictures, using the temperature button.
    SavePictures<DWeatherSetup>(kWeatherScreen, "weather_page", DWeatherSetup::kTemperatureButton);

    // With the keypad: the focus mark on Humidity and its popup over the map, the page
    // keeping its place.
    DWeatherSetup* page = OpenWeather();
    ASSERT_NE(page, nullptr);
    // DEC moves the focus to Humidity and SAVE opens its popup; Type enters 45 without accepting
    // it, so the popup is still open for the picture of the whole screen.
    Press({DEC, SAVE});
    Type("45");
    ASSERT_NE(Popup(), nullptr);
    SavedWindow screen(SavedWindow::ScreenAsIs{}, "weather_page_keypad_popup");
    ASSERT_TRUE(screen.ok());
    EXPECT_EQ(PopupText(), "45");
    // Cancels the popup without taking 45.
    Press({CLEAR});
}

}  // namespace
