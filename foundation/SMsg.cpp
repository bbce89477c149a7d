/*
 * Holds the message texts of the language files as one map of texts per section, each keyed by
 * message number, and fills it from files parsed line by line. Get calls GetSectionLocked, which
 * loads a missing section through LoadSectionLocked, ReadLines, ParseEntry and DecodeText; a text
 * still absent is looked up in the English file with LookupInFileLocked, else a placeholder is
 * returned. Every public method takes m_lock, which is not recursive, and then calls a *Locked
 * helper that expects the lock held, so helpers must never call the public methods. Section names
 * resolve only after SetSectionNames installs a table such as g_MsgSectionNames.
 */
#include "foundation/SMsg.h"

#include <climits>
#include <functional>

#include "foundation/CStdioFileEx.h"
#include "platform/kernel/Format.h"
#include "platform/kernel/WinPath.h"

// NumberFromName takes the first row whose name begins the header, so the row order decides ties;
// section 21 has no row, so NameFromNumber(21) is null and loading it by number fails with 884.
const MSGSECTIONNAME g_MsgSectionNames[] = {
    {"MAIN", MSG_MAIN},         {"SETUP", MSG_SETUP},         {"VIEW", MSG_VIEW},
    {"INFO", MSG_INFO},         {"LOG", MSG_LOG},             {"LIGHTBAR", MSG_LIGHTBAR},
    {"NAVSYS", MSG_NAVSYS},     {"SCREEN", MSG_SCREEN},       {"DISPLAY", MSG_DISPLAY},
    {"FLOW", MSG_FLOW},         {"GPS", MSG_GPS},             {"PMAP", MSG_PMAP},
    {"POLY", MSG_POLY},         {"PATTERN", MSG_PATTERN},     {"MANUALC", MSG_MANUALC},
    {"QTXSET", MSG_QTXSET},     {"LANGUAGE", MSG_LANGUAGE},   {"PROMPT", MSG_PROMPT},
    {"SVLDIALOG", MSG_SVLDIALOG}, {"BUTTONS", MSG_BUTTONS},   {"WEATHER", MSG_WEATHER},
    {"RV2", MSG_RV2},           {nullptr, 0},
};

SMsg g_MsgTable;

namespace {

// Longest text kept, in characters. A longer maxlen in a file is read only this far.
constexpr size_t kMaxStoredChars = 301;
// Used when the maxlen field is below 1, including a field with no digits, which reads as 0.
constexpr int kDefaultMaxLen = 299;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string StripLeading(const std::string& line)
{
    size_t start = 0;
    while (start < line.size() && IsSpace(line[start]))
        ++start;
    return line.substr(start);
}

std::string Strip(const std::string& line)
{
    std::string text = StripLeading(line);
    size_t end = text.size();
    while (end > 0 && IsSpace(text[end - 1]))
        --end;
    text.resize(end);
    return text;
}

// Takes an already stripped line, so a blank or all-space line counts as a comment and is skipped.
bool IsComment(const std::string& stripped)
{
    return stripped.empty() || stripped[0] == '*' || stripped[0] == ';';
}

bool IsHeader(const std::string& stripped)
{
    return !stripped.empty() && stripped[0] == '[';
}

// The text after '[' up to the first ']', or to the end of the line without one.
std::string HeaderName(const std::string& header)
{
    // "[SETUP]" gives find at 6 and substr(1, 5), "SETUP"; "[SETUP" gives npos and so "SETUP" too;
    // callers pass only lines that IsHeader accepted.
    const size_t close = header.find(']', 1);
    return header.substr(1, close == std::string::npos ? std::string::npos : close - 1);
}

// The integer at pos as atoi reads it: a sign, then digits. Kept modulo 2^32, which leaves the
// low 16 bits exact whatever the length of the number.
uint32_t LeadingNumber(const std::string& text, size_t pos)
{
    // "70000" gives 70000, which ParseEntry cuts to 16 bits as 4464; "-1" gives 0xFFFFFFFF and so
    // entry 65535; a line without leading digits gives 0.
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+'))
        negative = text[pos++] == '-';
    uint32_t value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')
        value = value * 10 + static_cast<uint32_t>(text[pos++] - '0');
    return negative ? 0u - value : value;
}

// The same, held within the range of an int.
int LeadingInt(const std::string& text, size_t pos)
{
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+'))
        negative = text[pos++] == '-';
    // Held in long long and clamped each step, so the product never overflows; a negative value
    // ends at -INT_MAX, which ParseEntry treats like any value below 1.
    long long value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos++] - '0');
        if (value > INT_MAX)
            value = INT_MAX;
    }
    return static_cast<int>(negative ? -value : value);
}

