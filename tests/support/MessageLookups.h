/*
 * ScanText walks the text once, and at each word start hands off to a parser for Get, Key,
 * GetPacked or an MSG_ prefix. Each parser reads forward with Expect and Word and gives up quietly
 * on anything it does not recognise. On success it sets m_end to the end of the matched text
 * before calling Add, which records the file, the line and that slice of source. Section names are
 * resolved against g_MsgSectionNames. An MSG_ name that is missing from that table goes to the
 * unknown list, not the lookups. Results from successive files accumulate in the scanner.
 */
#pragma once
// Finds the message lookups written with a literal section and number in source files, so a
// test can check each against ENGLISH.MSG. Recognised forms (the section is an MSG_ name or a
// decimal number, the number decimal):
//   anyMsgObject.Get(S, N)  anyMsgObject->Get(S, N)   the receiver's name contains "msg"
//   x.Get(MSG_NAME, N)                                 any receiver with a section name
//   SMsg::Key(S, N)                                    packed text keys
//   MSG_NAME << 16 | N   (MSG_NAME << 16) | N          packed by hand
//   GetPacked(0x00110001)  GetPacked(1114113)          a literal packed key
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/SMsg.h"

struct MessageLookup {
    std::string file;
    int line = 0;
    uint16_t section = 0;
    uint16_t number = 0;
    std::string form;  // the source text of the lookup, for the failure message
};

// An MSG_ name that is not in the section table, found by the scan.
struct UnknownSectionName {
    std::string file;
    int line = 0;
    std::string name;
};

class MessageLookupScanner {
public:
    void ScanFile(const std::filesystem::path& path, const std::string& shownName)
    {
        // A file that cannot be opened yields empty text, so it adds nothing.
        std::ifstream in(path, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        ScanText(buffer.str(), shownName);
    }

    // Every .h and .cpp below the folders of root that exist.
    void ScanFolders(const std::filesystem::path& root, const std::vector<std::string>& folders)
    {
        for (const std::string& folder : folders) {
            const std::filesystem::path dir = root / folder;
            if (!std::filesystem::is_directory(dir))
                continue;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
                const std::string ext = entry.path().extension().string();
                if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp"))
                    ScanFile(entry.path(), std::filesystem::relative(entry.path(), root).string());
            }
        }
    }

    void ScanText(const std::string& text, const std::string& file)
    {
        // m_text points at the caller's string only for the length of this call; every helper
        // below reads through it.
        m_text = &text;
        m_file = file;
        for (size_t pos = 0; pos < text.size(); ++pos) {
            if (!IsWordStart(pos))
                continue;
            // Matches requires a whole word, so "GetPacked" does not match "Get" and reaches its
            // own branch.
            if (Matches(pos, "Get")) {
                ScanGet(pos);
            } else if (Matches(pos, "Key")) {
                ScanKey(pos);
            } else if (Matches(pos, "GetPacked")) {
                ScanGetPacked(pos);
            } else if (text.compare(pos, 4, "MSG_") == 0) {
                ScanShifted(pos);
            }
        }
        m_text = nullptr;
    }

    const std::vector<MessageLookup>& Lookups() const { return m_lookups; }
    const std::vector<UnknownSectionName>& UnknownNames() const { return m_unknown; }

private:
    static bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

    bool IsWordStart(size_t pos) const { return pos == 0 || !IsWordChar((*m_text)[pos - 1]); }

    // A whole word at pos.
    bool Matches(size_t pos, const char* word) const
    {
        const size_t n = std::char_traits<char>::length(word);
        return m_text->compare(pos, n, word) == 0 &&
               (pos + n == m_text->size() || !IsWordChar((*m_text)[pos + n]));
    }

    size_t SkipSpaces(size_t pos) const
    {
        while (pos < m_text->size() && std::isspace(static_cast<unsigned char>((*m_text)[pos])))
            ++pos;
        return pos;
    }

    bool Expect(size_t& pos, const char* token) const
    {
        pos = SkipSpaces(pos);
        const size_t n = std::char_traits<char>::length(token);
        if (m_text->compare(pos, n, token) != 0)
            return false;
        pos += n;
        return true;
    }

    std::string Word(size_t& pos) const
    {
        pos = SkipSpaces(pos);
        const size_t start = pos;
        while (pos < m_text->size() && IsWordChar((*m_text)[pos]))
            ++pos;
        return m_text->substr(start, pos - start);
    }

    static bool IsDecimal(const std::string& word)
    {
        if (word.empty())
            return false;
        for (char c : word)
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return false;
        return true;
    }

    // (S, N) after a call's name: true with both values when the section is a known name or
    // a number and the number is decimal; an unknown MSG_ name is recorded.
    bool Arguments(size_t pos, size_t start, bool numericSectionAllowed, uint16_t& section, uint16_t& number)
    {
        if (!Expect(pos, "("))
            return false;
        const std::string s = Word(pos);
        if (!Expect(pos, ","))
            return false;
        std::string n = Word(pos);
        // An unsigned suffix is dropped: "12u" reads as 12.
        if (!n.empty() && (n.back() == 'u' || n.back() == 'U'))
            n.pop_back();
        if (!IsDecimal(n) || !Expect(pos, ")"))
            return false;
        // The section is resolved only after the whole (S, N) has parsed, so an unknown MSG_ name
        // is recorded only for a complete call.
        if (!SectionOf(s, numericSectionAllowed, start, section))
            return false;
        number = static_cast<uint16_t>(std::stoul(n));
        m_end = pos;
        return true;
    }

