#pragma once
// The application object: starts the program (one instance, its folders and configuration
// files, the receiver bring-up, the main window) and shuts it down in order, and holds the
// settings and run-time state that every subsystem reads.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/CMyCmdLineInfo.h"
#include "app/GpsBringUp.h"
#include "devices/SComm.h"
#include "foundation/SIniFile.h"
#include "foundation/SVersionInfo.h"
#include "platform/ui/CFont.h"
#include "platform/ui/CWinApp.h"
#include "platform/ui/WinUser.h"

class CMutex;
class DStartSky;
class SGps;
class SPosGps;
class SWeather;

// What the auxiliary serial port serves ([Application] "COM4").
enum AuxPortDevice : int {
    AUXPORT_OFF = 0,
    AUXPORT_IRIDIUM_SATMODEM = 1,
    AUXPORT_NMEA_OUTPUT = 2,  // the receiver's GGA, VTG and RMC sentences go out on it
    AUXPORT_CEL_SERIAL_MODEM = 3,
    AUXPORT_ALTIVEX = 4,
    AUXPORT_AIMMS20 = 5,
    AUXPORT_NULL = 6,
};

// How the pilot works the program (`InputMode`).
enum InputModeKind : int {
    INPUT_KEYPAD = 0,
    INPUT_TOUCH = 1,
};

// The differential source the receiver is configured for ([Application] "Diff").
enum DifferentialSource : int {
    DIFF_QFIX = 0,  // the receiver's own extended differential
    DIFF_WAAS = 1,
};

class CVelmoraApp : public CWinApp {
public:
    CVelmoraApp();
    ~CVelmoraApp() override;

    // The start-up: false when the program must not run (a second instance, no main window).
    bool InitInstance() override;
    // The shut-down after the main frame has gone: the settings written, Ornwell.ini copied to
    // the backup, the computer powered off unless NS is set.
    int ExitInstance() override;

    // The program's data folder, where its ini files, jobs and logs live.
    static constexpr const char* kDataFolder = "C:\\Corvane\\Data\\";

    // The auxiliary port: COM4 at 19200 baud, 8 data bits, no parity, 1 stop bit.
    static constexpr int kAuxPort = 4;
    static constexpr int kAuxBaud = 19200;
    static constexpr int kAuxOpenAttempts = 4;
    static constexpr uint32_t kAuxOpenRetryMs = 1000;
    static constexpr size_t kAuxLineBuffer = 128;

    // [Application] "LB_Type": the lightbar model, 1 the Z3.
    int LB_Type = 2;
    // The lightbar is the Z3 model (else the Ostra).
    bool IsZ3Lightbar() const { return LB_Type == 1; }
    // Tracking reports are enabled ([HQ Data] "HQStatus").
    static bool GetHQStatus();
    // [Application] "LB_DIM": the lightbar's dimming.
    int LB_DIM = 0;
    // [Application] "LB_DIM_OVR": the pilot overrides the lightbar's external dimmer.
    uint8_t LB_DIM_OVR = 0;
    // The dimmer override that applies now; the start-up options follow LB_DIM_OVR.
    uint8_t m_dimmerOverride = 0;
    // The start-up options chose "External Simulator COM4": the GPS data come from an external
    // simulator on the auxiliary port, so the receiver is read there. The tracking pages clear
    // it while the device-attach thread reads it.
    std::atomic<uint8_t> m_externalSimulatorInput{0};
    // The start-up options chose "Internal Simulator": the main frame makes the simulated GPS.
    uint8_t m_gpsSimulation = 0;
    // [Application] "Diff".
    int m_differentialSource = DIFF_WAAS;
    // [Application] "COM4". The tracking pages may change it while the GPS reader reads it.
    std::atomic<int> m_auxPortDevice{AUXPORT_OFF};
    // The auxiliary-port device written back at exit; the start-up options set both.
    int m_savedAuxPortDevice = AUXPORT_OFF;
    // The unit's "CorvaneQV..." identifier, shown by the start prompt.
    std::string m_unitIdentifier;
    // The unit's network hardware address ("xx:xx:..."), read at start-up; empty without one.
    // The IP job report carries it beside the identifier.
    std::string m_hardwareAddress;
    // Set once the auxiliary port was opened; also the switch for passing the receiver's
    // sentences on (the GPS message-commands page clears it while it is open).
    std::atomic<int> m_auxPortOpen{0};

