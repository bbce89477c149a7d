#include "platform/kernel/IniText.h"

#include <algorithm>
#include <utility>

#include "platform/kernel/CodePage.h"
#include "platform/kernel/WinPath.h"

namespace plat {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Where the text's blanks end at the front and begin at the back.
std::pair<size_t, size_t> TrimmedRange(std::string_view text, size_t from, size_t to)
{
    while (from < to && IsBlank(text[from]))
        ++from;
    while (to > from && IsBlank(text[to - 1]))
        --to;
    return {from, to};
}

bool IsBlankLine(std::string_view text)
{
    const auto [from, to] = TrimmedRange(text, 0, text.size());
    return from == to;
}

// What no text editor writes: a control character of C0 other than a tab (NUL among them), or
// the replacement for bytes that did not decode in a file marked UTF-8 or UTF-16. Code page 1252
// text holds none of these: every byte from 0x80 up is a character of its own, DEL one too.
size_t ControlAt(std::string_view text, size_t from = 0)
{
    for (size_t i = from; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 && c != '\t')
            return i;
        if (c == 0xEF && text.substr(i, 3) == "\xEF\xBF\xBD")
            return i;
    }
    return std::string_view::npos;
}

bool HoldsControl(std::string_view text)
{
    return ControlAt(text) != std::string_view::npos;
}

// The text with its control characters taken out.
std::string WithoutControls(std::string_view text)
{
    std::string out;
    for (size_t at = 0; at < text.size();) {
        const size_t control = ControlAt(text, at);
        out.append(text.substr(at, control == std::string_view::npos ? text.npos : control - at));
        if (control == std::string_view::npos)
            break;
        at = control + (static_cast<unsigned char>(text[control]) == 0xEF ? 3 : 1);
    }
    return out;
}

// DOS's end-of-file mark, which some editors and copies leave after a text's last line.
constexpr char kEndOfFileMark = '\x1A';

}  // namespace

uint64_t IniText::NameHash(std::string_view name)
{
    // FNV-1a over the name as compared: ASCII upper-cased as it goes, anything else folded.
    uint64_t hash = 14695981039346656037ull;
    for (char c : name) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            hash = 14695981039346656037ull;
            for (char f : CaseFolded(name))
                hash = (hash ^ static_cast<unsigned char>(f)) * 1099511628211ull;
            return hash;
        }
        hash = (hash ^ static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 32 : c)) * 1099511628211ull;
    }
    return hash;
}

void IniText::NameTable::Clear(size_t expected)
{
    size_t size = 8;
    while (size < expected * 2)
        size *= 2;
    slots.assign(size, {0, 0});
    count = 0;
}

void IniText::NameTable::Add(uint64_t hash, uint32_t place)
{
    if ((count + 1) * 2 > slots.size()) {
        std::vector<std::pair<uint64_t, uint32_t>> old = std::move(slots);
        Clear(count + 1);
        for (const auto& [h, p] : old)
            if (p != 0)
                Add(h, p - 1);
    }
    const size_t mask = slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        auto& slot = slots[i];
        if (slot.second == 0) {
            slot = {hash, place + 1};
            ++count;
            return;
        }
        if (slot.first == hash)
            return;  // the first place stays
    }
}

uint32_t IniText::NameTable::Find(uint64_t hash) const
{
    if (slots.empty())
        return kNone;
    const size_t mask = slots.size() - 1;
    for (size_t i = hash & mask; slots[i].second != 0; i = (i + 1) & mask)
        if (slots[i].first == hash)
            return slots[i].second - 1;
    return kNone;
}

IniText::Line IniText::ParseLine(std::string_view text)
{
    Line line;
    line.length = static_cast<uint32_t>(text.size());
    line.controls = HoldsControl(text);
    const auto [from, to] = TrimmedRange(text, 0, text.size());
    if (from < to && text[from] == '[') {
        const size_t close = text.find(']', from);
        line.kind = Line::Kind::Section;
        line.closed = close != std::string_view::npos && close < to;
        const auto [nameFrom, nameTo] = TrimmedRange(text, from + 1, line.closed ? close : to);
        line.nameAt = static_cast<uint32_t>(nameFrom);
        line.nameLength = static_cast<uint32_t>(nameTo - nameFrom);
    } else if (from < to && text[from] != ';') {
        const size_t equals = text.find('=', from);
        if (equals != std::string_view::npos && equals < to) {
            line.kind = Line::Kind::Key;
            const auto [nameFrom, nameTo] = TrimmedRange(text, from, equals);
            const auto [valueFrom, valueTo] = TrimmedRange(text, equals + 1, to);
            line.nameAt = static_cast<uint32_t>(nameFrom);
            line.nameLength = static_cast<uint32_t>(nameTo - nameFrom);
            line.valueAt = static_cast<uint32_t>(valueFrom);
            line.valueLength = static_cast<uint32_t>(valueTo - valueFrom);
        }
    }
    return line;
}

