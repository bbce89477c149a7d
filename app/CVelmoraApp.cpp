#include "app/AppMessages.h"  // first: the ids are built before this file's globals
#include "app/CVelmoraApp.h"

#include <cstdlib>

#include "app/CMainFrame.h"
#include "app/CVelmoraDoc.h"
#include "app/GpsBringUp.h"
#include "app/HqSettings.h"
#include "devices/CAltivexDev.h"
#include "devices/SGps.h"
#include "devices/SWeather.h"
#include "foundation/PathHelpers.h"
#include "foundation/SMsg.h"
#include "foundation/SPosGps.h"
#include "guidance/CJob.h"
#include "platform/kernel/CMutex.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/Format.h"
#include "platform/kernel/NetworkIdentity.h"
#include "platform/kernel/PowerOff.h"
#include "platform/kernel/PrivateProfile.h"
#include "platform/kernel/SysTime.h"
#include "platform/kernel/WinError.h"
#include "platform/kernel/WinPath.h"
#include "platform/ui/CSingleDocTemplate.h"
#include "platform/ui/CloseRequest.h"
#include "platform/ui/WinGdi.h"
#include "platform/ui/WinUser.h"
#include "ui/DStartSky.h"
#include "ui/Prompts.h"
#include "ui/SMsgBox.h"
#include "view/CInfoView.h"
#include "view/CLightbar.h"
#include "view/CPPIO.h"
#include "view/CVelmoraView.h"
#include "view/DayNight.h"
#include "view/ViewSettings.h"

CVelmoraApp theApp;

// The data folder the document and the logs take, "C:\Corvane\Data\" once the prompts are answered.
std::string g_DataFolderText;

namespace {

constexpr const char* kInstanceMutex = "CorvaneVelmoraInstance";
constexpr const char* kDropBox = "C:\\Corvane\\DropBox";
constexpr const char* kTransferPrefix = "CorvaneQV";
constexpr uint32_t kStatusPauseMs = 200;

// Creates a folder with whatever of its parents is missing, so a fresh drive gets the tree.
bool MakeFolderTree(const std::string& folder)
{
    std::string path = folder;
    while (!path.empty() && path.back() == '\\')
        path.pop_back();
    if (path.empty() || IsShellFolder(path))
        return !path.empty();
    const size_t slash = path.find_last_of('\\');
    if (slash != std::string::npos && slash > 2)
        MakeFolderTree(path.substr(0, slash));
    return CreateDirectory(path) || IsShellFolder(path);
}

}  // namespace

CVelmoraApp::CVelmoraApp() : CWinApp("Velmora")
{
    if (const char* serial = std::getenv("VELMORA_UNIT_SERIAL"))
        m_unitSerial = serial;
}

CVelmoraApp::~CVelmoraApp() = default;

bool ShutdownWindows()
{
    return plat::RequestPowerOff();
}