    // The active GPS device (the serial receiver or the simulator), set and deleted by the main
    // frame; null while there is none. The flow cycle reads it on the timer thread.
    std::atomic<SGps*> g_pGps{nullptr};
    // The weather source: the plain weather object from the end of start-up, until the
    // device-attach thread puts the AIMMS20 probe in its place. The map, the data fields, the
    // flight log and the telemetry read it on their own threads; an object taken out of it is
    // kept until the process ends.
    std::atomic<SWeather*> m_weatherDevice{nullptr};
    // The command-line switches (InitInstance sets the start values, the command line the rest).
    // NS: do not power the computer off at exit. OFF: flow and gate change records carry zeros
    // while the spray is off. ACC, ACM and FLCM copy controller traffic into the command log.
    std::atomic<uint8_t> m_cmdL{0};
    std::atomic<uint8_t> m_cmdNS{1};
    std::atomic<uint8_t> m_cmdOFF{0};
    std::atomic<uint8_t> m_cmdACM{0};
    std::atomic<uint8_t> m_cmdACS{0};
    std::atomic<uint8_t> m_cmdACC{0};
    std::atomic<uint8_t> m_cmdFLCM{0};
    std::atomic<uint8_t> m_cmdDEBUG{1};
    // INPUT_TOUCH or INPUT_KEYPAD; InitInstance sets touch.
    std::atomic<int> InputMode{INPUT_TOUCH};
    // "CpuFlowOpMode" of Ornwell2.ini: 0 second-generation liquid, 1 second-generation dry, 2 the
    // serial controllers, 3 second-generation dual.
    std::atomic<int> m_flowCtrlFamily{0};
    // Set while the data folder's drive is usable (the map view's timer keeps it); while it is
    // clear the flight log is neither flushed nor closed normally. Set until the view says
    // otherwise, so that a log written before the view runs is flushed.
    std::atomic<bool> m_storageReady{true};
    // Arial, height 22, weight 800: the font the dialogs set on their buttons and fields. Made
    // at start-up; until then the controls keep their template font.
    CFont g_DialogFont;
    // Caption of the next caution box, start prompt or options box; the caller sets it before
    // the box and empties it after.
    std::string g_MessageBoxCaption;
    // Answer of the last caution box or start prompt: 1 YES, ACCEPT or RUN; 2 NO; 0 the start
    // prompt's logo or RETURN (the pilot chose not to run).
    int g_MessageBoxAnswer = 0;

    // Runs the settings tables against the profile file (Ornwell.ini). UI thread only.
    SIniFile m_IniFile;

    // The receiver's binary output rate still to be sent: 0, 1 or 2 ask the view to send it,
    // 3 means nothing to send. UI thread only.
    int g_GpsBinRate = 3;
    // Raised when a job was loaded or changed; the next preloaded text file then picks
    // g_GpsBinRate from its size. UI thread only.
    int g_CheckFileSizeForGpsRate = 0;

    // "Pilot Name" of Ornwell2.ini: the start-up window greets the pilot by it. UI thread only.
    std::string m_pilotName;
    // The window title: message 17/30011 with the product version. The flag changes nothing.
    std::string GetTitleText(int flag);
    // The GPS device's latest fix brought forward to now; false without a device, without a
    // valid fix or with one older than 10 s.
    bool GetCurrentFix(SPosGps& out);
    // 0, or 706 when there is no device or its fix went stale.
    int GetGpsStatus() const;

    // The receiver's port name as its port object last opened it ("COM2" or "COM4"). Written by
    // the reader thread, read by whoever builds a receiver command.
    void SetGpsPortName(const std::string& name);
    std::string GetGpsPortName() const;

