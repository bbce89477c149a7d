// The application's configuration files: Ornwell.ini and its backup, Ornwell2.ini, OrnwellHQ.ini
// and the [Application] section, and the device master configuration's defaults.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/CVelmoraApp.h"
#include "app/HqSettings.h"
#include "app/MasterConfig.h"
#include "flow/Rv2Settings.h"
#include "foundation/PathHelpers.h"
#include "foundation/SMsg.h"
#include "guidance/BlockText.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/Format.h"
#include "platform/kernel/PrivateProfile.h"
#include "platform/kernel/WinPath.h"

namespace {

constexpr uint32_t kTextBuffer = 260;
constexpr const char* kHqSection = "HQ Data";

std::string DataFile(const char* name)
{
    return std::string(CVelmoraApp::kDataFolder) + name;
}

// The copy of Ornwell.ini kept beside the program for a data folder that lost it.
std::string BackupFile(const std::string& programFolder)
{
    return plat::Format("%s\\OrnwellBackup.ini", programFolder);
}

bool FileExists(const std::string& path)
{
    const uint32_t attributes = GetFileAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The [HQ Data] keys in the order a new file holds them, with their values there.
struct HqDefault {
    const char* key;
    const char* value;
};
constexpr HqDefault kHqNewFile[] = {
    {"HQStatus", "0"},
    {"HQConnection", "CEL"},
    {"IMEI", HqSettings::kDefaultIdentity},
    {"HQIP", HqSettings::kNewFileServer},
    {"HQPort", HqSettings::kDefaultPort},
    {"AerialMsgRate", "5"},
    {"JobMsgRate", "30"},
    {"IPJobMsgRate", "60"},
    {"HQGSMsg", "OFF"},
    {"HQAreaSprayedMsg", "OFF"},
    {"HQFlowMsg", "OFF"},
    {"HQWindMsg", "OFF"},
    {"WTotModemBytes", "0"},
};

constexpr const char* kConnectionNames[] = {"CEL", "SAT", "AUTO"};

// The sections of Ornwell.ini that every exit writes, so every saved profile has them.
const std::vector<const char*> kEverySavedSection = {"Application", "SwathDoc", "Units", "PWX", "SwathView", "Pattern",
                                                     "ParPort IO"};
// The sections of Ornwell2.ini, every one written at every start.
const std::vector<const char*> kOrnwell2Sections = {"Application", "SwathDoc", "RV2"};

bool HoldsKeyIn(const std::string& file, const std::vector<const char*>& sections)
{
    for (const char* section : sections)
        if (!GetPrivateProfileKeyNames(section, file).empty())
            return true;
    return false;
}

// A key's value in a new file: what a file without the key (or one that cannot be read) gives.
const char* HqDefaultOf(const char* key)
{
    for (const HqDefault& row : kHqNewFile)
        if (plat::EqualNoCase(row.key, key))
            return row.value;
    return "";
}

std::string ReadHqText(const char* key, const std::string& file)
{
    return GetPrivateProfileString(kHqSection, key, HqDefaultOf(key), file, kTextBuffer);
}

int32_t ReadHqInt(const char* key, const std::string& file)
{
    return GetPrivateProfileInt(kHqSection, key, std::atoi(HqDefaultOf(key)), file);
}

// An ON/OFF flag: an unknown text keeps the value.
void ReadOnOff(const char* key, uint8_t& flag, const std::string& file)
{
    const std::string text = ReadHqText(key, file);
    if (plat::EqualNoCase(text, "ON"))
        flag = 1;
    else if (plat::EqualNoCase(text, "OFF"))
        flag = 0;
}

}  // namespace

void CVelmoraApp::LoadSaveApplicationSection(int mode)
{
    // The table's rows point at plain ints; the atomics go through copies.
    int32_t diff = m_differentialSource;
    int32_t userInput = InputMode;
    int32_t auxPort = m_auxPortDevice;
    const int32_t iniVersionRead = m_iniVersion;
    if (mode != 1) {
        m_iniVersion = 4;
        m_versionText = GetTitleText(0);
    }
    const INIITEM table[] = {
        {"Application", INI_SECTION, nullptr, nullptr, 0, 0, nullptr, nullptr},
        {"INI_Version", INI_INT, &m_iniVersion, "0", 0, 0, nullptr, nullptr},
        {"App_Version", INI_CSTRING, &m_versionText, "0.0.0", 0, 0, nullptr, nullptr},
        {"Language", INI_CSTRING, &m_language, "English", 0, 0, nullptr, nullptr},
        {"DesktopTest", INI_BOOL, &m_desktopTest, "N", 0, 0, nullptr, nullptr},
        {"Diff", INI_INT, &diff, "1", 0, 0, nullptr, nullptr},
        {"UserInput", INI_INT, &userInput, "1", 0, 0, nullptr, nullptr},
        {"COM4", INI_INT, &auxPort, "0", 0, 0, nullptr, nullptr},
        {"LB_Type", INI_INT, &LB_Type, "0", 0, 0, nullptr, nullptr},
        {"LB_DIM", INI_INT, &LB_DIM, "0", 0, 0, nullptr, nullptr},
        {"LB_DIM_OVR", INI_BOOL, &LB_DIM_OVR, "N", 0, 0, nullptr, nullptr},
        {nullptr, INI_SECTION, nullptr, nullptr, 0, 0, nullptr, nullptr},
    };
    if (mode != 1) {
        m_IniFile.WriteTable(table);
        m_iniVersion = iniVersionRead;
        return;
    }
    m_IniFile.ReadTable(table);
    m_differentialSource = diff;
    InputMode = userInput;
    m_auxPortDevice = auxPort;
}

bool CVelmoraApp::HoldsProgramSettings(const std::string& file)
{
    // A file with no key in any section every exit writes (empty, binary, zeroed by a power
    // cut, cut short, its line ends lost) holds no settings of the pilot.
    return HoldsKeyIn(file, kEverySavedSection);
}

CVelmoraApp::SettingsDamage CVelmoraApp::DamageOf(const std::string& file, const std::vector<const char*>& sections)
{
    if (GetFileAttributes(file) == INVALID_FILE_ATTRIBUTES)
        return SettingsDamage::None;
    if (!HoldsKeyIn(file, sections))
        return SettingsDamage::All;
    if (plat::IsProfileWhole(file))
        return SettingsDamage::None;
    return plat::ProfileDamageMayHaveLostValues(file) ? SettingsDamage::Some : SettingsDamage::NoValueLost;
}

bool CVelmoraApp::ReadsAsOwnSettings(const std::string& file, const std::string& backup)
{
    // A power cut or a copy cut short leaves a file that still holds some sections: its keys
    // after the damage would quietly take their defaults. Only the sections every exit writes
    // are missed: a file the pilot copied in from another unit lacks this one's others.
    if (!FileExists(file) || DamageOf(file, kEverySavedSection) != SettingsDamage::None)
        return false;
    if (backup.empty())
        return true;
    for (const char* section : kEverySavedSection)
        if (!GetPrivateProfileKeyNames(section, backup).empty() && GetPrivateProfileKeyNames(section, file).empty())
            return false;
    return true;
}

void CVelmoraApp::RestoreIniFromBackup()
{
    m_profileState = 2;
    m_profileDamage = SettingsDamage::None;
    m_profileRestored = false;
    m_profileFile = DataFile("Ornwell.ini");
    const std::string backup = BackupFile(m_programFolder);
    const bool backupGood = ReadsAsOwnSettings(backup, "");
    if (FileExists(m_profileFile)) {
        if (ReadsAsOwnSettings(m_profileFile, backupGood ? backup : ""))
            return;
        // Not damaged, it lacks a section the backup has: that section's keys take defaults.
        m_profileDamage = DamageOf(m_profileFile, kEverySavedSection);
        if (m_profileDamage == SettingsDamage::None)
            m_profileDamage = SettingsDamage::Some;
    }
    if (backupGood)
        m_profileRestored = CopyFile(backup, m_profileFile, false) && m_profileDamage != SettingsDamage::None;
    else if (m_profileDamage == SettingsDamage::None)
        CopyFile(backup, m_profileFile, true);
    if (!HoldsProgramSettings(m_profileFile))
        m_profileState = 0;
}

void CVelmoraApp::FindSettingsDamage()
{
    m_rv2FileDamage = DamageOf(DataFile("OrnwellRV2Liq.ini"), Rv2Settings::SectionNames());
    m_ornwell2Damage = DamageOf(DataFile("Ornwell2.ini"), kOrnwell2Sections);
    m_hqFileDamage = DamageOf(DataFile("OrnwellHQ.ini"), {kHqSection});
}

std::string CVelmoraApp::DamagedSettingsNotice() const
{
    // Two lines for each file, in the order they are read: the longest name and what became
    // of it do not fit the map's notice panel on one.
    std::string notice;
    const auto tell = [&notice](const std::string& line) {
        notice += (notice.empty() ? "" : "\r\n") + line;
    };
    const auto told = [&tell](const char* file, SettingsDamage damage) {
        if (damage == SettingsDamage::NoValueLost)
            tell(plat::Format(g_MsgTable.Get(MSG_PROMPT, 30114), file));
        else if (damage == SettingsDamage::Some)
            tell(plat::Format(g_MsgTable.Get(MSG_PROMPT, 30112), file));
        else if (damage == SettingsDamage::All)
            tell(plat::Format(g_MsgTable.Get(MSG_PROMPT, 30113), file));
    };
    if (m_profileRestored)
        tell(plat::Format(g_MsgTable.Get(MSG_PROMPT, 30111), "Ornwell.ini"));
    else
        told("Ornwell.ini", m_profileDamage);
    told("OrnwellRV2Liq.ini", m_rv2FileDamage);
    told("Ornwell2.ini", m_ornwell2Damage);
    told("OrnwellHQ.ini", m_hqFileDamage);
    return notice;
}

void CVelmoraApp::SaveIniBackup()
{
    // Only settings that read whole replace a good backup: a profile damaged by something else
    // while the program ran would spoil the good copy, which the next start restores instead.
    // With no good backup the damage serves nothing: the settings are written whole (what could
    // be read, and the program's own values, which the exit has just written), so that they read
    // whole at the next start and the backup is made.
    const std::string profile = DataFile("Ornwell.ini");
    const std::string backup = BackupFile(m_programFolder);
    const bool backupGood = ReadsAsOwnSettings(backup, "");
    if (!backupGood)
        plat::WriteProfileKeys(profile, {}, plat::ProfileDamage::Dropped);
    if (ReadsAsOwnSettings(profile, backupGood ? backup : "")) {
        CopyFile(profile, backup, false);
        return;
    }
    std::fprintf(stderr, "velmora: %s does not read as whole settings; %s kept as it was\n",
                 plat::NativePath(profile).c_str(), plat::NativePath(backup).c_str());
}

void CVelmoraApp::LoadOrnwell2Settings()
{
    const std::string file = DataFile("Ornwell2.ini");
    m_differentialSource = GetPrivateProfileInt("Application", "Diff", 1, file) != 0 ? DIFF_WAAS : DIFF_QFIX;
    InputMode = GetPrivateProfileInt("Application", "UserInput", 1, file) != 0 ? INPUT_TOUCH : INPUT_KEYPAD;
    m_pilotName = GetPrivateProfileString("SwathDoc", "Pilot Name", "", file, kTextBuffer);
    m_flowCtrlFamily = GetPrivateProfileInt("RV2", "CpuFlowOpMode", 0, file);
    switch (m_flowCtrlFamily) {
    case 0:
        m_rv2Variant = 0;
        break;
    case 3:
        m_rv2Variant = 1;
        break;
    case 1:
        m_rv2Variant = 2;
        break;
    default:  // the serial controllers keep whatever variant was chosen
        break;
    }
    m_rv2TargetMode = GetPrivateProfileInt("RV2", "RV2TargetMode", 0, file);
}

void CVelmoraApp::SaveOrnwell2Settings()
{
    plat::WriteProfileKeys(DataFile("Ornwell2.ini"),
                           {{"Application", "Diff", m_differentialSource != 0 ? "1" : "0"},
                            {"Application", "UserInput", InputMode != 0 ? "1" : "0"},
                            {"SwathDoc", "Pilot Name", m_pilotName.empty() ? "N/A" : m_pilotName},
                            {"RV2", "CpuFlowOpMode", plat::Format("%d", m_flowCtrlFamily.load())},
                            {"RV2", "RV2TargetMode", plat::Format("%d", m_rv2TargetMode)}},
                           plat::ProfileDamage::Dropped);
}

void CVelmoraApp::LoadSaveHqSettings(int mode)
{
    const std::string file = DataFile("OrnwellHQ.ini");
    if (!FileExists(file)) {
        // Written whole in one go, so a power cut never leaves half the keys.
        std::string text = std::string("[") + kHqSection + "]\r\n";
        for (const HqDefault& row : kHqNewFile)
            text += std::string(row.key) + "=" + row.value + "\r\n";
        plat::WriteFileAtomically(file, text);
    }
    HqSettings& hq = g_HqSettings;
    if (mode == 1) {
        hq.HQStatus = ReadHqInt("HQStatus", file);
        const std::string connection = ReadHqText("HQConnection", file);
        for (int i = 0; i < 3; ++i)
            if (plat::EqualNoCase(connection, kConnectionNames[i]))
                hq.HQConnection = i;
        hq.m_identity = ReadHqText("IMEI", file);
        hq.m_serverAddress = ReadHqText("HQIP", file);
        hq.m_serverPort = ReadHqText("HQPort", file);
        hq.AerialMsgRate = ReadHqInt("AerialMsgRate", file);
        hq.JobMsgRate = ReadHqInt("JobMsgRate", file);
        hq.IPJobMsgRate = ReadHqInt("IPJobMsgRate", file);
        ReadOnOff("HQGSMsg", hq.HQGSMsg, file);
        ReadOnOff("HQAreaSprayedMsg", hq.HQAreaSprayedMsg, file);
        ReadOnOff("HQFlowMsg", hq.HQFlowMsg, file);
        ReadOnOff("HQWindMsg", hq.HQWindMsg, file);
        m_modemByteTotal = ReadHqInt("WTotModemBytes", file);
        return;
    }
    const int connection = hq.HQConnection;
    const auto onOff = [](uint8_t flag) { return flag ? "ON" : "OFF"; };
    std::vector<plat::ProfileKey> keys = {{kHqSection, "HQStatus", hq.HQStatus != 0 ? "1" : "0"}};
    if (connection >= 0 && connection < 3)
        keys.push_back({kHqSection, "HQConnection", kConnectionNames[connection]});
    keys.insert(keys.end(), {{kHqSection, "IMEI", hq.m_identity},
                             {kHqSection, "HQIP", hq.m_serverAddress},
                             {kHqSection, "HQPort", hq.m_serverPort},
                             {kHqSection, "AerialMsgRate", plat::Format("%d", hq.AerialMsgRate)},
                             {kHqSection, "JobMsgRate", plat::Format("%d", hq.JobMsgRate)},
                             {kHqSection, "IPJobMsgRate", plat::Format("%d", hq.IPJobMsgRate)},
                             {kHqSection, "HQGSMsg", onOff(hq.HQGSMsg)},
                             {kHqSection, "HQAreaSprayedMsg", onOff(hq.HQAreaSprayedMsg)},
                             {kHqSection, "HQFlowMsg", onOff(hq.HQFlowMsg)},
                             {kHqSection, "HQWindMsg", onOff(hq.HQWindMsg)},
                             {kHqSection, "WTotModemBytes", plat::Format("%d", m_modemByteTotal.load())}});
    plat::WriteProfileKeys(file, keys, plat::ProfileDamage::Dropped);
}

void CVelmoraApp::LoadSaveRv2Settings(bool read)
{
    const std::string file = DataFile("OrnwellRV2Liq.ini");
    if (read)
        g_Rv2Settings.Load(file);
    else
        g_Rv2Settings.Save(file);
}

void CVelmoraApp::PrepareTelemetryIdentity()
{
    if (m_unitSerial.empty())
        return;
    std::string serial = TrimBlockText(m_unitSerial.substr(0, 17));
    std::string identity = "KJ7";
    for (char c : serial)
        if (c != '-')
            identity += c;
    const std::string file = DataFile("OrnwellHQ.ini");
    if (!FileExists(file))
        LoadSaveHqSettings(1);
    WritePrivateProfileString(kHqSection, "IMEI", identity.c_str(), file);
    g_HqSettings.m_identity = identity;
}

void CVelmoraApp::SetDefaultDevicePorts()
{
    g_MasterConfig.SetDefaultDevicePorts();
}

std::string CVelmoraApp::GetLanguageFilePath(const std::string& language) const
{
    std::string path = JoinPath(m_messageFolder, language);
    return ChangeExtension(path, ".msg");
}