IniText::IniText(const std::string& bytes)
{
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        m_encoding = Encoding::Utf16Le;
        m_read = Utf16LeBytesToUtf8(std::string_view(bytes).substr(2));
    } else if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        m_encoding = Encoding::Utf8Bom;
        m_read = Utf16ToUtf8(Utf8ToUtf16(std::string_view(bytes).substr(3)));
    } else {
        m_read = Cp1252ToUtf8(bytes);
    }
    if (!m_read.empty() && m_read.back() == kEndOfFileMark) {
        m_read.pop_back();
        m_endMark = true;
    }
    const std::string_view text = m_read;
    m_lines.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    size_t start = 0;
    // The next CR and the next LF, each found once.
    size_t cr = text.find('\r'), lf = text.find('\n');
    while (start < text.size()) {
        if (cr < start)
            cr = text.find('\r', start);
        if (lf < start)
            lf = text.find('\n', start);
        size_t end = std::min(cr, lf);
        const bool last = end == std::string_view::npos;
        if (last)
            end = text.size();
        Line line = ParseLine(text.substr(start, end - start));
        line.at = static_cast<uint32_t>(start);
        m_lines.push_back(line);
        if (last)
            break;
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    IndexLines();
}

std::string_view IniText::TextOf(const Line& line) const
{
    if (line.own >= 0)
        return m_own[static_cast<size_t>(line.own)];
    return std::string_view(m_read).substr(line.at, line.length);
}

IniText::Line IniText::OwnLine(std::string text)
{
    m_own.push_back(std::move(text));
    Line line = ParseLine(m_own.back());
    line.own = static_cast<int32_t>(m_own.size() - 1);
    return line;
}

void IniText::IndexLines()
{
    m_sections.clear();
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind != Line::Kind::Section)
            continue;
        if (!m_sections.empty())
            m_sections.back().end = i;
        m_sections.push_back(Section{i, 0, {}, false});
    }
    if (!m_sections.empty())
        m_sections.back().end = m_lines.size();
    IndexSections();
}

void IniText::IndexSections()
{
    m_sectionIndex.Clear(m_sections.size());
    for (size_t i = 0; i < m_sections.size(); ++i)
        m_sectionIndex.Add(NameHash(NameOf(m_lines[m_sections[i].header])), static_cast<uint32_t>(i));
}

void IniText::Shift(size_t fromSection, ptrdiff_t by)
{
    for (size_t i = fromSection; i < m_sections.size(); ++i) {
        m_sections[i].header = static_cast<size_t>(static_cast<ptrdiff_t>(m_sections[i].header) + by);
        m_sections[i].end = static_cast<size_t>(static_cast<ptrdiff_t>(m_sections[i].end) + by);
    }
}

std::string IniText::Bytes() const
{
    size_t size = 0;
    for (const Line& line : m_lines)
        size += TextOf(line).size() + 2;
    std::string text;
    text.reserve(size);
    // Lines that stand as they were read, each ended by CR LF there, go in one piece.
    const std::string_view read = m_read;
    for (size_t i = 0; i < m_lines.size();) {
        const Line& first = m_lines[i];
        size_t end = i + 1;
        if (first.own < 0) {
            const auto endedThere = [&read](const Line& l) { return read.substr(l.at + l.length, 2) == "\r\n"; };
            while (end < m_lines.size() && m_lines[end].own < 0 && endedThere(m_lines[end - 1]) &&
                   m_lines[end].at == m_lines[end - 1].at + m_lines[end - 1].length + 2)
                ++end;
            const Line& last = m_lines[end - 1];
            text += read.substr(first.at, last.at + last.length - first.at);
        } else {
            text += TextOf(first);
        }
        text += "\r\n";
        i = end;
    }
    if (m_endMark)
        text += kEndOfFileMark;
    switch (m_encoding) {
    case Encoding::Utf16Le: return "\xFF\xFE" + Utf8ToUtf16LeBytes(text);
    case Encoding::Utf8Bom: return "\xEF\xBB\xBF" + text;
    case Encoding::Cp1252: break;
    }
    return Utf8ToCp1252(text);  // ASCII, as most settings are, passes through as it is
}

