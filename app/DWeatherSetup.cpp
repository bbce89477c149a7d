/*
 * Lays out five rows (a button, a read-only value box and a unit label) and keeps the weather
 * values in members in internal units, converting them only to show or edit them. OnInitDialog
 * reads [Weather] into the members and shows them. A touch on a button edits that value on the
 * number pad (EditEntryOnPad); on the keypad, BACK or RIGHT opens a popup whose accepted value
 * goes through AcceptTyped. Both paths take their title, units and limits from EntryOf, and both
 * store through TakeValue, which converts back to Celsius and kilopascals. BACK and EXIT run
 * ApplyAndLeave, which writes [Weather], passes the values to the weather source and flags the
 * logger.
 */
#include "app/DWeatherSetup.h"

#include <algorithm>
#include <cmath>

#include "app/CVelmoraApp.h"
#include "app/UnitSettings.h"
#include "devices/SWeather.h"
#include "foundation/SIniFile.h"
#include "foundation/SMsg.h"
#include "logging/SLogging.h"
#include "platform/kernel/Format.h"
#include "platform/ui/Resources.h"
#include "ui/DFieldEditSup.h"
#include "ui/KeypadKey.h"

namespace {

plat::DialogTemplate Template()
{
    plat::DialogTemplate t = SSetupPage::Layout(DWeatherSetup::kTemplate, "Weather Setup", false);
    struct Row {
        int button;
        const char* caption;
        int value;
        int unit;
        const char* unitText;
    };
    const Row rows[] = {
        {DWeatherSetup::kTemperatureButton, "Temperture", DWeatherSetup::kTemperatureValue,
         DWeatherSetup::kTemperatureUnit, "F"},
        {DWeatherSetup::kHumidityButton, "Humidity", DWeatherSetup::kHumidityValue, DWeatherSetup::kHumidityUnit, "%"},
        {DWeatherSetup::kWindSpeedButton, "Wind\nSpeed", DWeatherSetup::kWindSpeedValue, DWeatherSetup::kWindSpeedUnit,
         "Meters  / sec"},
        {DWeatherSetup::kDirectionButton, "Wind\nDirection", DWeatherSetup::kDirectionValue,
         DWeatherSetup::kDirectionUnit, "Degrees"},
        {DWeatherSetup::kPressureButton, "Pressure", DWeatherSetup::kPressureValue, DWeatherSetup::kPressureUnit,
         "Kilo Pascals"},
    };
    // Rows start at y 26 and are 41 apart, so the fifth row sits at 190. The value box (8 lower)
    // and the unit text (10 lower) sit near the middle of the 34-high button.
    int y = 26;
    for (const Row& row : rows) {
        t.items.push_back({row.button, "BUTTON", row.caption, WS_VISIBLE | WS_TABSTOP, 10, y, 110, 34});
        t.items.push_back({row.value, "EDIT", "", WS_VISIBLE | ES_READONLY | ES_RIGHT, 130, y + 8, 70, 18});
        // OnInitDialog replaces the temperature and pressure texts with the unit chosen by
        // Metric().
        t.items.push_back({row.unit, "STATIC", row.unitText, WS_VISIBLE | SS_LEFT, 206, y + 10, 130, 16});
        y += 41;
    }
    return t;
}

const plat::DialogTemplateRegistrar s_template{Template()};

}  // namespace

DWeatherSetup::DWeatherSetup(CWnd* parent) : SSetupPage(kTemplate, parent, kNoSetupScreen, kNoSection)
{
    SetFieldButtons({{kTemperatureValue, kTemperatureButton},
                     {kHumidityValue, kHumidityButton},
                     {kWindSpeedValue, kWindSpeedButton},
                     {kDirectionValue, kDirectionButton},
                     {kPressureValue, kPressureButton}});
    OpenPage(kTemplate, parent);
}

void DWeatherSetup::DoDataExchange(CDataExchange* dx)
{
    SSetupPage::DoDataExchange(dx);
    // The order matches the focus table and OnCommand, so m_buttons[i] belongs to entry i + 1.
    const int ids[5] = {kTemperatureButton, kHumidityButton, kWindSpeedButton, kDirectionButton, kPressureButton};
    for (int i = 0; i < 5; ++i)
        DDX_Control(dx, ids[i], m_buttons[i]);
}