bool CVelmoraApp::InitInstance()
{
    g_pDoc = nullptr;
    g_pView = nullptr;
    g_pInfoView = nullptr;

    std::string programFile = m_programFile.empty() ? GetModuleFileName() : m_programFile;
    const size_t slash = programFile.find_last_of('\\');
    SetCurrentDirectory(slash == std::string::npos ? programFile : programFile.substr(0, slash));
    m_programFolder = GetCurrentDirectory();
    m_messageFolder = m_programFolder;
    m_language = "English";

    InputMode = INPUT_TOUCH;
    m_cmdDEBUG = 1;
    g_MessageBoxCaption.clear();
    m_desktopTest = 0;
    m_cmdL = 0;
    m_cmdNS = 1;
    m_cmdOFF = 0;
    m_cmdACS = 0;
    m_cmdACC = 0;
    m_cmdACM = 0;
    m_cmdFLCM = 0;
    LB_DIM_OVR = 0;
    m_gpsSimulation = 0;
    m_externalSimulatorInput = 0;
    m_loggingState[0] = 0;
    m_loggingState[1] = 0;
    m_settingsRead = false;
    m_metricsTaken = false;

    m_instanceMutex = std::make_unique<CMutex>(false, kInstanceMutex);
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        MessageBox(nullptr, "Cannot run multiple instances\nof this program", m_pszAppName, MB_OK);
        return false;
    }

    MakeFolderTree(kDataFolder);
    // What writes killed before their rename left behind goes before anything is written.
    for (const std::string& folder : {std::string(kDataFolder), m_programFolder})
        plat::RemoveLeftoverTemporaries(folder);
    CJob::RemoveSaveLeftovers(kDataFolder);
    // Before the identity goes into the tracking file: a damaged one must still be seen so.
    FindSettingsDamage();
    PrepareTelemetryIdentity();
    FindTransferFolder();
    m_hardwareAddress = plat::ReadHardwareAddress();

    RestoreIniFromBackup();
    plat::SetProfileFile(m_profileFile);
    m_pszProfileName = m_profileFile;

    LoadSaveRv2Settings(true);
    LoadOrnwell2Settings();
    LoadSaveHqSettings(1);
    LoadSaveApplicationSection(1);
    m_savedAuxPortDevice = m_auxPortDevice;
    m_settingsRead = true;

    g_PPIO.StartLedTest();

    LoadLanguageTables();

    m_pStartSky = new DStartSky(nullptr);
    if (const std::string notice = DamagedSettingsNotice(); !notice.empty()) {
        ShowStartupStatus(notice);
        OutputDebugString(notice + " (" + kDataFolder + ")\n");
    }

    // A close from outside (the screen's close button, a signal) during the prompts ends them:
    // the start goes on as one the pilot declined, and closes through the normal shut-down.
    g_MessageBoxCaption = "DISCLAIMER";
    if (!plat::CloseRequested())
        ShowMessageBox("\n\nWARNING\n\nGPS APPROVED FOR VFR USE ONLY\n\nPress ACCEPT.", 0, 1, 1);
    g_MessageBoxCaption.clear();

    ParseCommandLine(m_cmdInfo);

    m_dialogFont18.CreateFont(18, 0, 0, 0, FW_EXTRABOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    m_dialogFont20.CreateFont(20, 0, 0, 0, FW_EXTRABOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    g_DialogFont.CreateFont(22, 0, 0, 0, FW_EXTRABOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    RedrawStartup();

    g_MessageBoxCaption = " Select Additional Options or Start Velmora";
    if (!plat::CloseRequested())
        ShowMessageBox(" Press RUN to Start Velmora  ", 1, 0, 0);
    g_MessageBoxCaption.clear();
    if (plat::CloseRequested())
        g_MessageBoxAnswer = 0;

    m_promptsAnswered = 1;
    g_DataFolderText = kDataFolder;
    RedrawStartup();
    m_dataFolder = kDataFolder;
    m_logFolder = g_DataFolderText;

    SetDefaultDevicePorts();
    SaveOrnwell2Settings();

    if (!m_gpsSimulation && !m_externalSimulatorInput) {
        if (g_MessageBoxAnswer != 0)
            BringUpGpsReceiver();
    } else {
        ShowStartupStatus("External Port Set for Simulator input");
    }

    LoadStdProfileSettings(0);
    RedrawStartup();

    std::unique_ptr<SMsgBox> declinedPanel;
    if (g_MessageBoxAnswer == 0)
        declinedPanel = std::make_unique<SMsgBox>(g_MsgTable.Get(MSG_PROMPT, 31701),
                                                  PickDayNightEntry(MessageColours, 2),
                                                  PickDayNightEntry(MessageColours, 3), nullptr, nullptr);

    AddDocTemplate(new CSingleDocTemplate(128, RUNTIME_CLASS(CVelmoraDoc), RUNTIME_CLASS(CMainFrame),
                                          RUNTIME_CLASS(CVelmoraView)));
    if (!ProcessShellCommand(m_cmdInfo) || !m_pMainWnd) {
        DeleteStartupWindow();
        return false;
    }

    if (g_MessageBoxAnswer == 0) {
        declinedPanel.reset();
        DeleteStartupWindow();
        m_cmdNS = 1;
        plat::TakeCloseRequest();  // this close is the one asked for
        m_pMainWnd->PostMessage(WM_CLOSE, 0, 0);
        return true;
    }

    ShowStartupStatus("Preparing to start Air Quillet");
    RedrawStartup();
    Sleep(kStatusPauseMs);
    m_titleText = GetTitleText(0);

    m_metricsTaken = SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof m_startMetrics, &m_startMetrics, 0);
    m_changedMetrics = m_startMetrics;
    if (InputMode == INPUT_TOUCH) {
        m_changedMetrics.iScrollWidth = 40;
        SystemParametersInfo(SPI_SETNONCLIENTMETRICS, sizeof m_changedMetrics, &m_changedMetrics, SPIF_SENDCHANGE);
        // A wide bar left behind by a crash is not what comes back at exit.
        if (m_startMetrics.iScrollWidth >= 40)
            m_startMetrics.iScrollWidth = 16;
    }

    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();

    // The lightbar first: with the on-screen lightbar it skips its self-test, which the I/O
    // thread would otherwise begin at once.
    g_Lightbar.Initialize();
    g_PPIO.Start();
    if (Z3_Intensity < 1 || Z3_Intensity > 100)
        Z3_Intensity = 20;
    m_weatherDevice = SWeather::Instance();

    DeleteStartupWindow();

    if (m_auxPortDevice == AUXPORT_NMEA_OUTPUT)
        OpenAuxPort();
    if (LB_VBL)
        if (auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd))
            frame->ShowVirtualLightbar();
    return true;
}