    bool SectionOf(const std::string& word, bool numericAllowed, size_t at, uint16_t& section)
    {
        if (word.rfind("MSG_", 0) == 0) {
            // The table ends at a row whose name is null.
            for (const MSGSECTIONNAME* row = g_MsgSectionNames; row->name; ++row) {
                if (word == std::string("MSG_") + row->name) {
                    section = row->section;
                    return true;
                }
            }
            m_unknown.push_back({m_file, LineAt(at), word});
            return false;
        }
        // A bare number is accepted only where the caller allows one, for example a receiver whose
        // name mentions msg.
        if (numericAllowed && IsDecimal(word)) {
            section = static_cast<uint16_t>(std::stoul(word));
            return true;
        }
        return false;
    }

    // The identifier before ".Get" or "->Get", or the class before "::Get".
    std::string Receiver(size_t pos) const
    {
        size_t p = pos;
        while (p > 0 && std::isspace(static_cast<unsigned char>((*m_text)[p - 1])))
            --p;
        if (p >= 1 && (*m_text)[p - 1] == '.')
            p -= 1;
        else if (p >= 2 && (m_text->compare(p - 2, 2, "->") == 0 || m_text->compare(p - 2, 2, "::") == 0))
            p -= 2;
        else
            return {};
        while (p > 0 && std::isspace(static_cast<unsigned char>((*m_text)[p - 1])))
            --p;
        if (p > 0 && (*m_text)[p - 1] == ')') {
            // g_pView->Messages().Get(...): take the name before the call.
            while (p > 0 && (*m_text)[p - 1] != '(')
                --p;
            if (p > 0)
                --p;
        }
        size_t end = p;
        while (p > 0 && IsWordChar((*m_text)[p - 1]))
            --p;
        return m_text->substr(p, end - p);
    }

    // Case is ignored: "pMsgTable" lowers to "pmsgtable" and matches.
    static bool MentionsMsg(const std::string& name)
    {
        std::string lower;
        for (char c : name)
            lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return lower.find("msg") != std::string::npos;
    }

    void ScanGet(size_t pos)
    {
        uint16_t section = 0, number = 0;
        // A receiver without msg still counts when the section is an MSG_ name, since SectionOf
        // accepts names in either case.
        const bool msgReceiver = MentionsMsg(Receiver(pos));
        if (Arguments(pos + 3, pos, msgReceiver, section, number))
            Add(pos, section, number);
    }

    void ScanKey(size_t pos)
    {
        size_t p = pos;
        while (p > 0 && std::isspace(static_cast<unsigned char>((*m_text)[p - 1])))
            --p;
        // The "::" check is made here because Receiver also accepts '.' and "->", which must not
        // count for Key.
        if (p < 2 || m_text->compare(p - 2, 2, "::") != 0 || Receiver(pos) != "SMsg")
            return;
        uint16_t section = 0, number = 0;
        if (Arguments(pos + 3, pos, true, section, number))
            Add(pos, section, number);
    }

    void ScanGetPacked(size_t pos)
    {
        size_t p = pos + 9;
        if (!Expect(p, "("))
            return;
        const std::string word = Word(p);
        // The key must start with a digit, which keeps identifiers and macros out.
        if (word.empty() || !std::isdigit(static_cast<unsigned char>(word[0])) || !Expect(p, ")"))
            return;
        // Base 0 takes 0x for hex, so "0x00110001" and "1114113" both give section 17, number 1; a
        // leading 0 alone reads as octal.
        const unsigned long key = std::stoul(word, nullptr, 0);
        m_end = p;
        Add(pos, static_cast<uint16_t>(key >> 16), static_cast<uint16_t>(key & 0xFFFF));
    }

    void ScanShifted(size_t pos)
    {
        size_t p = pos;
        const std::string name = Word(p);
        // A shifted form only ever has an MSG_ name as its section; a literal number there is not
        // accepted.
        if (!Expect(p, "<<") || Word(p) != "16")
            return;
        size_t q = p;
        // Expect moves q past spaces even when it fails, so q is reset to p when there is no ')'.
        if (!Expect(q, ")"))
            q = p;
        if (!Expect(q, "|"))
            return;
        const std::string n = Word(q);
        if (!IsDecimal(n))
            return;
        uint16_t section = 0;
        if (!SectionOf(name, false, pos, section))
            return;
        m_end = q;
        Add(pos, section, static_cast<uint16_t>(std::stoul(n)));
    }

    int LineAt(size_t pos) const
    {
        int line = 1;
        for (size_t i = 0; i < pos && i < m_text->size(); ++i)
            if ((*m_text)[i] == '\n')
                ++line;
        return line;
    }

    void Add(size_t pos, uint16_t section, uint16_t number)
    {
        // The form is the text from the lookup's start to m_end, which the calling parser has just
        // set.
        m_lookups.push_back({m_file, LineAt(pos), section, number, m_text->substr(pos, m_end - pos)});
    }

    const std::string* m_text = nullptr;
    std::string m_file;
    // End of the text matched by the last successful parse; Add reads it.
    size_t m_end = 0;
    std::vector<MessageLookup> m_lookups;
    std::vector<UnknownSectionName> m_unknown;
};
