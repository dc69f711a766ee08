/*
 * Turns marked-up label text into pieces that layout can use. PrepareHTMLText makes one pass over
 * the whole text: it sets the drawing flags, unfolds entities, opens the first placeholder and
 * turns line ends into BR tags. Runs cut out between tags later go through ReplaceRunEntities.
 * IdentifyHTMLTag sorts a tag by its first two or three letters. HTMLTagAttributes,
 * HTMLAttributeValue, HTMLNumberAfter and HTMLLetterAttribute then read values out of that tag's
 * text, with numbers saturated and coordinates clamped. None of these functions keeps any state
 * between calls.
 */
#include "ui/html/htmlmarkup.h"

#include "platform/canvas.h"

#include <algorithm>
#include <array>

namespace {

struct NamedColor {
    const char *name;
    TColor value;
};

// The array size must match the entry count. ParseHTMLColor lower-cases its input before
// comparing, so every name here must be written in lower case or it can never match.
constexpr std::array<NamedColor, 40> kColorNames = {{
    {"clred", clRed},
    {"clblack", clBlack},
    {"clblue", clBlue},
    {"clgreen", clGreen},
    {"claqua", clAqua},
    {"clyellow", clYellow},
    {"clfuchsia", clFuchsia},
    {"clwhite", clWhite},
    {"cllime", clLime},
    {"clsilver", clSilver},
    {"clgray", clGray},
    {"clolive", clOlive},
    {"clnavy", clNavy},
    {"clpurple", clPurple},
    {"clteal", clTeal},
    {"clmaroon", clMaroon},
    {"clbackground", clBackground},
    {"clactivecaption", clActiveCaption},
    {"clinactivecaption", clInactiveCaption},
    {"clmenu", clMenu},
    {"clwindow", clWindow},
    {"clwindowframe", clWindowFrame},
    {"clmenutext", clMenuText},
    {"clwindowtext", clWindowText},
    {"clcaptiontext", clCaptionText},
    {"clactiveborder", clActiveBorder},
    {"clinactiveborder", clInactiveBorder},
    {"clappworkspace", clAppWorkSpace},
    {"clhighlight", clHighlight},
    {"clhighlighttext", clHighlightText},
    {"clbtnface", clBtnFace},
    {"clbtnshadow", clBtnShadow},
    {"clgraytext", clGrayText},
    {"clbtntext", clBtnText},
    {"clinactivecaptiontext", clInactiveCaptionText},
    {"clbtnhighlight", clBtnHighlight},
    {"cl3ddkshadow", cl3DDkShadow},
    {"cl3dlight", cl3DLight},
    {"clinfotext", clInfoText},
    {"clinfobk", clInfoBk},
}};

// Characters outside the hexadecimal digits read as 0, so that a colour
// byte never spills into its neighbour.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return 0;
}

// Returns 0 when fewer than two characters remain at `at`. So "#12" gives 0x12 for red and 0 for
// green and blue, and "#1234" gives 0x12, 0x34 and 0.
int hexPair(const QString &v, qsizetype at)
{
    if (at + 1 >= v.size())
        return 0;
    return hexDigit(v.at(at)) * 16 + hexDigit(v.at(at + 1));
}

// Replaces every occurrence (any letter case) of `entity` up to the last one
// written in lower case: the same result as replacing the first occurrence
// for as long as a lower-case one is left, in one pass.
bool replaceEntity(QString &run, QLatin1StringView entity, QChar by)
{
    // The entity is found case-sensitively here, so this is its last occurrence in the letter case
    // passed in. The loop below replaces matches of any case up to and including it. For
    // "&LT;a&lt;b&LT;" and "&lt;", lastLower is 5, so the matches at 0 and 5 are replaced and the
    // one at 10 is kept, giving "<a<b&LT;". With no such occurrence the run is left untouched.
    const qsizetype lastLower = run.lastIndexOf(entity, -1, Qt::CaseSensitive);
    if (lastLower < 0)
        return false;
    // Output goes to a separate string, so the positions found in `run` stay valid and an inserted
    // character is never searched again.
    QString out;
    out.reserve(run.size());
    qsizetype from = 0;
    while (true) {
        const qsizetype at = run.indexOf(entity, from, Qt::CaseInsensitive);
        if (at < 0 || at > lastLower)
            break;
        out.append(QStringView(run).mid(from, at - from));
        out.append(by);
        from = at + entity.size();
    }
    out.append(QStringView(run).mid(from));
    run = out;
    return true;
}

} // namespace

int ClampHTMLCoordinate(long long value)
{
    // Clamps to ±1048576 before narrowing, so for example 5000000000 becomes 1048576 and the int
    // cast cannot overflow.
    return int(std::clamp<long long>(value, -kHTMLCoordinateLimit, kHTMLCoordinateLimit));
}

