#pragma once
// The language message tables: every text the pilot sees is looked up here by section and
// number. The current language's message file is read section by section on first use; a text
// it lacks comes from the English file ("ENGLISH.MSG", cached once found), and a text missing
// there too shows as "@[section:number]". Dialogs unload their section when they close.
//
// One lock guards every operation, so the user-interface thread, the draw thread and the flow
// cycle can look texts up while a dialog unloads a section or the language changes. Texts are
// returned by value for the same reason.
//
// Message files: one entry per line, "number, maxlen, text" (maxlen below 1 means 299; a text
// in double quotes ends at the next unescaped quote; \" \\ \n \t are escapes, any other
// backslash pair is dropped; at most maxlen characters are read and 301 stored), under section
// headers "[NAME]". Lines that are empty or start with '*' or ';' are comments.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

enum MSGSECTION : uint16_t {
    MSG_MAIN = 0,
    MSG_SETUP = 1,
    MSG_VIEW = 2,
    MSG_INFO = 3,
    MSG_LOG = 4,
    MSG_LIGHTBAR = 5,
    MSG_NAVSYS = 6,
    MSG_SCREEN = 7,
    MSG_DISPLAY = 8,
    MSG_FLOW = 9,
    MSG_GPS = 10,
    MSG_PMAP = 11,
    MSG_POLY = 12,
    MSG_PATTERN = 13,
    MSG_MANUALC = 14,
    MSG_QTXSET = 15,
    MSG_LANGUAGE = 16,
    MSG_PROMPT = 17,
    MSG_SVLDIALOG = 18,
    MSG_BUTTONS = 19,
    MSG_WEATHER = 20,
    MSG_RV2 = 22,
};

// One row of a section-name table; a row with a null name ends the table.
struct MSGSECTIONNAME {
    const char* name;
    uint16_t section;
};

// The application's section-name table, MAIN to RV2, installed at start-up.
extern const MSGSECTIONNAME g_MsgSectionNames[];

constexpr int ERR_MSG_NO_MEMORY = 881;
constexpr int ERR_MSG_NO_SECTION = 884;
constexpr int ERR_MSG_FILE_OPEN = 887;

class SMsg {
public:
    SMsg();
    SMsg(const SMsg&) = delete;
    SMsg& operator=(const SMsg&) = delete;
    virtual ~SMsg();

    // The text of a message: from the current language, else from the English file, else the
    // placeholder "@[section:number]".
    std::string Get(uint16_t section, uint16_t number);
    // The text of a packed text key: section in the high 16 bits, number in the low 16 bits.
    std::string GetPacked(uint32_t key) { return Get(static_cast<uint16_t>(key >> 16), static_cast<uint16_t>(key)); }
    // The packed text key of a message, as dialog focus tables keep it.
    static constexpr uint32_t Key(uint16_t section, uint16_t number)
    {
        return (static_cast<uint32_t>(section) << 16) | number;
    }

    // Installs the section-name table (not owned); until then no section resolves by name.
    void SetSectionNames(const MSGSECTIONNAME* table);
    // Sets the current language file without loading anything.
    void SetFileName(const std::string& path);
    std::string GetFileName() const;
    // The English file that texts missing from another language come from; "ENGLISH.MSG" in
    // the current folder until the program points it at its own folder.
    void SetEnglishFile(const std::string& path);

    // Loads every known section of a file (unloading everything first unless keep); the file
    // becomes the current one. 887 when it cannot be opened (nothing changes), else 0.
    int LoadFile(const std::string& path, bool keep);
    // Loads one section, found by its exact header. The name, when given with section 0,
    // picks the section; otherwise the section number picks the name. 884 unknown section, 887
    // file not opened, -1 header not in the file (the section stays loaded, empty), else 0.
    int LoadSection(const std::string& path, const std::string& name, uint16_t section, bool keep);
    // Whether the section's texts are there, loading them from the given file (or the current
    // one) on first use. A section left empty by a missing header counts as there from the
    // next call on; a file that cannot be opened is tried again next time.
    bool GetSection(uint16_t section, const std::string* path = nullptr);
    // 884 when the section is not loaded, else 0.
    int UnloadSection(uint16_t section);
    int UnloadAll();
    // 884 when no section has the name (prefix rule), else UnloadSection.
    int UnloadSectionByName(const std::string& name);
    // Reads one message straight from a file and adds it to the loaded tables.
    std::optional<std::string> LookupInFile(const std::string& path, const std::string& name, uint16_t section,
                                            uint16_t number);
    // Replaces a loaded text; nothing changes when the section or number is not loaded. 0.
    int ReplaceText(uint16_t section, uint16_t number, const std::string& text);

private:
    using Section = std::unordered_map<uint16_t, std::string>;

    bool GetSectionLocked(uint16_t section, const std::string& path);
    int LoadSectionLocked(const std::string& path, const std::string& name, uint16_t section, bool keep);
    std::optional<std::string> LookupInFileLocked(const std::string& path, const std::string& name,
                                                  uint16_t section, uint16_t number);
    // Section number and header name from the arguments of a section load; false when the
    // section cannot be resolved.
    bool Resolve(const std::string& name, uint16_t& section, std::string& header) const;
    bool NumberFromName(const std::string& name, uint16_t& section) const;
    const char* NameFromNumber(uint16_t section) const;

    mutable std::mutex m_lock;
    std::string m_file = "ENGLISH.MSG";
    std::string m_englishFile = "ENGLISH.MSG";
    std::unordered_map<uint16_t, Section> m_sections;
    const MSGSECTIONNAME* m_sectionNames = nullptr;
};

extern SMsg g_MsgTable;