bool DWeatherSetup::Metric()
{
    // Only UNITS_METRIC counts, so a US or a nautical volume unit both give Fahrenheit and inches
    // of mercury.
    return g_Units.Volume == UNITS_METRIC;
}

bool DWeatherSetup::OnInitDialog()
{
    SSetupPage::OnInitDialog();
    const SVLFocusEntry table[5] = {
        {&m_buttons[0], kTemperatureButton, SMsg::Key(MSG_BUTTONS, 18360)},
        {&m_buttons[1], kHumidityButton, SMsg::Key(MSG_BUTTONS, 18362)},
        {&m_buttons[2], kWindSpeedButton, SMsg::Key(MSG_BUTTONS, 18364)},
        {&m_buttons[3], kDirectionButton, SMsg::Key(MSG_BUTTONS, 18365)},
        {&m_buttons[4], kPressureButton, SMsg::Key(MSG_BUTTONS, 18366)},
    };
    SetFocusTable(table, 5);
    SetDialogFont({kTemperatureButton, kHumidityButton, kWindSpeedButton, kDirectionButton, kPressureButton,
                   kTemperatureValue, kHumidityValue, kWindSpeedValue, kDirectionValue, kPressureValue,
                   kTemperatureUnit, kHumidityUnit, kWindSpeedUnit, kDirectionUnit, kPressureUnit});
    // These are the same message pairs that EntryOf uses, so the labels and the pad agree on the
    // unit.
    SetDlgItemText(kTemperatureUnit, g_MsgTable.Get(MSG_MAIN, Metric() ? 1562 : 1560));
    SetDlgItemText(kPressureUnit, g_MsgTable.Get(MSG_MAIN, Metric() ? 1568 : 1566));
    // The stored values are loaded before the first ShowValues, so the page never shows the member
    // defaults unless [Weather] gives them.
    LoadSaveWeather(0);
    ShowValues();
    return true;
}

void DWeatherSetup::LoadSaveWeather(int mode)
{
    if (mode < 0 || mode > 2)
        return;
    // Each row ties a key of [Weather] to the member it reads into or writes from, together with
    // its default text; the leading row names the section and the null row ends the table.
    const INIITEM table[] = {
        {"Weather", INI_SECTION, nullptr, nullptr, 0, 0, nullptr, nullptr},
        {"TEMP", INI_INT, &m_temperature, "28.0", 0, 0, "-20.0", "176.0"},
        {"PRESS", INI_FLOAT, &m_pressure, "100", 0, 1, "0.0", "110.0"},
        {"HUM", INI_INT, &m_humidity, "50", 0, 0, "0", "100"},
        {"SPEED", INI_FLOAT, &m_windSpeed, "5", 0, 1, "0.0", "100.0"},
        {"DIR", INI_INT, &m_windDirection, "0", 0, 0, "0", "359"},
        {nullptr, INI_SECTION, nullptr, nullptr, 0, 0, nullptr, nullptr},
    };
    SIniFile().Process(table, mode);
}

void DWeatherSetup::ShowValues()
{
    // Outside metric, the converted temperature is truncated for display. For example, 28 °C is
    // 82.4 °F and shows as " 82"; 100 kPa shows as 29.53 inches of mercury.
    const int temperature =
        Metric() ? m_temperature : static_cast<int>(ToShownUnit(UC_CELSIUS_FAHRENHEIT, m_temperature));
    const double pressure = Metric() ? m_pressure : ToShownUnit(UC_KPA_INCHES_HG, m_pressure);
    SetDlgItemText(kTemperatureValue, plat::Format("%3d", temperature));
    SetDlgItemText(kHumidityValue, plat::Format("%3d", m_humidity));
    SetDlgItemText(kWindSpeedValue, plat::Format("%.2f", m_windSpeed));
    SetDlgItemText(kDirectionValue, plat::Format("%3d", m_windDirection));
    SetDlgItemText(kPressureValue, plat::Format("%.2f", pressure));
}