const IniText::Section* IniText::FindSection(std::string_view name) const
{
    const uint32_t place = m_sectionIndex.Find(NameHash(name));
    if (place == NameTable::kNone)
        return nullptr;
    if (EqualNoCase(NameOf(m_lines[m_sections[place].header]), name))
        return &m_sections[place];
    for (const Section& section : m_sections)
        if (EqualNoCase(NameOf(m_lines[section.header]), name))
            return &section;
    return nullptr;
}

size_t IniText::FindKey(const Section& section, std::string_view key, bool anyLine) const
{
    const auto matches = [&](size_t i) {
        const Line& line = m_lines[i];
        return line.kind == Line::Kind::Key && (anyLine || IsReadable(line)) && EqualNoCase(NameOf(line), key);
    };
    const size_t first = section.header + 1;
    const auto lookOver = [&] {
        for (size_t i = first; i < section.end; ++i)
            if (matches(i))
                return i;
        return std::string::npos;
    };
    // A short section is looked over; a long one gets its table.
    constexpr size_t kLookedOver = 16;
    if (section.end - first <= kLookedOver)
        return lookOver();
    if (!section.keysMade) {
        section.keys.Clear(section.end - first);
        for (size_t i = first; i < section.end; ++i)
            if (m_lines[i].kind == Line::Kind::Key)
                section.keys.Add(NameHash(NameOf(m_lines[i])), static_cast<uint32_t>(i - first));
        section.keysMade = true;
    }
    // The table holds each name's first line; a name shared by another hash, or first met on a
    // line a look-up does not see, is looked for over the section.
    const uint32_t place = section.keys.Find(NameHash(key));
    if (place == NameTable::kNone)
        return std::string::npos;
    if (matches(first + place))
        return first + place;
    return lookOver();
}

std::optional<std::string_view> IniText::Find(std::string_view section, std::string_view key) const
{
    const Section* found = FindSection(section);
    if (!found)
        return std::nullopt;
    const size_t line = FindKey(*found, key);
    if (line == std::string::npos)
        return std::nullopt;
    return ValueOf(m_lines[line]);
}

bool IniText::Set(std::string_view section, std::string_view key, std::string_view value)
{
    std::string text = std::string(key) + "=" + std::string(value);
    const Section* found = FindSection(section);
    if (!found) {
        const size_t header = m_lines.size();
        m_lines.push_back(OwnLine("[" + std::string(section) + "]"));
        m_lines.push_back(OwnLine(std::move(text)));
        m_sections.push_back(Section{header, m_lines.size(), {}, false});
        m_sectionIndex.Add(NameHash(section), static_cast<uint32_t>(m_sections.size() - 1));
        return true;
    }
    const size_t index = static_cast<size_t>(found - m_sections.data());
    Section& target = m_sections[index];
    if (const size_t at = FindKey(target, key, true); at != std::string::npos) {
        Line& line = m_lines[at];
        text = std::string(NameOf(line)) + "=" + std::string(value);
        if (text == TextOf(line))
            return false;
        if (line.own < 0) {
            line = OwnLine(std::move(text));
        } else {
            const int32_t own = line.own;
            m_own[static_cast<size_t>(own)] = std::move(text);
            line = ParseLine(m_own[static_cast<size_t>(own)]);
            line.own = own;
        }
        return true;
    }
    // After the section's last line that is not blank, so blank lines before the next section
    // stay where they are; no key lies after that place, so no key moves.
    size_t place = target.end;
    while (place > target.header + 1 && IsBlankLine(TextOf(m_lines[place - 1])))
        --place;
    m_lines.insert(m_lines.begin() + static_cast<ptrdiff_t>(place), OwnLine(std::move(text)));
    ++target.end;
    Shift(index + 1, 1);
    if (target.keysMade)
        target.keys.Add(NameHash(key), static_cast<uint32_t>(place - target.header - 1));
    return true;
}

bool IniText::DeleteKey(std::string_view section, std::string_view key)
{
    const Section* found = FindSection(section);
    if (!found)
        return false;
    const size_t at = FindKey(*found, key);
    if (at == std::string::npos)
        return false;
    const size_t index = static_cast<size_t>(found - m_sections.data());
    m_lines.erase(m_lines.begin() + static_cast<ptrdiff_t>(at));
    --m_sections[index].end;
    m_sections[index].keysMade = false;
    Shift(index + 1, -1);
    return true;
}