size_t SkipSpaces(const std::string& text, size_t pos)
{
    while (pos < text.size() && IsSpace(text[pos]))
        ++pos;
    return pos;
}

// Bytes of the UTF-8 character that starts at pos (1 for a stray byte), within the text.
size_t CharLength(const std::string& text, size_t pos)
{
    // ASCII and stray continuation bytes (below 0xC0) and bytes from 0xF8 up count as one byte; a
    // sequence cut off by the end of the text is shortened to what remains. Callers keep pos below
    // the size.
    const unsigned char lead = static_cast<unsigned char>(text[pos]);
    size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : 1;
    if (pos + length > text.size())
        length = text.size() - pos;
    return length;
}

// The text field from pos: quoted or not, escapes resolved, at most maxLen characters read
// (the opening quote not counted) and at most kMaxStoredChars kept.
std::string DecodeText(const std::string& line, size_t pos, int maxLen)
{
    // examined counts bytes-as-characters read, a backslash and its partner counting two; stored
    // counts characters kept, "\r\n" counting two. For "a\"b" quoted: a, then the escape gives ",
    // then b, then the closing quote stops, giving a"b.
    const bool quoted = pos < line.size() && line[pos] == '"';
    if (quoted)
        ++pos;
    std::string text;
    size_t stored = 0;
    int examined = 0;
    auto keep = [&](const std::string& piece, size_t chars) {
        // A piece that would pass the limit is dropped whole and stored is set to the limit, which
        // ends the loop: with 300 stored, a \n needing 2 is not kept, so no half line break is
        // ever stored.
        if (stored + chars <= kMaxStoredChars) {
            text += piece;
            stored += chars;
        } else {
            stored = kMaxStoredChars;
        }
    };
    while (pos < line.size() && examined < maxLen && stored < kMaxStoredChars) {
        const char c = line[pos];
        if (quoted && c == '"')
            break;
        if (c != '\\') {
            const size_t length = CharLength(line, pos);
            keep(line.substr(pos, length), 1);
            pos += length;
            ++examined;
            continue;
        }
        // A backslash: its partner must be read too, else both go.
        if (++examined >= maxLen || pos + 1 >= line.size())
            break;
        const char next = line[pos + 1];
        ++examined;
        switch (next) {
        case '"': keep("\"", 1); break;
        case '\\': keep("\\", 1); break;
        case 'n': keep("\r\n", 2); break;
        case 't': keep("\t", 1); break;
        default: break;  // an unknown escape drops both characters
        }
        // Skips the backslash and the whole partner character, so a multibyte partner of an
        // unknown escape is dropped entirely.
        pos += 1 + CharLength(line, pos + 1);
    }
    return text;
}

// One entry line: number, maxlen, text. Every line gives an entry, however malformed.
void ParseEntry(const std::string& line, uint16_t& number, std::string& text)
{
    // "12, 0, Hello" gives number 12, maxLen 299 and text "Hello"; "5" alone gives entry 5 with
    // empty text. The second comma is searched from maxLenAt, past the first one.
    number = static_cast<uint16_t>(LeadingNumber(line, 0));
    text.clear();
    size_t comma = line.find(',');
    if (comma == std::string::npos)
        return;
    const size_t maxLenAt = SkipSpaces(line, comma + 1);
    int maxLen = LeadingInt(line, maxLenAt);
    if (maxLen < 1)
        maxLen = kDefaultMaxLen;
    comma = line.find(',', maxLenAt);
    if (comma == std::string::npos)
        return;
    text = DecodeText(line, SkipSpaces(line, comma + 1), maxLen);
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    return plat::EqualNoCase(a, b);
}

// The file's name without folder and extension.
std::string FileTitle(const std::string& path)
{
    // "C:\\lang\\German.msg" gives "German"; only the last dot is cut.
    const size_t slash = path.find_last_of("\\/:");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.resize(dot);
    return name;
}