int CVelmoraApp::ExitInstance()
{
    g_PPIO.Stop();
    CloseAuxPort();
    if (InputMode == INPUT_TOUCH && m_metricsTaken)
        SystemParametersInfo(SPI_SETNONCLIENTMETRICS, sizeof m_startMetrics, &m_startMetrics, SPIF_SENDCHANGE);
    m_auxPortDevice = m_savedAuxPortDevice;

    // A start refused before the settings were read has nothing of its own to write, and must
    // not overwrite what the running copy keeps.
    if (m_settingsRead) {
        LoadSaveApplicationSection(0);
        LoadSaveHqSettings(0);
        LoadSaveRv2Settings(false);
    }
    // A map view still here (its frame never went) has its flow cycle read the device: the
    // cycle is over first.
    if (CVelmoraView* view = g_pView)
        view->CloseFlowTimer();
    if (SGps* gps = g_pGps.exchange(nullptr))
        delete gps;
    ReleaseLaserDevice();
    if (m_settingsRead)
        SaveIniBackup();
    m_instanceMutex.reset();
    if (m_cmdNS == 0)
        ShutdownWindows();

    g_DialogFont.DeleteObject();
    m_dialogFont20.DeleteObject();
    m_settingsRead = false;
    m_metricsTaken = false;
    return CWinApp::ExitInstance();
}

void CVelmoraApp::FindTransferFolder()
{
    if (MakeFolderTree(kDropBox)) {
        WIN32_FIND_DATA found;
        // The pattern matches without regard to case, so the name is the unit's in whatever
        // case a stick brought it.
        HANDLE find = FindFirstFile(JoinPath(kDropBox, std::string(kTransferPrefix) + "*"), &found);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                    continue;
                m_unitIdentifier = found.cFileName;
                m_transferFolder = JoinPath(kDropBox, found.cFileName) + "\\";
                m_transferFolderFound = 1;
                break;
            } while (FindNextFile(find, &found));
            FindClose(find);
        }
    }
    if (!m_transferFolderFound) {
        const std::string& identity = g_HqSettings.m_identity;
        m_unitIdentifier = "CorvaneQV_" + (identity.size() > 11 ? identity.substr(11, 4) : std::string());
    }
}

void CVelmoraApp::LoadLanguageTables()
{
    g_MsgTable.SetSectionNames(g_MsgSectionNames);
    g_MsgTable.UnloadAll();
    g_MsgTable.SetEnglishFile(JoinPath(m_messageFolder, "ENGLISH.MSG"));
    const std::string path = GetLanguageFilePath(m_language);
    m_languageFile = path;
    g_MsgTable.SetFileName(path);
    g_MsgTable.LoadSection(path, "", 0, true);
}