bool IniText::DeleteSection(std::string_view section)
{
    if (!FindSection(section))
        return false;
    for (size_t i = m_sections.size(); i-- > 0;) {
        const Section removed = m_sections[i];
        if (!EqualNoCase(NameOf(m_lines[removed.header]), section))
            continue;
        m_lines.erase(m_lines.begin() + static_cast<ptrdiff_t>(removed.header),
                      m_lines.begin() + static_cast<ptrdiff_t>(removed.end));
        m_sections.erase(m_sections.begin() + static_cast<ptrdiff_t>(i));
        Shift(i, -static_cast<ptrdiff_t>(removed.end - removed.header));
    }
    IndexSections();
    return true;
}

std::vector<std::string> IniText::SectionNames() const
{
    // A name is listed at its first section.
    std::vector<std::string> names;
    for (const Section& section : m_sections) {
        const std::string_view name = NameOf(m_lines[section.header]);
        if (!HoldsControl(name) && FindSection(name) == &section)
            names.emplace_back(name);
    }
    return names;
}

std::vector<std::string> IniText::KeyNames(std::string_view section) const
{
    std::vector<std::string> keys;
    const Section* found = FindSection(section);
    if (!found)
        return keys;
    for (size_t i = found->header + 1; i < found->end; ++i)
        if (IsReadable(m_lines[i]) && FindKey(*found, NameOf(m_lines[i])) == i)
            keys.emplace_back(NameOf(m_lines[i]));
    return keys;
}

std::vector<std::string> IniText::Entries(std::string_view section) const
{
    std::vector<std::string> entries;
    const Section* found = FindSection(section);
    if (!found)
        return entries;
    // Lines of no kind are no settings, and damaged lines give none.
    for (size_t i = found->header + 1; i < found->end; ++i)
        if (const Line& line = m_lines[i]; IsReadable(line))
            entries.push_back(std::string(NameOf(line)) + "=" + std::string(ValueOf(line)));
    return entries;
}

bool IniText::IsReadable(const Line& line) const
{
    return line.kind == Line::Kind::Key && !line.controls;
}

bool IniText::IsWhole() const
{
    return std::none_of(m_lines.begin(), m_lines.end(), [](const Line& line) { return line.controls; });
}

bool IniText::MayHaveLostValues() const
{
    // From the end: whether a line after this one holds anything but blanks and damage.
    bool textAfter = false;
    for (size_t i = m_lines.size(); i-- > 0;) {
        const Line& line = m_lines[i];
        const std::string_view text = TextOf(line);
        if (!line.controls) {
            textAfter = textAfter || !IsBlankLine(text);
            continue;
        }
        // A key line whose value or name the damage reached, a header whose name it reached
        // (its keys are no longer found), text after a header's ']' (a line the damage joined to
        // it), a line that reads as either once the damage is taken out.
        if (line.kind == Line::Kind::Key)
            return true;
        if (line.kind == Line::Kind::Section) {
            if (HoldsControl(NameOf(line)) || !IsBlankLine(WithoutControls(text.substr(text.find(']') + 1))))
                return true;
            continue;
        }
        const std::string bare = WithoutControls(text);
        const Line was = ParseLine(bare);
        if (was.kind == Line::Kind::Key || (was.kind == Line::Kind::Section && was.closed))
            return true;
        // NULs are what a power cut or a bad copy leaves of bytes that were there: in a line
        // with other text they may have taken its '=', amid the settings whole lines. After
        // the last line they only lengthened the file.
        if (text.find('\0') != std::string_view::npos && (!IsBlankLine(bare) || textAfter))
            return true;
    }
    return false;
}

bool IniText::DropDamage()
{
    if (IsWhole())
        return false;
    std::vector<Line> kept;
    kept.reserve(m_lines.size());
    bool inDamagedSection = false;
    for (Line line : m_lines) {
        if (line.kind == Line::Kind::Section) {
            inDamagedSection = HoldsControl(NameOf(line));
            if (!inDamagedSection && line.controls)
                line = OwnLine("[" + std::string(NameOf(line)) + "]");
        }
        if (!inDamagedSection && !line.controls)
            kept.push_back(line);
    }
    m_lines = std::move(kept);
    IndexLines();
    return true;
}

}  // namespace plat