// Reads the lines of a message file; false when it cannot be opened. The reader returns false
// to stop early. A read error ends the file like its end would.
bool ReadLines(const std::string& path, const std::function<bool(const std::string&)>& reader)
{
    // The result tells only whether the file opened: a reader that stops early or a read exception
    // still gives true.
    CStdioFileEx file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeText))
        return false;
    try {
        std::string line;
        while (file.ReadString(line))
            if (!reader(line))
                break;
    } catch (const CFileException&) {
    }
    file.Abort();
    return true;
}

}  // namespace

SMsg::SMsg() = default;

// Takes m_lock, so the global instance must not be destroyed while another thread still uses it.
SMsg::~SMsg()
{
    UnloadAll();
}

// GetSectionLocked always uses m_file; when that file cannot be opened, each Get tries it again
// until the section exists.
std::string SMsg::Get(uint16_t section, uint16_t number)
{
    std::lock_guard<std::mutex> lock(m_lock);
    GetSectionLocked(section, m_file);
    auto table = m_sections.find(section);
    if (table != m_sections.end()) {
        auto text = table->second.find(number);
        if (text != table->second.end())
            return text->second;
    }
    // The English lookup is skipped when the current file's title is ENGLISH in any case. A text
    // it finds is stored in m_sections, which also creates the section entry, so later Gets find
    // it without reading the file and GetSectionLocked no longer loads that section.
    if (!EqualNoCase(FileTitle(m_file), "ENGLISH")) {
        if (std::optional<std::string> english = LookupInFileLocked(m_englishFile, "", section, number))
            return *english;
    }
    // Texts from message files are outside input, so even the placeholder goes through the
    // checked formatter.
    return plat::Format("@[%u:%u]", section, number);
}

void SMsg::SetSectionNames(const MSGSECTIONNAME* table)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_sectionNames = table;
}

void SMsg::SetFileName(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_file = path;
}

std::string SMsg::GetFileName() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_file;
}

void SMsg::SetEnglishFile(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_englishFile = path;
}

// Lines before the first header go to MAIN; a header that matches no known name sets current to
// null, so its entries are dropped until the next known header. For a repeated number the later
// line wins, and with keep the loaded texts replace existing ones of the same number.
int SMsg::LoadFile(const std::string& path, bool keep)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Read into a fresh set first: a file that cannot be opened changes nothing.
    std::unordered_map<uint16_t, Section> loaded;
    Section* current = nullptr;
    bool beforeFirstHeader = true;
    const bool opened = ReadLines(path, [&](const std::string& raw) {
        const std::string line = Strip(raw);
        if (IsComment(line))
            return true;
        if (IsHeader(line)) {
            beforeFirstHeader = false;
            uint16_t section = 0;
            // Several headers that resolve to one section all add into the same map.
            current = NumberFromName(HeaderName(line), section) ? &loaded[section] : nullptr;
            return true;
        }
        if (beforeFirstHeader)
            current = &loaded[MSG_MAIN];
        if (current) {
            uint16_t number = 0;
            std::string text;
            ParseEntry(line, number, text);
            (*current)[number] = std::move(text);
        }
        return true;
    });
    if (!opened)
        return ERR_MSG_FILE_OPEN;
    if (!keep)
        m_sections.clear();
    for (auto& [section, texts] : loaded) {
        Section& table = m_sections[section];
        for (auto& [number, text] : texts)
            table[number] = std::move(text);
    }
    m_file = path;
    return 0;
}

int SMsg::LoadSection(const std::string& path, const std::string& name, uint16_t section, bool keep)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return LoadSectionLocked(path, name, section, keep);
}

// Expects m_lock held. Unlike LoadFile, the header must match exactly, with case, so "[setup]" is
// not found for SETUP. Reading stops at the next header, so a later repeat of the same header is
// not read.
int SMsg::LoadSectionLocked(const std::string& path, const std::string& name, uint16_t section, bool keep)
{
    std::string header;
    if (!Resolve(name, section, header))
        return ERR_MSG_NO_SECTION;
    bool found = false;
    Section texts;
    const bool opened = ReadLines(path, [&](const std::string& raw) {
        if (!found) {
            // The search strips only leading white space and wants the name exactly.
            const std::string line = StripLeading(raw);
            found = IsHeader(line) && HeaderName(line) == header;
            return true;
        }
        const std::string line = Strip(raw);
        if (IsHeader(line))
            return false;
        if (!IsComment(line)) {
            uint16_t number = 0;
            std::string text;
            ParseEntry(line, number, text);
            texts[number] = std::move(text);
        }
        return true;
    });
    if (!opened)
        return ERR_MSG_FILE_OPEN;
    // Reached also when the header was missing, so the section is created (and emptied unless
    // keep) before -1 is returned.
    Section& table = m_sections[section];
    if (!keep)
        table.clear();
    for (auto& [number, text] : texts)
        table[number] = std::move(text);
    return found ? 0 : -1;
}