void DWeatherSetup::ApplyAndLeave(bool back)
{
    // The values are saved before anything else, so they last even when no weather source is
    // attached.
    LoadSaveWeather(1);
    // Without a source (the attach thread swaps the probe in) the values wait in [Weather].
    if (SWeather* weather = theApp.m_weatherDevice.load()) {
        // The integer members are cast to float for the source; wind speed and pressure are floats
        // already.
        weather->SetTemperature(static_cast<float>(m_temperature));
        weather->SetHumidity(static_cast<float>(m_humidity));
        weather->SetWindSpeed(m_windSpeed);
        weather->SetPressure(m_pressure);
        weather->SetWindDirection(static_cast<float>(m_windDirection));
    }
    // The logger is flagged whether or not a source took the values.
    g_Logging.SetWeatherChanged(1);
    if (back)
        SSetupPage::OnBack();
    else
        SSetupPage::OnExit();
}

SSetupPage::NumberEntry DWeatherSetup::EntryOf(int entry)
{
    const bool metric = Metric();
    // Limits are in the shown unit. Outside metric, the pressure ceiling of 110 kPa becomes about
    // 32.48 inches of mercury.
    switch (entry) {
    case kTemperatureEntry:
        return {g_MsgTable.Get(MSG_WEATHER, 6950), g_MsgTable.Get(MSG_MAIN, metric ? 1562 : 1560), 2, 1,
                metric ? kMinCelsius : kMinFahrenheit, metric ? kMaxCelsius : kMaxFahrenheit};
    case kHumidityEntry:
        return {g_MsgTable.Get(MSG_WEATHER, 6952), g_MsgTable.Get(MSG_MAIN, 1564), 3, 0, 0.0, kMaxHumidity};
    case kWindSpeedEntry:
        return {g_MsgTable.Get(MSG_WEATHER, 6954), g_MsgTable.Get(MSG_MAIN, 1557), 2, 1, 0.0, kMaxWindSpeed};
    case kDirectionEntry:
        return {g_MsgTable.Get(MSG_WEATHER, 6955), g_MsgTable.Get(MSG_MAIN, 1565), 3, 0, 0.0, kMaxDirection};
    // The default branch serves kPressureEntry and any other number alike.
    default:
        return {g_MsgTable.Get(MSG_WEATHER, 6956), g_MsgTable.Get(MSG_MAIN, metric ? 1568 : 1566), 2, 3, 0.0,
                metric ? kMaxPressure : ToShownUnit(UC_KPA_INCHES_HG, kMaxPressure)};
    }
}

void DWeatherSetup::TakeValue(int entry, double typed)
{
    const bool metric = Metric();
    switch (entry) {
    case kTemperatureEntry:
        // A typed Fahrenheit value is converted to Celsius and then truncated toward zero: 100 °F
        // gives 37.78 and is stored as 37; 82.4 °F gives 28.
        m_temperature = static_cast<int>(metric ? typed : FromShownUnit(UC_CELSIUS_FAHRENHEIT, typed));
        break;
    // Humidity and direction keep only the integer part of the typed value.
    case kHumidityEntry: m_humidity = static_cast<int>(typed); break;
    case kWindSpeedEntry: m_windSpeed = static_cast<float>(typed); break;
    case kDirectionEntry: m_windDirection = static_cast<int>(typed); break;
    // Pressure is always stored in kilopascals, whatever unit the pilot typed in.
    case kPressureEntry: m_pressure = static_cast<float>(metric ? typed : FromShownUnit(UC_KPA_INCHES_HG, typed)); break;
    default: break;
    }
}

void DWeatherSetup::EditEntryOnPad(int entry)
{
    const bool metric = Metric();
    double value = 0.0;
    // whole stays true for humidity and direction only; temperature, wind speed and pressure are
    // edited with decimals.
    bool whole = true;
    switch (entry) {
    case kTemperatureEntry:
        value = metric ? m_temperature : ToShownUnit(UC_CELSIUS_FAHRENHEIT, m_temperature);
        whole = false;
        break;
    case kHumidityEntry: value = m_humidity; break;
    case kWindSpeedEntry:
        value = m_windSpeed;
        whole = false;
        break;
    case kDirectionEntry: value = m_windDirection; break;
    case kPressureEntry:
        value = metric ? m_pressure : ToShownUnit(UC_KPA_INCHES_HG, m_pressure);
        whole = false;
        break;
    // An unknown entry returns before the pad opens and before the display is refreshed.
    default: return;
    }
    double typed = 0.0;
    // Only an accepted pad value is stored. ShowValues runs either way, so the boxes show the
    // stored value after its round trip through the conversions.
    if (SSetupPage::EditOnPad(EntryOf(entry), value, whole, typed))
        TakeValue(entry, typed);
    ShowValues();
}