TColor ParseHTMLColor(const QString &value, TColor current)
{
    if (value.isEmpty())
        return current;
    // Each channel is read from fixed positions 1, 3 and 5, and anything after the sixth digit is
    // ignored. "#FF8" gives red 255 and green and blue 0, because the lone "8" has no partner.
    if (value.at(0) == QLatin1Char('#')) {
        const int r = hexPair(value, 1);
        const int g = hexPair(value, 3);
        const int b = hexPair(value, 5);
        return RGBColor(r, g, b);
    }
    // Names match in any letter case. An unknown name gives clBlack, not `current`, which is only
    // returned for an empty value.
    const QString name = value.toLower();
    for (const NamedColor &c : kColorNames) {
        if (name == QLatin1StringView(c.name))
            return c.value;
    }
    return clBlack;
}

int HTMLFontSizeToPoints(int size)
{
    // Only 1 to 5 are steps: 8, 10, 12, 14 and 16 points. Every other value, including 0 and
    // negatives, is passed through as points unchanged.
    switch (size) {
    case 1:
        return 8;
    case 2:
        return 10;
    case 3:
        return 12;
    case 4:
        return 14;
    case 5:
        return 16;
    default:
        return size;
    }
}

QString StripHTMLTags(const QString &text)
{
    QString s = text;
    // Replaced before the generic tag removal below, so these become line breaks instead of
    // vanishing. Only the bare "<BR>" and "<HR>" forms match, in any case.
    s.replace(QLatin1StringView("<BR>"), QLatin1StringView("\r\n"), Qt::CaseInsensitive);
    s.replace(QLatin1StringView("<HR>"), QLatin1StringView("\r\n"), Qt::CaseInsensitive);

    // Spans are matched case-sensitively in just these two spellings. A span opened in one case
    // and closed in the other keeps its contents; only its tags go in the final pass.
    const std::array<std::pair<QLatin1StringView, QLatin1StringView>, 2> hidden = {{
        {QLatin1StringView("<z>"), QLatin1StringView("</z>")},
        {QLatin1StringView("<Z>"), QLatin1StringView("</Z>")},
    }};
    for (const auto &[open, close] : hidden) {
        while (true) {
            const qsizetype p = s.indexOf(open);
            if (p < 0)
                break;
            const qsizetype q = s.indexOf(close, p + open.size());
            // With no closing tag after the first opening one, none of the later opening tags of
            // that spelling can be closed either. They are left for the final pass to drop as
            // ordinary tags.
            if (q < 0)
                break;
            s.remove(p, q + close.size() - p);
        }
    }

    QString out;
    out.reserve(s.size());
    qsizetype from = 0;
    // Copies the text between tags. A "<" with no later ">" stops the loop and is kept as text
    // along with all that follows: "a<b>c<d" gives "ac<d".
    while (true) {
        const qsizetype p = s.indexOf(QLatin1Char('<'), from);
        if (p < 0)
            break;
        const qsizetype q = s.indexOf(QLatin1Char('>'), p);
        if (q < 0)
            break;
        out.append(QStringView(s).mid(from, p - from));
        from = q + 1;
    }
    out.append(QStringView(s).mid(from));
    return out;
}

HTMLPreparedText PrepareHTMLText(const QString &text, bool wordWrap)
{
    HTMLPreparedText p;
    // All runs share these flags.
    p.flags = DT_BOTTOM | DT_SINGLELINE | DT_EXPANDTABS | DT_EXTERNALLEADING;
    // Tested on the raw text before entities unfold, so only a literal " & " turns prefix handling
    // off, not an "&amp;".
    if (text.contains(QLatin1StringView(" & ")))
        p.flags |= DT_NOPREFIX;
    // Without word wrap, a run that does not fit is cut with an ellipsis.
    if (!wordWrap)
        p.flags |= DT_END_ELLIPSIS;

    QString s = text;
    if (s.contains(QLatin1Char('&'))) {
        static const std::array<std::pair<QLatin1StringView, QString>, 9> entities = {{
            {QLatin1StringView("&amp;"), QStringLiteral("&&")},
            {QLatin1StringView("&quot;"), QStringLiteral("\"")},
            {QLatin1StringView("&sect;"), QString(QChar(0x00A7))},
            {QLatin1StringView("&permil;"), QString(QChar(0x2030))},
            {QLatin1StringView("&reg;"), QString(QChar(0x00AE))},
            {QLatin1StringView("&copy;"), QString(QChar(0x00A9))},
            {QLatin1StringView("&para;"), QString(QChar(0x00B6))},
            {QLatin1StringView("&trade;"), QString(QChar(0x2122))},
            {QLatin1StringView("&euro;"), QString(QChar(0x20AC))},
        }};
        // "&amp;amp;" unfolds one level per round; every replacement shortens
        // the text, so the rounds end.
        bool replaced = true;
        while (replaced) {
            replaced = false;
            // Entities are applied in table order within a round, so the output of one can form a
            // later one in the same round. "&amp;quot;" becomes "&&quot;" and then "&\"".
            for (const auto &[entity, by] : entities) {
                if (s.contains(entity, Qt::CaseInsensitive)) {
                    s.replace(entity, by, Qt::CaseInsensitive);
                    replaced = true;
                }
            }
        }
    }

    // Only the first "<#" is opened. Its "<" is dropped, then the first ">" after it: "x<#a>y<#b>"
    // becomes "x#ay<#b>".
    const qsizetype placeholder = s.indexOf(QLatin1StringView("<#"));
    if (placeholder >= 0) {
        s.remove(placeholder, 1);
        const qsizetype close = s.indexOf(QLatin1Char('>'), placeholder);
        if (close >= 0)
            s.remove(close, 1);
    }

    // CR turns into a BR tag and LF is dropped, so "a\r\nb" becomes "a<BR>b" and a lone LF simply
    // joins the lines.
    if (s.contains(QLatin1Char('\r')))
        s.replace(QLatin1Char('\r'), QLatin1StringView("<BR>"));
    s.remove(QLatin1Char('\n'));
    p.text = s;
    return p;
}