bool SMsg::GetSection(uint16_t section, const std::string* path)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return GetSectionLocked(section, path ? *path : m_file);
}

bool SMsg::GetSectionLocked(uint16_t section, const std::string& path)
{
    // A section that exists but is empty counts as loaded and is not read again.
    if (m_sections.count(section))
        return true;
    return LoadSectionLocked(path, "", section, false) == 0;
}

int SMsg::UnloadSection(uint16_t section)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_sections.erase(section) ? 0 : ERR_MSG_NO_SECTION;
}

int SMsg::UnloadAll()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_sections.clear();
    return 0;
}

int SMsg::UnloadSectionByName(const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_lock);
    uint16_t section = 0;
    if (!NumberFromName(name, section))
        return ERR_MSG_NO_SECTION;
    return m_sections.erase(section) ? 0 : ERR_MSG_NO_SECTION;
}

std::optional<std::string> SMsg::LookupInFile(const std::string& path, const std::string& name, uint16_t section,
                                              uint16_t number)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return LookupInFileLocked(path, name, section, number);
}

// Expects m_lock held. Stops at the first entry with the number, whereas a section load keeps the
// last of a duplicated number. An unopened file or a missing header or entry gives nullopt and
// leaves the tables unchanged.
std::optional<std::string> SMsg::LookupInFileLocked(const std::string& path, const std::string& name,
                                                    uint16_t section, uint16_t number)
{
    std::string header;
    if (!Resolve(name, section, header))
        return std::nullopt;
    bool found = false;
    std::optional<std::string> result;
    ReadLines(path, [&](const std::string& raw) {
        if (!found) {
            const std::string line = StripLeading(raw);
            found = IsHeader(line) && HeaderName(line) == header;
            return true;
        }
        const std::string line = Strip(raw);
        if (IsHeader(line))
            return false;
        if (IsComment(line))
            return true;
        uint16_t entry = 0;
        std::string text;
        ParseEntry(line, entry, text);
        if (entry != number)
            return true;
        result = std::move(text);
        return false;
    });
    if (result)
        m_sections[section][number] = *result;
    return result;
}

int SMsg::ReplaceText(uint16_t section, uint16_t number, const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Only replaces: an unknown section or number adds nothing, and 0 is returned either way.
    auto table = m_sections.find(section);
    if (table != m_sections.end()) {
        auto entry = table->second.find(number);
        if (entry != table->second.end())
            entry->second = text;
    }
    return 0;
}

// A name with a nonzero section is used as the header as given, without checking it against the
// number; a name with section 0 gets its number by the prefix rule; an empty name takes the table
// name, so section MSG_GPS gives header "GPS".
bool SMsg::Resolve(const std::string& name, uint16_t& section, std::string& header) const
{
    if (!name.empty()) {
        header = name;
        return section != 0 || NumberFromName(name, section);
    }
    const char* known = NameFromNumber(section);
    if (!known)
        return false;
    header = known;
    return true;
}

// The first section in table order whose name begins the given name, without regard to case:
// [setup] and [SETUPPAGES] both name SETUP.
bool SMsg::NumberFromName(const std::string& name, uint16_t& section) const
{
    if (!m_sectionNames)
        return false;
    for (const MSGSECTIONNAME* row = m_sectionNames; row->name; ++row) {
        const std::string rowName = row->name;
        // "SETUPPAGES" against row "SETUP": 5 ≤ 10 and the first five characters match, so SETUP;
        // "SET" is shorter than "SETUP" and matches no row.
        if (rowName.size() <= name.size() && EqualNoCase(rowName, name.substr(0, rowName.size()))) {
            section = row->section;
            return true;
        }
    }
    return false;
}

// Returns the first row with the number; null when no table is installed or the number has no row.
const char* SMsg::NameFromNumber(uint16_t section) const
{
    if (!m_sectionNames)
        return nullptr;
    for (const MSGSECTIONNAME* row = m_sectionNames; row->name; ++row)
        if (row->section == section)
            return row->name;
    return nullptr;
}
