// Fonts and text. Faces of the Windows machine are drawn with their metric twins; heights follow
// GDI: a positive height is the cell (ascent + descent from the font's Windows metrics), a
// negative one the em size.
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/ui/backend/qt/QtGdi.h"

namespace plat::qt {

namespace {

// Design-unit metrics of a face. The defaults stand in when a font table is missing or too short.
struct Design {
    int upem = 2048;
    int winAscent = 1854;
    int winDescent = 434;
    int hheaAscent = 1854;
    int hheaDescent = -434;
    int lineGap = 67;
    int avgWidth = 904;
};

// Reads a big-endian 16-bit value at offset o, or 0 unless both bytes lie inside b; for example,
// bytes 0x07 0xD0 give 2000.
int U16(const QByteArray& b, int o)
{
    return o + 1 < b.size() ? (static_cast<uint8_t>(b[o]) << 8) | static_cast<uint8_t>(b[o + 1]) : 0;
}

int S16(const QByteArray& b, int o)
{
    // Reinterprets the same bits as signed: 0xFE4E gives -434.
    return static_cast<int16_t>(U16(b, o));
}

// The Windows metrics of a face, read from its OS/2, head and hhea tables.
Design DesignOf(const QFont& font)
{
    // The cache is keyed by the resolved family, weight and italic flag, so fonts that resolve to
    // the same face share one entry. The mutex serialises callers from different threads.
    static std::mutex mutex;
    static std::map<QString, Design> cache;
    QFontInfo info(font);
    QString key = info.family() + QLatin1Char('|') + QString::number(info.weight()) + (info.italic() ? "i" : "");
    std::lock_guard<std::mutex> lock(mutex);
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    Design d;
    QRawFont raw = QRawFont::fromFont(font);
    QByteArray os2 = raw.fontTable("OS/2"), head = raw.fontTable("head"), hhea = raw.fontTable("hhea");
    // A zero units-per-em value is ignored, keeping the default; Resolve divides by upem.
    if (head.size() >= 20 && U16(head, 18) > 0)
        d.upem = U16(head, 18);
    // The Windows ascent and descent fields end at byte 78. If both are zero the defaults stay, so
    // Resolve's cell height is never zero.
    if (os2.size() >= 78 && U16(os2, 74) + U16(os2, 76) > 0) {
        d.avgWidth = S16(os2, 2);
        d.winAscent = U16(os2, 74);
        d.winDescent = U16(os2, 76);
    }
    // The hhea descender is negative, as in the default -434.
    if (hhea.size() >= 10) {
        d.hheaAscent = S16(hhea, 4);
        d.hheaDescent = S16(hhea, 6);
        d.lineGap = S16(hhea, 8);
    }
    cache[key] = d;
    return d;
}

// Only ASCII capitals are lowered; other bytes, including UTF-8 sequences, pass through unchanged.
std::string Lower(const char* s)
{
    std::string r = s;
    for (auto& c : r)
        c = static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
    return r;
}

// The face that draws a Windows face here, and whether its codes need the symbol table.
QString FamilyFor(const char* face, bool* symbol)
{
    // Lookup is by lowercased name, and an empty face name uses the empty key. A name not listed
    // is passed to Qt unchanged, decoded as UTF-8.
    static const std::map<std::string, const char*> twins = {
        {"", "Liberation Sans"},
        {"arial", "Liberation Sans"},
        {"tahoma", "Liberation Sans"},
        {"ms shell dlg", "Liberation Sans"},
        {"ms shell dlg 2", "Liberation Sans"},
        {"ms sans serif", "Liberation Sans"},
        {"microsoft sans serif", "Liberation Sans"},
        {"system", "Liberation Sans"},
        {"courier new", "Liberation Mono"},
        {"courier", "Liberation Mono"},
        {"times new roman", "Liberation Serif"},
        {"wingdings", "DejaVu Sans"},
    };
    // Only Wingdings sets the symbol flag; other faces leave their codes as they are.
    std::string key = Lower(face);
    *symbol = key == "wingdings";
    auto it = twins.find(key);
    return it != twins.end() ? QString::fromLatin1(it->second) : QString::fromUtf8(face);
}

// Wingdings codes the keypads use, as the characters that look the same.
char16_t WingdingsChar(unsigned code)
{
    // Codes not listed come back unchanged, so 0x41 stays 'A'.
    switch (code) {
    case 0xD5:
        return u'\u232B';  // erase to the left
    case 0xD6:
        return u'\u2326';  // erase to the right
    case 0xDF:
        return u'\u2190';
    case 0xE0:
        return u'\u2192';
    case 0xE1:
        return u'\u2191';
    case 0xE2:
        return u'\u2193';
    case 0xE7:
    case 0xEF:
        return u'\u21E6';
    case 0xE8:
    case 0xF0:
        return u'\u21E8';
    case 0xE9:
    case 0xF1:
        return u'\u21E7';
    case 0xEA:
    case 0xF2:
        return u'\u21E9';
    case 0xFB:
        return u'\u2717';
    case 0xFC:
        return u'\u2713';
    case 0x6C:
        return u'\u25CF';
    case 0x6E:
        return u'\u25A0';
    default:
        return static_cast<char16_t>(code);
    }
}

// Rounds halves upward: 2.5 gives 3 and -2.5 gives -2.
int Round(double v)
{
    return static_cast<int>(std::floor(v + 0.5));
}

}  // namespace

// Builds a new QFont from the resolved fields on each call. A stretch of 0 or less leaves Qt's
// default.
QFont FontMetrics::Make() const
{
    QFont q(family);
    q.setPixelSize(pixelSize);
    q.setWeight(QFont::Weight(weight));
    q.setItalic(italic);
    q.setUnderline(underline);
    q.setStrikeOut(strikeOut);
    q.setKerning(false);
    if (stretch > 0)
        q.setStretch(stretch);
    return q;
}

QString ToQString(const std::string& utf8, bool symbolMap)
{
    QString s = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    // Only code points below 0x100 are remapped; anything above is kept as decoded.
    if (symbolMap) {
        for (auto& ch : s)
            if (ch.unicode() < 0x100)
                ch = QChar(WingdingsChar(ch.unicode()));
    }
    return s;
}

// The work is done once per Font under that font's own mutex, and later calls return the same
// metrics. Before QGuiApplication exists it returns null and leaves the font unresolved, so a
// later call tries again.
const FontMetrics* Resolve(Font& font)
{
    std::lock_guard<std::mutex> lock(font.mutex);
    if (font.resolved)
        return &font.metrics;
    if (!QGuiApplication::instance())
        return nullptr;  // no fonts before the screen starts
    const LOGFONT& lf = font.log;
    FontMetrics& m = font.metrics;
    QFont q(FamilyFor(lf.lfFaceName, &m.symbolMap));
    // A weight of 0 means FW_NORMAL; the result is clamped to 100 to 900.
    q.setWeight(QFont::Weight(std::clamp(lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight, 100, 900)));
    q.setItalic(lf.lfItalic != 0);
    q.setUnderline(lf.lfUnderline != 0);
    q.setStrikeOut(lf.lfStrikeOut != 0);
    q.setKerning(false);  // GDI's TextOut does not kern
    Design d = DesignOf(q);
    int cell = d.winAscent + d.winDescent;
    // A height of 0 is taken as a 16-pixel cell.
    int height = lf.lfHeight == 0 ? 16 : lf.lfHeight;
    int em;
    TEXTMETRIC tm;
    // With the default design (cell 2288, upem 2048), height 16 gives em = round(16 × 2048 / 2288)
    // = 14 and ascent = round(1854 × 16 / 2288) = 13. The descent is then 3, so the cell is
    // exactly 16.
    if (height > 0) {
        // GDI's cell-height rule: the requested height is ascent + descent of the Windows metrics.
        em = std::max(1, Round(static_cast<double>(height) * d.upem / cell));
        tm.tmAscent = Round(static_cast<double>(d.winAscent) * height / cell);
        tm.tmDescent = height - tm.tmAscent;
    } else {
        // Height -11 gives em 11, ascent round(1854 × 11 / 2048) = 10 and descent round(434 × 11 /
        // 2048) = 2. tmHeight is then 12 and the internal leading 1.
        em = -height;
        tm.tmAscent = Round(static_cast<double>(d.winAscent) * em / d.upem);
        tm.tmDescent = Round(static_cast<double>(d.winDescent) * em / d.upem);
    }
    q.setPixelSize(em);
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = tm.tmHeight - em;
    // extra is the hhea line spacing minus the Windows cell. With the defaults it is 67 - (2288 -
    // 2288) = 67, which at em 14 rounds to 0 pixels.
    int extra = d.lineGap - (cell - (d.hheaAscent - d.hheaDescent));
    tm.tmExternalLeading = std::max(0, Round(static_cast<double>(extra) * em / d.upem));
    tm.tmAveCharWidth = std::max(1, Round(static_cast<double>(d.avgWidth) * em / d.upem));
    // A requested width becomes a stretch percentage, using integer division. For example, an
    // average of 6 and a request of 9 give 150. The reported average then becomes the requested
    // width.
    if (lf.lfWidth > 0 && lf.lfWidth != tm.tmAveCharWidth) {
        q.setStretch(std::clamp(lf.lfWidth * 100 / tm.tmAveCharWidth, 1, 4000));
        tm.tmAveCharWidth = lf.lfWidth;
    }
    QFontMetrics qm(q);
    tm.tmMaxCharWidth = qm.maxWidth();
    tm.tmWeight = lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight;
    tm.tmItalic = lf.lfItalic;
    tm.tmUnderlined = lf.lfUnderline;
    tm.tmStruckOut = lf.lfStrikeOut;
    // Only two character sets are reported: symbol for Wingdings, ANSI for everything else.
    tm.tmCharSet = m.symbolMap ? SYMBOL_CHARSET : ANSI_CHARSET;
    m.family = q.family();
    m.pixelSize = em;
    m.weight = q.weight();
    m.italic = q.italic();
    m.underline = q.underline();
    m.strikeOut = q.strikeOut();
    m.stretch = q.stretch();
    m.tm = tm;
    // The face reported is the one requested, not the family substituted for drawing.
    m.face = lf.lfFaceName;
    font.resolved = true;
    return &m;
}

}  // namespace plat::qt