bool CVelmoraApp::IsDrivePresent(int index)
{
    return index >= 0 && index < 32 && ((GetLogicalDrives() >> index) & 1u) != 0;
}

int CVelmoraApp::ShowSystemError(uint32_t code)
{
    return ShowMessageBox(FormatSystemMessage(code), 0, 1, 1);
}

int CVelmoraApp::LoadLanguage(const std::string& language)
{
    return g_MsgTable.LoadFile(GetLanguageFilePath(language), false);
}

void CVelmoraApp::ShowStartupStatus(const std::string& text)
{
    if (m_pStartSky)
        m_pStartSky->SetStatusText(text);
}

void CVelmoraApp::RedrawStartup()
{
    if (m_pStartSky && m_pStartSky->m_hWnd) {
        m_pStartSky->Invalidate();
        m_pStartSky->UpdateWindow();
    }
}

void CVelmoraApp::DeleteStartupWindow()
{
    delete m_pStartSky;
    m_pStartSky = nullptr;
}

int CVelmoraApp::BringUpGpsReceiver()
{
    GpsBringUp bringUp(m_bringUpPort, m_bringUpTiming);
    int result = -1;
    if (bringUp.NegotiateGpsBaud(GpsBringUp::kReceiverBaud) == 0) {
        bringUp.SelectDifferentialMode(m_differentialSource);
        ShowStartupStatus("GPS Receiver PORT OK");
        result = 0;
    } else {
        ShowStartupStatus("Possible GPS Receiver Error");
    }
    Sleep(kStatusPauseMs);
    m_bringUpPort.Close();
    return result;
}

std::string CVelmoraApp::GetTitleText(int)
{
    return plat::Format(g_MsgTable.Get(MSG_PROMPT, 30011), m_versionInfo.FormatProductVersion(0));
}

bool CVelmoraApp::GetCurrentFix(SPosGps& out)
{
    SGps* gps = g_pGps.load();
    return gps && gps->GetProjectedFix(out);
}

int CVelmoraApp::GetGpsStatus() const
{
    SGps* gps = g_pGps.load();
    return (!gps || gps->GetStatus() == GPSFIX_STALE) ? GPSFIX_STALE : 0;
}

void CVelmoraApp::SetGpsPortName(const std::string& name)
{
    std::lock_guard lock(m_gpsPortMutex);
    m_gpsPortName = name;
}

std::string CVelmoraApp::GetGpsPortName() const
{
    std::lock_guard lock(m_gpsPortMutex);
    return m_gpsPortName;
}

int CVelmoraApp::OpenAuxPort()
{
    if (m_auxPortOpen)
        return SCOMM_OK;
    int result = SCOMM_OK;
    for (int attempt = 0; attempt < kAuxOpenAttempts; ++attempt) {
        if (attempt > 0)
            Sleep(kAuxOpenRetryMs);
        std::lock_guard lock(m_auxPortMutex);
        result = m_auxPort.Open(kAuxPort, kAuxBaud, u'N', 8, 1, false);
        if (result == SCOMM_OK) {
            m_auxPortOpen = 1;
            break;
        }
    }
    return result;
}

// The line goes out through a buffer of 128 characters: a text too long for it together with
// CR LF and the terminator is dropped whole.
int CVelmoraApp::WriteAuxPort(const std::string& text)
{
    if (!m_auxPortOpen)
        return -1;
    // A line cut short would reach the device with a checksum that no longer fits it, joined to
    // the next sentence: it is not sent at all.
    if (text.size() > kAuxLineBuffer - 3)
        return -1;
    const std::string line = text + "\r\n";
    std::lock_guard lock(m_auxPortMutex);
    return m_auxPort.Write(line.data(), static_cast<uint32_t>(line.size()), nullptr, 0);
}

void CVelmoraApp::CloseAuxPort()
{
    if (!m_auxPortOpen)
        return;
    std::lock_guard lock(m_auxPortMutex);
    if (m_auxPort.IsOpen())
        m_auxPort.Close();
}

bool CVelmoraApp::GetHQStatus()
{
    return g_HqSettings.HQStatus.load() != 0;
}
