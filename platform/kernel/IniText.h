#pragma once
// The text of one settings file (.ini) as the private-profile functions see it: its lines,
// kept as they stand, with tables that find a section and a key without going over the file,
// so a look-up or a change costs what the key costs, not the file. Section and key names match
// without regard to case and the first match wins; values are trimmed of blanks. A line that is
// neither blank, a comment, a "[section]" nor a "key=value" (a '#' note, a stray word) is no
// setting and stays as it is. A look-up sees the text as DropDamage would leave it: a line that
// makes the text damaged (see IsWhole) gives no key, no entry and no section name, so a value is
// never taken from a line the damage reached. Read from code page 1252 (every byte a character,
// so a text read and written comes back byte for byte), or UTF-8 or UTF-16LE after their
// byte-order mark; written back in the same, every line ended by CR LF, and DOS's end-of-file
// mark kept at the end when the text had one there.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat {

class IniText {
public:
    // An empty file, to be written in code page 1252.
    IniText() = default;
    explicit IniText(const std::string& bytes);

    // The file's bytes.
    std::string Bytes() const;

    // The value of the key in the first section of that name; none when either is missing.
    std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;
    // Sets the key (its stored spelling kept; a new key after the section's last line that is
    // not blank, a new section at the end). The key's first line is set even when it is
    // damaged, so what a look-up did not see never comes back whole. Whether the text changed.
    bool Set(std::string_view section, std::string_view key, std::string_view value);
    // Removes the key from the section's first instance; whether a look-up found it there.
    bool DeleteKey(std::string_view section, std::string_view key);
    // Removes every section of that name with its lines; whether there was one.
    bool DeleteSection(std::string_view section);

    // Each section's name once, in file order, as first written.
    std::vector<std::string> SectionNames() const;
    // The keys of the section's first instance, each once, in file order.
    std::vector<std::string> KeyNames(std::string_view section) const;
    // The "key=value" lines of the section's first instance, trimmed.
    std::vector<std::string> Entries(std::string_view section) const;

    // False when the text holds what no text editor writes: a control character other than a
    // tab (NUL among them; DOS's end-of-file mark at the very end is none), or in a text marked
    // UTF-8 or UTF-16 bytes that do not decode. A last line without its line end, a line of no
    // kind and any byte of code page 1252 are what editors write.
    bool IsWhole() const;
    // Whether the damage may have cost a look-up a value: a damaged line that is, or with its
    // control characters taken out reads as, a key or a section's header; a line with NULs and
    // other text (they may have taken its '='); NULs with text after them (a block zeroed amid
    // the settings). Damage on lines no look-up reads (a stray line of garbage, NULs after the
    // last line, a control character after a header's ']') costs none.
    bool MayHaveLostValues() const;
    // Makes the text whole as a look-up saw it: lines that make it damaged go, a section whose
    // name holds control characters goes with its lines, which no look-up finds under that
    // name, and any other damaged header is written anew from its name. Every other line stays.
    // Whether the text changed.
    bool DropDamage();

private:
    enum class Encoding { Cp1252, Utf8Bom, Utf16Le };
    // One line: its text lies in the text as read, or, once written anew, in a text of its own.
    struct Line {
        enum class Kind : uint8_t { Other, Section, Key };
        uint32_t at = 0, length = 0;
        int32_t own = -1;  // index of its own text
        uint32_t nameAt = 0, nameLength = 0;  // within the line
        uint32_t valueAt = 0, valueLength = 0;
        Kind kind = Kind::Other;
        bool closed = true;     // a section line with its ']'
        bool controls = false;  // holds a control character other than a tab: damaged
    };
    // The first place of each name, by the hash of its form as compared (open addressing, one
    // block of memory): a look-up checks the name found, and only a name that shares its hash
    // with an earlier other one is looked for by going over them all.
    struct NameTable {
        static constexpr uint32_t kNone = UINT32_MAX;
        std::vector<std::pair<uint64_t, uint32_t>> slots;  // hash, place + 1 (0: free)
        size_t count = 0;

        void Clear(size_t expected);
        void Add(uint64_t hash, uint32_t place);  // kept only when the hash is new
        uint32_t Find(uint64_t hash) const;
    };
    // A section's header line and the lines up to the next header.
    struct Section {
        size_t header = 0;
        size_t end = 0;
        // Its keys, placed by their line counted from the header; made at the first look-up in
        // a long section.
        mutable NameTable keys;
        mutable bool keysMade = false;
    };

    static uint64_t NameHash(std::string_view name);

    static Line ParseLine(std::string_view text);
    std::string_view TextOf(const Line& line) const;
    std::string_view NameOf(const Line& line) const { return TextOf(line).substr(line.nameAt, line.nameLength); }
    std::string_view ValueOf(const Line& line) const { return TextOf(line).substr(line.valueAt, line.valueLength); }
    Line OwnLine(std::string text);
    // Whether the line is a key a look-up finds: not damaged.
    bool IsReadable(const Line& line) const;
    // Finds the sections in the lines, then indexes them.
    void IndexLines();
    void IndexSections();
    void Shift(size_t fromSection, ptrdiff_t by);
    const Section* FindSection(std::string_view name) const;
    // The line of the key in the section that a look-up finds (or with `anyLine` its first
    // line, damaged or not), or npos.
    size_t FindKey(const Section& section, std::string_view key, bool anyLine = false) const;

    Encoding m_encoding = Encoding::Cp1252;
    std::string m_read;                // the text as read, UTF-8
    std::vector<std::string> m_own;    // the texts of lines written since
    std::vector<Line> m_lines;
    std::vector<Section> m_sections;
    // The sections by name.
    NameTable m_sectionIndex;
    bool m_endMark = false;  // DOS's end-of-file mark followed the text
};

}  // namespace plat