    // The [Application] section of the profile file: mode 1 reads it, 0 writes it (with
    // "INI_Version" 4 and the title text as "App_Version").
    void LoadSaveApplicationSection(int mode);
    // Points the profile at Ornwell.ini, restoring it from the program folder's
    // OrnwellBackup.ini when it is missing or damaged (does not read as the program's own
    // settings) and the backup reads whole; the profile state tells whether settings are there
    // after.
    void RestoreIniFromBackup();
    // Copies Ornwell.ini over that backup, as every exit does, when it reads as the program's
    // own settings; otherwise the backup stays as it is and stderr says so. Without a backup
    // that reads whole, Ornwell.ini is first written whole (its damaged lines dropped).
    void SaveIniBackup();
    // Whether a settings file holds a key in one of the program's sections.
    static bool HoldsProgramSettings(const std::string& file);
    // Whether a settings file reads as the program's own: there, not damaged (DamageOf with the
    // program's sections), and lacking none of the sections every exit writes that `backup`
    // (when given) has keys in.
    static bool ReadsAsOwnSettings(const std::string& file, const std::string& backup);
    // What became of a settings file that is there, for every one of the four: whole; damaged
    // only on lines that held no value (dropped by its next save, every value read); damaged
    // so that some value may be lost (its key takes its default); or damaged with none of its
    // keys read. Damaged: it holds what no text editor writes (IsProfileWhole: a control byte,
    // NUL among them), or no key in any of its own sections (emptied, unreadable). A missing
    // file, as a first start has, is none; so is anything a person saves from a text editor.
    enum class SettingsDamage : uint8_t { None, NoValueLost, Some, All };
    static SettingsDamage DamageOf(const std::string& file, const std::vector<const char*>& sections);
    // Notes the damage of OrnwellRV2Liq.ini, Ornwell2.ini and OrnwellHQ.ini, before the start
    // writes any of them.
    void FindSettingsDamage();
    // What the pilot is told at the start about damaged settings files: a line for each,
    // naming it and whether defaults are in use; empty when none was.
    std::string DamagedSettingsNotice() const;
    // Ornwell2.ini: the differential source, input mode, pilot name and controller family.
    void LoadOrnwell2Settings();
    void SaveOrnwell2Settings();
    // OrnwellHQ.ini [HQ Data] into g_HqSettings (1) or back (0); a missing file is first
    // created with every key's default.
    void LoadSaveHqSettings(int mode);
    // OrnwellRV2Liq.ini, the second-generation controller's settings, into g_Rv2Settings (true)
    // or back (false); a missing file is first created with every key's default. Written only
    // once this run has read it.
    void LoadSaveRv2Settings(bool read);
    // The serial settings the satellite modem, the laser altimeter and the weather probe open with.
    void SetDefaultDevicePorts();
    // The language's message file in the program folder.
    std::string GetLanguageFilePath(const std::string& language) const;

    // Whether Ornwell.ini held settings at start (2) or still holds none after the restore (0);
    // 1 is never set by this start, and the map view's start-up tells of it too.
    int m_profileState = 2;
    // What the start found of Ornwell.ini, and whether the backup replaced it.
    SettingsDamage m_profileDamage = SettingsDamage::None;
    bool m_profileRestored = false;
    // What FindSettingsDamage found.
    SettingsDamage m_rv2FileDamage = SettingsDamage::None;
    SettingsDamage m_ornwell2Damage = SettingsDamage::None;
    SettingsDamage m_hqFileDamage = SettingsDamage::None;
    // "C:\Corvane\Data\Ornwell.ini" once the start-up made it the profile.
    std::string m_profileFile;
    // The folder of the program file, its current directory after start-up (Windows form).
    std::string m_programFolder;
    std::string m_messageFolder;
    std::string m_dataFolder;
    std::string m_logFolder;
    std::string m_titleText;
    // [Application] "Language", "DesktopTest" and the ini version; "App_Version" as read.
    std::string m_language = "English";
    // The language's message file (GetLanguageFilePath of the language name).
    std::string m_languageFile;
    uint8_t m_desktopTest = 0;
    int m_iniVersion = 0;
    std::string m_versionText = "0.0.0";
    // OrnwellHQ.ini "WTotModemBytes": bytes the modem and the TCP channel have sent over every
    // run; their threads add to it, the tracking page shows and resets it.
    std::atomic<int> m_modemByteTotal{0};
    // The second-generation controller's variant, derived from the family: 0, 1 or 2.
    int m_rv2Variant = 0;
    // Ornwell2.ini [RV2] "RV2TargetMode".
    int m_rv2TargetMode = 0;
    // The unit's serial number as the platform supplies it ($VELMORA_UNIT_SERIAL); empty when
    // unknown. The telemetry identity is made from it.
    std::string m_unitSerial;
    // The first "CorvaneQV*" folder of "C:\Corvane\DropBox", with a trailing backslash.
    std::string m_transferFolder;
    int m_transferFolderFound = 0;
    // Set once both start prompts have been answered.
    int m_promptsAnswered = 0;
    // The start-up window while the start-up runs; null before and after.
    DStartSky* m_pStartSky = nullptr;