bool ReplaceRunEntities(QString &run)
{
    if (!run.contains(QLatin1Char('&')))
        return false;
    // The bitwise OR means all three replacements run even after an earlier one has succeeded.
    bool any = replaceEntity(run, QLatin1StringView("&nbsp;"), QLatin1Char(' '));
    any |= replaceEntity(run, QLatin1StringView("&lt;"), QLatin1Char('<'));
    any |= replaceEntity(run, QLatin1StringView("&gt;"), QLatin1Char('>'));
    return any;
}

QString HTMLUpper(QStringView text)
{
    QString u(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        u[i] = text.at(i).toUpper();
    return u;
}

HTMLTag IdentifyHTMLTag(QStringView text)
{
    if (text.size() < 3 || text.at(0) != QLatin1Char('<'))
        return HTMLTag::None;
    // Closing tags need at least four characters. A three-character "</B" falls through to the
    // opening branch, where '/' gives None.
    if (text.at(1) == QLatin1Char('/') && text.size() > 3) {
        const char16_t c = text.at(2).toUpper().unicode();
        const char16_t n = text.at(3).toUpper().unicode();
        switch (c) {
        case 'A':
            return HTMLTag::EndAnchor;
        case 'B':
            // "</B>" is EndBold. Any longer closing B tag, such as "</BODY>", becomes
            // EndBaseColor.
            return n == '>' ? HTMLTag::EndBold : HTMLTag::EndBaseColor;
        case 'E':
            return HTMLTag::EndError;
        case 'F':
            return HTMLTag::EndFont;
        case 'H':
            return HTMLTag::EndHighlight;
        case 'I':
            return HTMLTag::EndItalic;
        case 'L':
            return HTMLTag::EndListItem;
        case 'O':
            return HTMLTag::EndOffset;
        case 'P':
            return HTMLTag::EndParagraph;
        case 'R':
            return HTMLTag::EndRotate;
        // "</SU" covers both SUB and SUP. "</SH" is EndShadow, and any other S closing tag, "</S>"
        // included, is EndStrike.
        case 'S':
            if (n == 'U')
                return HTMLTag::EndScript;
            if (n == 'H')
                return HTMLTag::EndShadow;
            return HTMLTag::EndStrike;
        case 'U':
            return n == '>' ? HTMLTag::EndUnderline : HTMLTag::EndList;
        case 'Z':
            return HTMLTag::EndHidden;
        default:
            return HTMLTag::None;
        }
    }
    const char16_t c = text.at(1).toUpper().unicode();
    const char16_t n = text.at(2).toUpper().unicode();
    // Searches the whole view, which may reach past this tag. Only F and P tags need a ">"
    // somewhere after the "<"; other letters are accepted without one.
    const bool closed = text.indexOf(QLatin1Char('>')) > 0;
    switch (c) {
    case 'A':
        return HTMLTag::Anchor;
    case 'B':
        // "<B" followed by any other letter, such as "<BX>", is None.
        switch (n) {
        case '>':
            return HTMLTag::Bold;
        case 'L':
            return HTMLTag::Blink;
        case 'O':
            return HTMLTag::Body;
        case 'R':
            return HTMLTag::Break;
        default:
            return HTMLTag::None;
        }
    case 'E':
        return HTMLTag::Error;
    case 'F':
        return closed ? HTMLTag::Font : HTMLTag::None;
    case 'H':
        if (n == 'I')
            return HTMLTag::Highlight;
        if (n == 'R')
            return HTMLTag::Rule;
        return HTMLTag::None;
    case 'I':
        if (n == '>')
            return HTMLTag::Italic;
        if (n == 'N')
            return HTMLTag::Indent;
        if (n == 'M')
            return HTMLTag::Image;
        return HTMLTag::None;
    case 'L':
        return HTMLTag::ListItem;
    case 'O':
        return n == 'F' ? HTMLTag::Offset : HTMLTag::None;
    case 'P':
        return closed ? HTMLTag::Paragraph : HTMLTag::None;
    case 'R':
        return HTMLTag::Rotate;
    // SUB and SUP match only in exactly the form "<SUB>" or "<SUP>", so "<SUB x>" gives None.
    case 'S':
        if (n == '>')
            return HTMLTag::Strike;
        if (n == 'H')
            return HTMLTag::Shadow;
        if (text.startsWith(QLatin1StringView("<SUB>"), Qt::CaseInsensitive))
            return HTMLTag::Subscript;
        if (text.startsWith(QLatin1StringView("<SUP>"), Qt::CaseInsensitive))
            return HTMLTag::Superscript;
        return HTMLTag::None;
    case 'U':
        return n == '>' ? HTMLTag::Underline : HTMLTag::List;
    case 'Z':
        return HTMLTag::Hidden;
    default:
        return HTMLTag::None;
    }
}

QStringView HTMLTagAttributes(QStringView tag, int from)
{
    qsizetype end = tag.indexOf(QLatin1Char('>'));
    if (end < 0)
        end = tag.size();
    // `from` counts from 1, so 3 starts at index 2. The ">" itself is excluded, and "<A>" read
    // from 3 gives an empty view.
    const qsizetype start = std::max(0, from - 1);
    if (start >= end)
        return {};
    return tag.mid(start, end - start);
}

QString HTMLAttributeValue(QStringView attributes, QStringView name, bool *found)
{
    const qsizetype p = attributes.indexOf(name, 0, Qt::CaseInsensitive);
    if (found)
        *found = p >= 0;
    if (p < 0)
        return {};
    // The quote search starts right after the name, so whatever lies between them, such as "= ",
    // is skipped. When the name occurs but a quote is missing, `found` is true and the value is
    // empty.
    const qsizetype q1 = attributes.indexOf(QLatin1Char('"'), p + name.size());
    if (q1 < 0)
        return {};
    const qsizetype q2 = attributes.indexOf(QLatin1Char('"'), q1 + 1);
    if (q2 < 0)
        return {};
    return attributes.mid(q1 + 1, q2 - q1 - 1).toString();
}

int HTMLLeadingInteger(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    // Accepts one optional sign and then digits up to the first non-digit. "12px" gives 12, "-"
    // gives 0 and " 5" gives 0.
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    long long v = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < '0' || c > '9')
            break;
        // The cap at 1e9 on every step keeps the value, and its negation, within int.
        v = std::min<long long>(v * 10 + (c - '0'), 1000000000LL);
    }
    return int(negative ? -v : v);
}