bool DWeatherSetup::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        const int ids[5] = {kTemperatureButton, kHumidityButton, kWindSpeedButton, kDirectionButton, kPressureButton};
        for (int i = 0; i < 5; ++i) {
            if (static_cast<int>(LOWORD(wParam)) == ids[i]) {
                // ids follow the Entry order, so index i is entry i + 1.
                EditEntryOnPad(i + 1);
                return true;
            }
        }
    }
    return SSetupPage::OnCommand(wParam, lParam);
}

bool DWeatherSetup::AcceptTyped()
{
    // The focus table is in Entry order, so the focus index is also the entry number.
    const int entry = m_focusIndex;
    if (entry < kTemperatureEntry || entry > kPressureEntry) {
        // With no weather entry focused, the popup is only closed, and this counts as accepted.
        EndFieldEdit();
        return true;
    }
    // The humidity is stored rounded down, the others as the pad stores them.
    return AcceptNumberEdit(EntryOf(entry),
                            [&](double v) { TakeValue(entry, entry == kHumidityEntry ? std::floor(v) : v); });
}

int DWeatherSetup::OnKey(int key)
{
    const bool metric = Metric();
    if (IsKey(key, VK_BACK) || IsKey(key, VK_RIGHT)) {
        struct Prompt {
            int mode;
            uint32_t title;
            uint32_t range;
        };
        const Prompt prompts[5] = {
            {DFieldEditSup::kDigits, SMsg::Key(MSG_WEATHER, 6950),
             metric ? SMsg::Key(MSG_WEATHER, 6958) : SMsg::Key(MSG_WEATHER, 6960)},
            {DFieldEditSup::kDigits, SMsg::Key(MSG_WEATHER, 6952), SMsg::Key(MSG_WEATHER, 6962)},
            {DFieldEditSup::kDecimal, SMsg::Key(MSG_WEATHER, 6954), SMsg::Key(MSG_WEATHER, 6964)},
            {DFieldEditSup::kDigits, SMsg::Key(MSG_WEATHER, 6955), SMsg::Key(MSG_WEATHER, 6965)},
            {DFieldEditSup::kDecimal, SMsg::Key(MSG_WEATHER, 6956),
             metric ? SMsg::Key(MSG_WEATHER, 6966) : SMsg::Key(MSG_WEATHER, 6968)},
        };
        // prompts is indexed by focus index minus 1; with any other focus nothing opens, but the
        // key is still consumed.
        if (m_focusIndex >= kTemperatureEntry && m_focusIndex <= kPressureEntry) {
            const Prompt& p = prompts[m_focusIndex - 1];
            OpenFieldEdit(p.mode, g_MsgTable.GetPacked(p.title), g_MsgTable.GetPacked(p.range));
        }
        return 0;
    }
    if (key == DFieldEditSup::kAccepted) {
        // A refused value keeps the popup open: then the key stops here, else the router has
        // nothing left to do with it.
        if (GetFieldEdit() && !AcceptTyped())
            return 0;
        return key;
    }
    if (key == DFieldEditSup::kCancelled) {
        // A cancelled popup is closed, and the key goes on to the router.
        EndFieldEdit();
        return key;
    }
    if (IsKey(key, VK_UP) || IsKey(key, VK_DOWN)) {
        // With navigation on, UP and DOWN move the focus as usual; otherwise they are consumed and
        // the values are redrawn.
        if (!m_navigationOff)
            return key;
        ShowValues();
        return 0;
    }
    // Every other key takes the standard setup-page handling.
    return StandardKey(key);
}