    // Opens the auxiliary port unless the open flag is set: up to four attempts a second apart.
    // 0, or the last attempt's SCommError.
    int OpenAuxPort();
    // The text and CR LF on the auxiliary port; -1 when the open flag is clear or the text does
    // not fit the 128-character line with its CR LF and end (nothing is sent), else the write's
    // SCommError. Called from the GPS reader thread.
    int WriteAuxPort(const std::string& text);
    // Closes the auxiliary port. The open flag stays set, so later writes answer SCOMM_NOT_OPEN.
    void CloseAuxPort();

    // Shows a status line in the start-up window when it exists.
    void ShowStartupStatus(const std::string& text);
    // Whether the drive of that index (0 = A:) is there; D: (3) is the removable medium.
    static bool IsDrivePresent(int index);
    // The system's text for an error code in the program's message box; the box's result.
    int ShowSystemError(uint32_t code);
    // Loads a language's message file into the message tables; the tables' result.
    int LoadLanguage(const std::string& language);
    // The receiver made to run at 57600 with the differential source of the configuration,
    // on the bring-up port, which is closed again. 0, or -1 when the receiver never answered.
    int BringUpGpsReceiver();

    // Test seams: the program file in Windows form (empty: the running program's), and the
    // bring-up's waits.
    std::string m_programFile;
    GpsBringUp::Timing m_bringUpTiming;

    // The command-line parser; the start-up parses into it.
    CMyCmdLineInfo m_cmdInfo;
    // The two logging state words of the view's timer and the flight-log writers.
    std::atomic<int> m_loggingState[2] = {0, 0};
    // Arial 20 and 18, weight 800, for the lists of a few pages.
    CFont m_dialogFont20;
    CFont m_dialogFont18;

    // Start-up steps: the telemetry identity "KJ7..." from the unit serial number, written
    // into OrnwellHQ.ini; the transfer folder and the unit identifier.
    void PrepareTelemetryIdentity();
    void FindTransferFolder();

private:
    void LoadLanguageTables();
    void RedrawStartup();
    void DeleteStartupWindow();

    // Set once the start-up has read the configuration: only then does the shut-down write it.
    bool m_settingsRead = false;
    std::unique_ptr<CMutex> m_instanceMutex;
    // The non-client metrics at start-up (put back at exit) and as changed for touch input.
    NONCLIENTMETRICS m_startMetrics{};
    NONCLIENTMETRICS m_changedMetrics{};
    bool m_metricsTaken = false;
    SComm m_bringUpPort;

    // The program's own version block.
    SVersionInfo m_versionInfo;

    mutable std::mutex m_gpsPortMutex;
    std::string m_gpsPortName;

    // The reader thread writes while the user-interface or the device-attach thread may close.
    std::mutex m_auxPortMutex;
    SComm m_auxPort;
};

extern CVelmoraApp theApp;
// "C:\Corvane\Data\" once the start prompts are answered.
extern std::string g_DataFolderText;

// Powers the computer off where the installation allows it; false when that was refused.
bool ShutdownWindows();