int HTMLNumberAfter(QStringView attributes, QStringView name)
{
    const qsizetype p = attributes.indexOf(name, 0, Qt::CaseInsensitive);
    if (p < 0)
        return 0;
    qsizetype i = p + name.size();
    // At most one "=" and then one quote are skipped, with no spaces, so "size = 5" reads 0 while
    // size=5 and size="5" read 5.
    if (i < attributes.size() && attributes.at(i) == QLatin1Char('='))
        ++i;
    if (i < attributes.size() && attributes.at(i) == QLatin1Char('"'))
        ++i;
    return HTMLLeadingInteger(attributes.mid(i));
}

bool HTMLLetterAttribute(QStringView tag, QChar letter, QString &value)
{
    // Starting at index 2 skips the "<" and the tag's first letter. For `<IND x="12">` and letter
    // 'x', the value becomes "12". If the letter or either quote is missing, the function returns
    // false and leaves `value` untouched.
    const QStringView attributes = HTMLTagAttributes(tag, 3);
    const qsizetype p = attributes.indexOf(letter, 0, Qt::CaseInsensitive);
    if (p < 0)
        return false;
    const qsizetype q1 = attributes.indexOf(QLatin1Char('"'), p + 1);
    if (q1 < 0)
        return false;
    const qsizetype q2 = attributes.indexOf(QLatin1Char('"'), q1 + 1);
    if (q2 < 0)
        return false;
    value = attributes.mid(q1 + 1, q2 - q1 - 1).toString();
    return true;
}
