#pragma once
// The application object: the program's settings and run-time state that every subsystem
// reads. The members here are those the device code and the foundation use so far.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "devices/SComm.h"
#include "foundation/SIniFile.h"
#include "foundation/SVersionInfo.h"
#include "platform/ui/CFont.h"

class SGps;
class SPosGps;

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

class CVelmoraApp {
public:
    // The auxiliary port: COM4 at 19200 baud, 8 data bits, no parity, 1 stop bit.
    static constexpr int kAuxPort = 4;
    static constexpr int kAuxBaud = 19200;
    static constexpr int kAuxOpenAttempts = 4;
    static constexpr uint32_t kAuxOpenRetryMs = 1000;

    // [Application] "LB_Type": the lightbar model, 1 the Z3.
    int LB_Type = 2;
    // [Application] "LB_DIM": the lightbar's dimming.
    int LB_DIM = 0;
    // [Application] "LB_DIM_OVR": the pilot overrides the lightbar's external dimmer.
    uint8_t LB_DIM_OVR = 0;
    // The dimmer override that applies now; the start-up options follow LB_DIM_OVR.
    uint8_t m_dimmerOverride = 0;
    // The start-up options chose "External Simulator COM4": the GPS data come from an external
    // simulator on the auxiliary port, so the receiver is read there.
    uint8_t m_externalSimulatorInput = 0;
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
    // Set once the auxiliary port was opened; also the switch for passing the receiver's
    // sentences on (the GPS message-commands page clears it while it is open).
    std::atomic<int> m_auxPortOpen{0};

    // The active GPS device (the serial receiver or the simulator), set and deleted by the main
    // frame; null while there is none. The flow cycle reads it on the timer thread.
    std::atomic<SGps*> g_pGps{nullptr};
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

    // The [Application] section of the profile file: mode 1 reads it, 0 writes it.
    void LoadSaveApplicationSection(int mode);

    // Opens the auxiliary port unless the open flag is set: up to four attempts a second apart.
    // 0, or the last attempt's SCommError.
    int OpenAuxPort();
    // The text and CR LF on the auxiliary port; -1 when the open flag is clear, else the write's
    // SCommError. Called from the GPS reader thread.
    int WriteAuxPort(const std::string& text);
    // Closes the auxiliary port. The open flag stays set, so later writes answer SCOMM_NOT_OPEN.
    void CloseAuxPort();

private:
    // The program's own version block.
    SVersionInfo m_versionInfo;

    mutable std::mutex m_gpsPortMutex;
    std::string m_gpsPortName;

    // The reader thread writes while the user-interface or the device-attach thread may close.
    std::mutex m_auxPortMutex;
    SComm m_auxPort;
};

extern CVelmoraApp theApp;