using namespace plat::qt;

namespace {

// A null context or one with no font selected gives null, which makes every text call below fail.
const FontMetrics* FontOf(DeviceContext* dc)
{
    return dc && dc->state.font ? Resolve(*dc->state.font) : nullptr;
}

// Draws one run of text with its cell's top-left at (left, top), in logical coordinates.
void DrawRun(DeviceContext* dc, DcPainter& p, const FontMetrics* fm, const QFont& font, const QString& s, int left,
             int top, int width)
{
    // In OPAQUE mode the background covers the run's width by tmHeight from the cell top.
    if (dc->state.bkMode == OPAQUE)
        p->fillRect(QRect(left, top, width, fm->tm.tmHeight), ToQColor(dc->state.bkColour));
    p->setFont(font);
    p.SetPen(QPen(ToQColor(dc->state.textColour)));
    // drawText places the baseline, so the ascent is added to the cell top.
    p->drawText(QPoint(left, top + fm->tm.tmAscent), s);
}

QString StripPrefix(const QString& s)
{
    QString out;
    for (int i = 0; i < s.size(); ++i) {
        // An '&' followed by any character is dropped and that character kept: "a&&b" shows "a&b"
        // and "&File" shows "File". A lone trailing '&' is kept.
        if (s[i] == QLatin1Char('&') && i + 1 < s.size()) {
            ++i;  // "&&" is one ampersand; "&x" shows x (underlined on Windows)
        }
        out += s[i];
    }
    return out;
}

QStringList SplitLines(const QString& s)
{
    QString t = s;
    // CRLF is folded first so it makes one break, not two. "a\r\nb\rc" splits into a, b, c, and a
    // trailing break yields an empty last line.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

// GDI's word break: whole words on a line while they fit; a word wider than the line stands alone.
QStringList Wrap(const QString& line, const QFontMetrics& qm, int width)
{
    QStringList out;
    QString current;
    int i = 0;
    // Each word is a run of non-spaces plus the spaces after it, so spaces stay attached to the
    // word they follow.
    while (i < line.size()) {
        int j = i;
        while (j < line.size() && line[j] != QLatin1Char(' '))
            ++j;
        while (j < line.size() && line[j] == QLatin1Char(' '))
            ++j;
        QString word = line.mid(i, j - i);
        QString candidate = current + word;
        // Fit is tested with surrounding spaces trimmed. The first word of a line is always taken
        // even if wider than the line.
        if (!current.isEmpty() && qm.horizontalAdvance(candidate.trimmed()) > width) {
            out << current;
            current = word;
        } else {
            current = candidate;
        }
        i = j;
    }
    // The last line is always added, so an empty input yields one empty line.
    out << current;
    // Trailing spaces are removed from every line, so measured widths and centring ignore them.
    for (auto& l : out) {
        while (l.endsWith(QLatin1Char(' ')))
            l.chop(1);
    }
    return out;
}

}  // namespace

// Returns false only when there is no context or font. If the painter cannot start, nothing is
// drawn but the call still returns true.
bool TextOut(HDC hdc, int x, int y, const std::string& text)
{
    DeviceContext* dc = LookupDC(hdc);
    const FontMetrics* fm = FontOf(dc);
    if (!fm)
        return false;
    QString s = ToQString(text, fm->symbolMap);
    QFont font = fm->Make();
    uint32_t a = dc->state.textAlign;
    // The width places centred and right-aligned text, moves the current position and sizes an
    // opaque background; text written left-aligned and transparent does without it.
    const bool measured = (a & TA_CENTER) != 0 || (a & TA_UPDATECP) != 0 || dc->state.bkMode == OPAQUE;
    int w = measured ? QFontMetrics(font).horizontalAdvance(s) : 0;
    QPoint at = (a & TA_UPDATECP) ? dc->state.position : QPoint(x, y);
    int left = at.x();
    // The TA_CENTER mask includes TA_RIGHT's bit, so the equality tests tell them apart. At x =
    // 100 with a width of 40, centred text starts at 80 and right-aligned text at 60.
    if ((a & TA_CENTER) == TA_CENTER)
        left -= w / 2;
    else if ((a & TA_CENTER) == TA_RIGHT)
        left -= w;
    int top = at.y();
    // TA_BASELINE includes TA_BOTTOM's bit, so the baseline test must come first.
    if ((a & TA_BASELINE) == TA_BASELINE)
        top -= fm->tm.tmAscent;
    else if (a & TA_BOTTOM)
        top -= fm->tm.tmHeight;
    // Right-aligned text leaves the position at the run's left edge; otherwise it moves past the
    // run. y stays unchanged.
    if (a & TA_UPDATECP)
        dc->state.position = QPoint((a & TA_CENTER) == TA_RIGHT ? left : left + w, at.y());
    DcPainter p(dc);
    if (p.ok())
        DrawRun(dc, p, fm, font, s, left, top, w);
    return true;
}

// Returns the height of the laid-out text, or 0 when there is no font or no rectangle.
int DrawText(HDC hdc, const std::string& text, RECT* rect, uint32_t format)
{
    DeviceContext* dc = LookupDC(hdc);
    const FontMetrics* fm = FontOf(dc);
    if (!fm || !rect)
        return 0;
    QString s = ToQString(text, fm->symbolMap);
    if (!(format & DT_NOPREFIX))
        s = StripPrefix(s);
    // Each tab becomes exactly eight spaces, regardless of column.
    if (format & DT_EXPANDTABS)
        s.replace(QLatin1Char('\t'), QStringLiteral("        "));
    QFont font = fm->Make();
    QFontMetrics qm(font);
    int width = rect->right - rect->left;
    QStringList lines;
    // Single-line mode drops every line break. An end ellipsis applies only here, and a negative
    // width is treated as 0.
    if (format & DT_SINGLELINE) {
        QString one = s;
        one.remove(QLatin1Char('\r'));
        one.remove(QLatin1Char('\n'));
        if (format & DT_END_ELLIPSIS)
            one = qm.elidedText(one, Qt::ElideRight, std::max(width, 0));
        lines << one;
    } else {
        for (const QString& l : SplitLines(s))
            lines << ((format & DT_WORDBREAK) ? Wrap(l, qm, width) : QStringList{l});
    }
    // Lines are tmHeight apart; external leading is not added, as GDI does by default.
    int lineHeight = fm->tm.tmHeight;
    // Three lines of tmHeight 16 make a total of 48.
    int total = lineHeight * static_cast<int>(lines.size());
    int widest = 0;
    for (const QString& l : lines)
        widest = std::max(widest, qm.horizontalAdvance(l));
    if (format & DT_CALCRECT) {
        // Measuring only widens the rectangle when text is not word-wrapped or a single word
        // overflows. The bottom is always top plus the total height, and nothing is drawn.
        if (!(format & DT_WORDBREAK) || widest > width)
            rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }
    int top = rect->top;
    // Vertical centring and bottom alignment apply only to single-line text; multi-line text
    // starts at the top.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = rect->bottom - lineHeight;
    }
    DcPainter p(dc);
    if (!p.ok())
        return total;
    if (!(format & DT_NOCLIP))
        p.IntersectClip(QRect(rect->left, rect->top, width, rect->bottom - rect->top));
    for (const QString& l : lines) {
        int w = qm.horizontalAdvance(l);
        int left = rect->left;
        // In a rectangle 100 wide, a 40-pixel line starts 30 pixels in from the left.
        if (format & DT_CENTER)
            left = rect->left + (width - w) / 2;
        else if (format & DT_RIGHT)
            left = rect->right - w;
        DrawRun(dc, p, fm, font, l, left, top, w);
        top += lineHeight;
    }
    return total;
}

bool GetTextExtentPoint32(HDC hdc, const std::string& text, SIZE* size)
{
    DeviceContext* dc = LookupDC(hdc);
    const FontMetrics* fm = FontOf(dc);
    if (!fm || !size)
        return false;
    QFont font = fm->Make();
    QFontMetrics qm(font);
    size->cx = qm.horizontalAdvance(ToQString(text, fm->symbolMap));
    size->cy = fm->tm.tmHeight;
    return true;
}

bool GetTextMetrics(HDC hdc, TEXTMETRIC* tm)
{
    DeviceContext* dc = LookupDC(hdc);
    const FontMetrics* fm = FontOf(dc);
    if (!fm || !tm)
        return false;
    *tm = fm->tm;
    return true;
}

std::string GetTextFace(HDC hdc)
{
    DeviceContext* dc = LookupDC(hdc);
    const FontMetrics* fm = FontOf(dc);
    return fm ? fm->face : std::string();
}
