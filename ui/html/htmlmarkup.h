#pragma once

#include "platform/color.h"

#include <QString>
#include <QStringView>

// The Mini-HTML language itself: how a text is prepared, how tags and their
// attributes are recognised, and how colours and sizes are read. Layout and
// drawing are in htmlengine.h.

// Reads a colour value: "#RRGGBB" or a colour name with the "cl" prefix
// ("clRed", "clBtnFace"). An empty value gives `current`; an unknown name gives
// black.
TColor ParseHTMLColor(const QString &value, TColor current = clNone);

// The text of a label without its markup, for hints: BR and HR become line
// breaks, hidden spans disappear with their contents.
QString StripHTMLTags(const QString &text);

// FONT SIZE values 1 to 5 are the classic steps; anything else is points.
int HTMLFontSizeToPoints(int size);

struct HTMLPreparedText {
    QString text;
    unsigned flags = 0; // text drawing flags for every run
};

// The whole-text pass before layout: drawing flags, entities, the first data
// placeholder, line ends.
HTMLPreparedText PrepareHTMLText(const QString &text, bool wordWrap);

// Replaces "&nbsp;", "&lt;" and "&gt;" in a run cut out between tags. Returns
// true when anything was replaced.
bool ReplaceRunEntities(QString &run);

enum class HTMLTag {
    None,
    Anchor,
    Bold,
    Blink,
    Body,
    Break,
    Error,
    Font,
    Highlight,
    Rule,
    Italic,
    Indent,
    Image,
    ListItem,
    Offset,
    Paragraph,
    Rotate,
    Strike,
    Shadow,
    Subscript,
    Superscript,
    Underline,
    List,
    Hidden,
    // closing tags
    EndAnchor,
    EndBold,
    EndBaseColor, // any other closing tag starting with B
    EndError,
    EndFont,
    EndHighlight,
    EndItalic,
    EndListItem,
    EndOffset,
    EndParagraph,
    EndRotate,
    EndStrike,
    EndShadow,
    EndScript,
    EndUnderline,
    EndList, // a closing U tag not followed directly by ">"
    EndHidden,
};

// Recognises the tag at the start of `text` (which starts with "<"). Only the
// first letters count, as the language has always done.
HTMLTag IdentifyHTMLTag(QStringView text);

// Upper-cases character by character so that positions stay valid.
QString HTMLUpper(QStringView text);

// The attribute part of a tag: from character `from` (counting from 1) up to
// the first ">", or to the end when there is none.
QStringView HTMLTagAttributes(QStringView tag, int from);

// The text between the first two double quotes after `name` in `attributes`,
// the name found without regard to case. `found` tells whether it occurs.
// The value keeps the letter case of `attributes`.
QString HTMLAttributeValue(QStringView attributes, QStringView name, bool *found = nullptr);

// The integer at the start of what follows `name` (any case), "=" and an
// optional quote;
// 0 when there is none. Saturates instead of overflowing.
int HTMLNumberAfter(QStringView attributes, QStringView name);

// The integer at the start of `text`, 0 when there is none; saturating.
int HTMLLeadingInteger(QStringView text);

// The one-letter attributes of IND, OF and R (x="..", a=".."): the text between
// the next two quotes after the letter, found without regard to case.
bool HTMLLetterAttribute(QStringView tag, QChar letter, QString &value);

// Coordinates read from markup are kept within this range so that sums of
// them stay far from integer overflow.
constexpr int kHTMLCoordinateLimit = 1 << 20;
int ClampHTMLCoordinate(long long value);
