/*
 * Turns RTF bytes into calls on an RtfContentSink and fills RtfTables with fonts, colours and
 * lists on the way. RtfReader::read checks size and signature, then RtfParser takes one token at a
 * time and keeps a stack of GroupState, whose top entry decides what the next token means. Text
 * waits as raw bytes, then as decoded characters, and is flushed to its destination before a
 * control word can change the formatting or the group. Footnotes are held back and handed over
 * when the outer group closes. The sink is called while reading goes on, so it may already hold
 * content when the read fails.
 */
#include "RtfReader.h"

#include "RtfTokenizer.h"

#include "Utilities/Formatting/ParagraphStyleValues.h"

#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// What text and control words mean in the current group. A nested group starts with its parent's
// destination, and the parent's returns when the group closes. Normal, ListText and Footnote are
// the ones whose input counts towards the document's size.
enum class Destination {
    Normal,
    ListText, // a \listtext marker, handed over for the sink to keep or drop
    Footnote, // a footnote's text, kept for the end of the document
    Skip,
    FontTable,
    ColorTable,
    ListTable,
    ListOverrideTable,
    ListLevelText,
    Picture,
    FieldInstruction,
    Background,
    Shape, // a shape in the text: only its picture (the "pib" property) is read
    BookmarkName,
    ShapePropertyName,
    ShapePropertyValue,
};

// One entry per open group: opening copies the entry below, closing drops it, which is how
// formatting set inside braces ends with them. The owns flags are the exception to the copying;
// they mark the one group whose end hands over or discards what it began.
struct GroupState {
    Destination destination = Destination::Normal;
    RtfCharState character;
    RtfParagraphState paragraph;
    int unicodeSkip = 1;
    bool ownsField = false;
    bool ownsPicture = false;
    bool ownsShapeValue = false;
    bool inBodyShape = false; // inside a shape of the text, not the page background's
    bool ownsBookmark = false;
    // Where the group opened, while nothing in it but control words came:
    // a destination it turns out to be holds none of the document, not even
    // its opening.
    qsizetype openedAt = -1;
};

// A paragraph keeps at most this many tab stops; a file that lists more gets the first ones.
constexpr qsizetype maxTabStops = 256;

// Takes a position in twips, twentieths of a point, so \tx1440 gives a stop at 72 points.
void addTabStop(RtfParagraphState &paragraph, int twips)
{
    // Resets the type before the stop is checked, so a refused stop does not pass its alignment on
    // to the next one.
    const QTextOption::TabType type = std::exchange(paragraph.nextTabType, QTextOption::LeftTab);
    if (twips < 0 || paragraph.tabs.size() >= maxTabStops)
        return;
    paragraph.tabs.append(ParagraphStyleValues::tabStop(twips / 20.0, type));
}

// Maps a font's charset to the code page its bytes are written in. A charset with no case here,
// such as 0 or the -1 used for an unknown font, takes the document's code page.
int codePageForCharset(int charset, int documentCodePage)
{
    switch (charset) {
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 437;
    default: return documentCodePage;
    }
}

// Gives the name by which QStringDecoder looks up a code page; 1252 becomes "windows-1252". A
// number that yields no known name is not refused here: decode() notices the invalid decoder and
// falls back to Latin-1.
QByteArray encodingName(int codePage)
{
    switch (codePage) {
    case 10000: return "macintosh";
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "windows-949";
    case 950: return "Big5";
    case 65001: return "UTF-8";
    default: return "windows-" + QByteArray::number(codePage);
    }
}

// Destinations whose content is never shown, with or without the "\\*" mark.
const QSet<QByteArray> &skippedDestinations()
{
    static const QSet<QByteArray> names = {
        "stylesheet", "info", "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr",
        "footerf", "annotation", "atnid", "atnauthor", "pn", "pntxta", "pntxtb", "object",
        "objdata", "result", "xe", "tc", "txe", "bkmkend", "template", "comment", "title",
        "subject", "author", "operator", "keywords", "doccomm", "company", "revtbl", "rsidtbl", "levelnumbers", "listname", "nonshppict", "do", "shpgrp", "themedata", "colorschememapping",
        "latentstyles", "datastore", "xmlnstbl", "generator", "mmathPr", "pgdsctbl", "filetbl", "private",
        "pnseclvl", "userprops", "docvar", "ftnsep", "ftnsepc", "ftncn", "aftnsep", "aftnsepc", "aftncn",
        "fldtype", "picprop", "blipuid", "expandedcolortbl"};
    return names;
}

// Control characters carry nothing readable (a tab stays a tab), and the
// characters a QTextDocument uses for its own structure (frame markers,
// paragraph separators) may not arrive as text.
bool isDroppedCharacter(char16_t c)
{
    return (c < 0x20 && c != u'\t') || c == 0x7F || (c >= 0xFDD0 && c <= 0xFDEF);
}

// A paragraph separator left in the text would start a paragraph the sink was not told of, so it
// becomes a line separator.
void sanitize(QString &text)
{
    text.removeIf([](QChar c) { return isDroppedCharacter(c.unicode()); });
    text.replace(QChar(QChar::ParagraphSeparator), QChar(QChar::LineSeparator));
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Expects a character that passed isHexDigit. Setting bit 0x20 folds upper case to lower: 'B'
// becomes 'b', which gives 11.
int hexNibble(char c)
{
    if (c <= '9')
        return c - '0';
    return (c | 0x20) - 'a' + 10;
}

// The first quoted (or bare) argument of a HYPERLINK instruction, with a
// "\l" bookmark appended as a fragment. The target is kept as text only.
QString hyperlinkTarget(const QString &instruction)
{
    // Walks over the arguments after the nine letters of HYPERLINK. For example, HYPERLINK "a.htm"
    // \l "top" gives a.htm#top, and an instruction with the bookmark alone gives #top. An empty
    // result means no link.
    const QString trimmed = instruction.trimmed();
    if (!trimmed.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
        return {};
    QString target;
    QString bookmark;
    bool nextIsBookmark = false;
    qsizetype i = 9;
    while (i < trimmed.size()) {
        while (i < trimmed.size() && trimmed.at(i).isSpace())
            ++i;
        if (i >= trimmed.size())
            break;
        QString argument;
        if (trimmed.at(i) == u'"') {
            ++i;
            while (i < trimmed.size() && trimmed.at(i) != u'"')
                argument.append(trimmed.at(i++));
            // Steps over the closing quote. When the quote is missing, i ends one past the text,
            // and the loop conditions still stop there.
            ++i;
        } else {
            while (i < trimmed.size() && !trimmed.at(i).isSpace())
                argument.append(trimmed.at(i++));
        }
        if (argument.startsWith(u'\\')) {
            nextIsBookmark = (argument == QLatin1String("\\l"));
            if (argument.size() > 2 && argument.at(1) != u'l')
                nextIsBookmark = false;
            continue;
        }
        // The argument after \l is the bookmark; of the others the first non-empty one is the
        // target and later ones are ignored.
        if (nextIsBookmark) {
            bookmark = argument;
            nextIsBookmark = false;
        } else if (target.isEmpty()) {
            target = argument;
        }
    }
    if (!bookmark.isEmpty())
        target += u'#' + bookmark;
    return target;
}

class RtfParser {
public:
    RtfParser(RtfContentSink &sink, RtfTables &tables, qsizetype maxContentBytes)
        : m_sink(sink)
        , m_tables(tables)
        , m_maxContentBytes(maxContentBytes)
    {
    }

    // True once the outer group has closed and the sink was told to finish; false on input that
    // ends early, nests too deeply or passes the size limit.
    bool parse(const QByteArray &rtf);
    RtfReadSize size() const { return {contentBytes(), m_overLimit}; }

private:
    // With 5000 bytes read, 4200 of them in tables and picture digits, and one decoded picture of
    // 900 bytes, the document holds 5000 - 4200 + 900 = 1700 bytes.
    qsizetype contentBytes() const { return m_position - m_droppedBytes + m_keptBytes; }
    // Needs a non-empty stack: parse() pushes a base entry first and popGroup() refuses to remove
    // it.
    GroupState &state() { return m_stack.back(); }
    void pushGroup();
    bool popGroup();
    void controlWord(const RtfToken &token);
    void controlSymbol(char symbol);
    bool destinationWord(QByteArrayView word, bool ignorable);
    void textBytes(QByteArrayView bytes);
    void appendChar(QChar c);
    void flushBytes();
    void flushText();
    QString decode(const QByteArray &bytes, int codePage);
    int currentCodePage() const;
    void finishFontEntry();
    int fontTableCodePage() const;
    void finishColorEntry();
    void applyCharWord(QByteArrayView word, const RtfToken &token);
    void finishDocument();
    // Decides both where hidden text is dropped and which input counts as document content.
    static bool isTextDestination(Destination destination)
    {
        return destination == Destination::Normal || destination == Destination::ListText
            || destination == Destination::Footnote;
    }
    bool applyParagraphWord(QByteArrayView word, const RtfToken &token);
    bool applyTableWord(QByteArrayView word, const RtfToken &token);

    struct Field {
        QString instruction;
        Destination destination = Destination::Normal; // where its result shows
    };
    struct FootnoteRun {
        QString text;
        RtfCharState state;
    };
    using Footnote = QList<FootnoteRun>;

    RtfContentSink &m_sink;
    RtfTables &m_tables;
    // The bottom entry belongs to no group, so a size of 2 means that just the outer group is
    // open.
    std::vector<GroupState> m_stack;
    // Open fields, the innermost at the back; each is removed by the group that has ownsField set.
    std::vector<Field> m_fields;

    // Undecoded bytes in the current font's code page. They are collected across tokens because
    // one character may arrive as two hex bytes: \'82\'a0 is a single character in code page 932.
    QByteArray m_pendingBytes;
    // Decoded text that follows on from earlier text and precedes m_pendingBytes.
    QString m_pendingText;
    int m_skipRemaining = 0;
    // Set by \* and used up by the next control word, which is then skipped with its group if it
    // is unknown.
    bool m_ignorableNext = false;
    int m_documentCodePage = 1252;

    // Font and colour table entries under construction.
    int m_fontId = -1;
    // Bytes of the name not yet decoded; m_fontNameText holds the part before them, decoded early
    // when a Unicode character came in between.
    QByteArray m_fontName;
    QString m_fontNameText;
    // Characters of the level text seen so far, length byte included; the one at count 1 is the
    // bullet.
    int m_levelTextBytes = 0;
    int m_red = 0;
    int m_green = 0;
    int m_blue = 0;
    bool m_colorHasComponents = false;

    // List tables.
    QHash<int, QList<RtfListLevel>> m_listsById;
    // Levels of the list being read, until \listid files a copy of them under its id.
    QList<RtfListLevel> m_currentLevels;
    // This and m_overrideIndex are 0 while the current override has not named them yet.
    int m_overrideListId = 0;
    int m_overrideIndex = 0;

    RtfPicture m_picture;
    bool m_pictureTooLarge = false;
    // The first hex digit of a byte whose second has not come, or -1; kept here because the pair
    // may be split between two tokens.
    int m_pictureNibble = -1;

    // Outlives its own group, since the value that follows in a sibling group is understood by
    // this name.
    QString m_shapePropertyName;
    QString m_shapePropertyValue;
    QString m_bookmarkName;

    // Footnote texts in order; a reference shows the next one's number.
    QList<Footnote> m_footnotes;
    // Characters kept for all footnotes together, not for each one.
    qsizetype m_footnoteTextSize = 0;
    // Text, a picture or a line break came since the last paragraph break.
    bool m_paragraphHasContent = false;
    // A page break came and nothing since: an empty \par now is its own.
    bool m_afterPageBreak = false;
    static constexpr qsizetype maxFootnoteText = 64 * 1024;

    // What the document holds, as RtfReadSize counts it: the input read so
    // far, less what was dropped, plus the pictures and bookmark names handed over.
    const qsizetype m_maxContentBytes;
    qsizetype m_position = 0;
    qsizetype m_droppedBytes = 0;
    qsizetype m_keptBytes = 0;
    bool m_overLimit = false;

    // Cells defined since the last \trowd. They are not cleared at \row, so a row without a
    // definition of its own is given the previous row's cells again.
    QList<RtfTableCell> m_rowCells;
    RtfTableCell::Merge m_pendingHorizontalMerge = RtfTableCell::Merge::None;
    RtfTableCell::Merge m_pendingVerticalMerge = RtfTableCell::Merge::None;
};

bool RtfParser::parse(const QByteArray &rtf)
{
    RtfTokenizer tokenizer(rtf);
    m_stack.reserve(64);
    // The base entry lets state() be asked before the first brace has been read.
    m_stack.push_back(GroupState{});

    bool opened = false;
    for (;;) {
        const qsizetype before = tokenizer.position();
        const RtfToken token = tokenizer.next();
        if (token.kind == RtfToken::Kind::End)
            return false; // the outer group never closed
        // The token is charged to the destination in force before it acts. A closing brace
        // therefore counts with the group it ends, an opening brace with the group around it.
        m_position = tokenizer.position();
        // Tables, picture encodings, fallbacks and other skipped parts are no
        // part of what the document holds.
        if (!isTextDestination(state().destination))
            m_droppedBytes += m_position - before;
        // Checked after the dropped part is taken off, so a large font table or picture encoding
        // does not use up the limit by itself.
        if (contentBytes() > m_maxContentBytes) {
            m_overLimit = true;
            return false;
        }

        if (token.kind == RtfToken::Kind::GroupStart || token.kind == RtfToken::Kind::GroupEnd) {
            m_skipRemaining = 0;
            m_ignorableNext = false;
            if (token.kind == RtfToken::Kind::GroupStart) {
                // The stack also holds the base entry, so exactly maxGroupDepth groups may be open
                // at once. One more fails the whole read instead of cutting the document short.
                if (m_stack.size() > static_cast<size_t>(RtfReader::maxGroupDepth))
                    return false;
                // Pending text belongs to the outer group and has to leave with that group's
                // state. The outer group now holds more than control words, hence the reset of its
                // openedAt before the new group gets its own.
                flushText();
                state().openedAt = -1;
                pushGroup();
                state().openedAt = before;
                opened = true;
            } else {
                // Base entry plus outer group: this brace ends the document and whatever follows
                // it is not read. The group is not popped, because finishDocument() still needs
                // its paragraph and character state.
                if (m_stack.size() == 2) {
                    // The outer group closes: the open paragraph ends with its own state.
                    flushText();
                    finishDocument();
                    return true;
                }
                // Fails on a closing brace that has no opening one.
                if (!popGroup())
                    return false;
            }
            continue;
        }

        // Copied, because a control word may change the destination and the two are compared
        // afterwards.
        const Destination destination = state().destination;
        if (destination == Destination::Skip || !opened)
            continue;

        if (m_skipRemaining > 0) {
            if (token.kind == RtfToken::Kind::Text) {
                const qsizetype dropped = std::min<qsizetype>(m_skipRemaining, token.name.size());
                m_skipRemaining -= static_cast<int>(dropped);
                if (dropped < token.name.size())
                    textBytes(token.name.sliced(dropped));
            } else {
                --m_skipRemaining;
            }
            continue;
        }

        // Anything but a control word or \* means the group has content of its own, so its opening
        // stays counted.
        if (token.kind != RtfToken::Kind::ControlWord
            && !(token.kind == RtfToken::Kind::ControlSymbol && token.symbol == '*'))
            state().openedAt = -1;
        switch (token.kind) {
        case RtfToken::Kind::ControlWord:
            controlWord(token);
            // The group just turned out to be a table or other uncounted part, but its opening was
            // counted as text. For {\fonttbl opening at byte 100, the position is now 109 and the
            // 9 bytes are taken off. Setting openedAt to -1 keeps them from being taken off twice.
            if (isTextDestination(destination) && !isTextDestination(state().destination) && state().openedAt >= 0)
                m_droppedBytes += m_position - std::exchange(state().openedAt, -1);
            break;
        case RtfToken::Kind::ControlSymbol:
            controlSymbol(token.symbol);
            break;
        case RtfToken::Kind::HexByte: {
            const char byte = static_cast<char>(token.byte);
            textBytes(QByteArrayView(&byte, 1));
            break;
        }
        case RtfToken::Kind::Binary:
            // Raw picture bytes need no hex decoding. The size is tested before appending, so the
            // data stays within maxPictureBytes.
            if (destination == Destination::Picture && !m_pictureTooLarge) {
                if (m_picture.data.size() + token.name.size() > RtfReader::maxPictureBytes)
                    m_pictureTooLarge = true;
                else
                    m_picture.data.append(token.name.data(), token.name.size());
            }
            break;
        case RtfToken::Kind::Text:
            m_ignorableNext = false;
            textBytes(token.name);
            break;
        default:
            break;
        }
    }
}

// The new group inherits formatting, destination and inBodyShape, but owns nothing. If ownsPicture
// were copied, a property group nested in \pict would hand over the picture when it closed, before
// its data had come.
void RtfParser::pushGroup()
{
    GroupState next = state();
    next.ownsField = false;
    next.ownsPicture = false;
    next.ownsShapeValue = false;
    next.ownsBookmark = false;
    m_stack.push_back(std::move(next));
}

// Ends the current group in two halves: its text is flushed while its state is on top, then what
// it owns is handed over with the parent's state in force.
bool RtfParser::popGroup()
{
    if (m_stack.size() <= 1)
        return false;
    flushText();
    const GroupState closed = m_stack.back();
    m_stack.pop_back();

    // Gives a name to a font whose entry closed without the usual semicolon.
    switch (closed.destination) {
    case Destination::FontTable:
        if (!m_fontName.isEmpty() || !m_fontNameText.isEmpty())
            finishFontEntry();
        break;
    default:
        break;
    }
    if (closed.ownsField && !m_fields.empty())
        m_fields.pop_back();
    // The name was read outside the text and so counted as dropped; its length is added back
    // because the sink receives it. Blank names are not handed over.
    if (closed.ownsBookmark && !m_bookmarkName.trimmed().isEmpty()) {
        const QString name = m_bookmarkName.trimmed();
        m_sink.bookmark(name);
        m_keptBytes += name.size();
    }
    // A fill colour sets the page background only outside body shapes; a shape in the text has its
    // own fill, which says nothing about the page.
    if (closed.ownsShapeValue && !closed.inBodyShape) {
        if (m_shapePropertyName.trimmed() == QLatin1String("fillColor")) {
            bool ok = false;
            // A decimal number with red in the lowest byte: 255 is pure red and 16711680 is pure
            // blue. Anything unparsable or above 0xFFFFFF leaves the background as it was.
            const qlonglong value = m_shapePropertyValue.trimmed().toLongLong(&ok);
            if (ok && value >= 0 && value <= 0xFFFFFF)
                m_tables.documentBackground = QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
        }
    }
    // state() is the parent here, so the picture takes the formatting and the hidden flag of the
    // text around it.
    if (closed.ownsPicture) {
        // A picture shape's picture stands where the shape is anchored.
        const bool shapePicture = state().destination == Destination::ShapePropertyValue;
        if ((m_pictureTooLarge || !m_picture.data.isEmpty())
            && (state().destination == Destination::Normal || shapePicture) && !state().character.hidden) {
            // An oversized picture still reaches the sink, flagged and without data, and adds
            // nothing to the size.
            if (m_pictureTooLarge) {
                m_picture.data.clear();
                m_picture.tooLarge = true;
                m_sink.picture(m_picture, state().character);
            } else {
                m_sink.picture(m_picture, state().character);
                m_paragraphHasContent = true;
                m_afterPageBreak = false;
                // The hex digits were dropped from the count while reading, so the decoded bytes
                // are added now, for PNG and JPEG only.
                if (m_picture.format != RtfPicture::Format::Other)
                    m_keptBytes += m_picture.data.size();
            }
        }
        m_picture = RtfPicture{};
        m_pictureTooLarge = false;
        m_pictureNibble = -1;
    }
    return true;
}

// Sends raw bytes where the current destination wants them. Text is merely collected here and
// decoded later; tables and pictures take their bytes at once.
void RtfParser::textBytes(QByteArrayView bytes)
{
    switch (state().destination) {
    case Destination::Normal:
    case Destination::ListText:
    case Destination::Footnote:
        // Hidden text is left out before it is decoded, so it reaches neither the sink nor a
        // footnote.
        if (!state().character.hidden)
            m_pendingBytes.append(bytes.data(), bytes.size());
        break;
    case Destination::FontTable:
        // A semicolon ends one font's entry and the bytes after it belong to the next. Names stop
        // growing at 256 bytes.
        for (const char c : bytes) {
            if (c == ';')
                finishFontEntry();
            else if (m_fontName.size() < 256)
                m_fontName.append(c);
        }
        break;
    case Destination::ListLevelText:
        // The first byte is the text's length; a bullet level shows one character.
        for (const char c : bytes) {
            if (m_levelTextBytes++ == 1 && !m_currentLevels.isEmpty() && m_currentLevels.last().bullet.isNull())
                m_currentLevels.last().bullet = QChar(static_cast<unsigned char>(c));
        }
        break;
    case Destination::ColorTable:
        // Of the table's text only the semicolons matter; the colour values come as control words.
        for (const char c : bytes) {
            if (c == ';')
                finishColorEntry();
        }
        break;
    case Destination::Picture:
        if (m_pictureTooLarge)
            break;
        for (const char c : bytes) {
            // Line breaks and blanks between the digits are passed over without disturbing a
            // half-read byte.
            if (!isHexDigit(c))
                continue;
            if (m_pictureNibble < 0) {
                m_pictureNibble = hexNibble(c);
            } else {
                if (m_picture.data.size() >= RtfReader::maxPictureBytes) {
                    m_pictureTooLarge = true;
                    break;
                }
                // The digits 8 and 9 make 8 * 16 + 9 = 137, the byte 0x89.
                m_picture.data.append(static_cast<char>(m_pictureNibble * 16 + hexNibble(c)));
                m_pictureNibble = -1;
            }
        }
        break;
    case Destination::FieldInstruction:
    case Destination::ShapePropertyName:
    case Destination::ShapePropertyValue:
    case Destination::BookmarkName:
        m_pendingBytes.append(bytes.data(), bytes.size());
        break;
    default:
        break;
    }
}

void RtfParser::appendChar(QChar c)
{
    if (isDroppedCharacter(c.unicode()))
        return;
    if (c == QChar::ParagraphSeparator)
        c = QChar(QChar::LineSeparator);
    const Destination destination = state().destination;
    if (destination == Destination::FontTable) {
        // Decodes the bytes before this character first, so the name keeps its order.
        m_fontNameText += decode(m_fontName, fontTableCodePage());
        m_fontName.clear();
        if (m_fontNameText.size() < 256)
            m_fontNameText.append(c);
        return;
    }
    if (destination == Destination::ListLevelText) {
        if (m_levelTextBytes++ == 1 && !m_currentLevels.isEmpty())
            m_currentLevels.last().bullet = c;
        return;
    }
    if (isTextDestination(destination)) {
        if (state().character.hidden)
            return;
    } else if (destination != Destination::FieldInstruction && destination != Destination::ShapePropertyName
               && destination != Destination::ShapePropertyValue && destination != Destination::BookmarkName) {
        return;
    }
    // Earlier bytes have to be decoded first, or this character would overtake them.
    flushBytes();
    m_pendingText.append(c);
}

// Goes from font to charset to code page. A negative font means the document's default one, and a
// font missing from the table falls back to the document's code page.
int RtfParser::currentCodePage() const
{
    int font = m_stack.back().character.font;
    if (font < 0)
        font = m_tables.defaultFont;
    const auto it = m_tables.fonts.constFind(font);
    if (it == m_tables.fonts.constEnd())
        return m_documentCodePage;
    return codePageForCharset(it->charset, m_documentCodePage);
}

QString RtfParser::decode(const QByteArray &bytes, int codePage)
{
    // Latin-1 has a character for every byte, so text in an unknown code page is still readable
    // where it is plain ASCII.
    const auto make = [codePage] {
        auto decoder = std::make_unique<QStringDecoder>(encodingName(codePage).constData(), QStringConverter::Flag::Stateless);
        if (!decoder->isValid())
            decoder = std::make_unique<QStringDecoder>(QStringConverter::Latin1, QStringConverter::Flag::Stateless);
        return decoder;
    };
    // Finding an encoding by its name costs more than decoding a title, and a
    // stateless decoder carries nothing from one text to the next: the
    // thread keeps one per code page for every document it reads, up to a
    // few, so a document naming many code pages cannot grow the set.
    constexpr std::size_t keptCodePages = 8;
    thread_local std::unordered_map<int, std::unique_ptr<QStringDecoder>> kept;
    auto found = kept.find(codePage);
    if (found == kept.end() && kept.size() < keptCodePages)
        found = kept.emplace(codePage, make()).first;
    // Holds the decoder for a code page beyond the eight kept ones until this call has used it;
    // the next text in that code page makes another.
    std::unique_ptr<QStringDecoder> once;
    QStringDecoder &decoder = found != kept.end() ? *found->second : *(once = make());
    QString text = decoder(bytes);
    sanitize(text);
    return text;
}

// Has to run while the font the bytes were written in is still the current one, since that font
// picks the code page.
void RtfParser::flushBytes()
{
    if (m_pendingBytes.isEmpty())
        return;
    m_pendingText += decode(m_pendingBytes, currentCodePage());
    m_pendingBytes.clear();
}

// Delivers the pending text with the state on top of the stack, so callers run it before they
// change that state. What was collected for a destination without a case here is discarded.
void RtfParser::flushText()
{
    flushBytes();
    if (m_pendingText.isEmpty())
        return;
    switch (state().destination) {
    case Destination::Normal:
        m_sink.text(m_pendingText, state().character);
        m_paragraphHasContent = true;
        m_afterPageBreak = false;
        break;
    case Destination::ListText:
        m_sink.listMarker(m_pendingText, state().character);
        break;
    case Destination::Footnote:
        // The limit is tested before adding, so the run that crosses it is kept whole and later
        // runs are left out.
        if (!m_footnotes.isEmpty() && m_footnoteTextSize < maxFootnoteText) {
            m_footnoteTextSize += m_pendingText.size();
            m_footnotes.last().append({m_pendingText, state().character});
        }
        break;
    // The instruction may come in several pieces, which are joined in the innermost field; past
    // 4096 characters no more are added.
    case Destination::FieldInstruction:
        if (!m_fields.empty() && m_fields.back().instruction.size() < 4096)
            m_fields.back().instruction += m_pendingText;
        break;
    case Destination::ShapePropertyName:
        if (m_shapePropertyName.size() < 256)
            m_shapePropertyName += m_pendingText;
        break;
    case Destination::ShapePropertyValue:
        if (m_shapePropertyValue.size() < 256)
            m_shapePropertyValue += m_pendingText;
        break;
    case Destination::BookmarkName:
        if (m_bookmarkName.size() < 256)
            m_bookmarkName += m_pendingText;
        break;
    default:
        break;
    }
    m_pendingText.clear();
}

// Uses the charset read so far for the font being defined, so \fcharset affects the part of the
// name decoded after it.
int RtfParser::fontTableCodePage() const
{
    const auto it = m_tables.fonts.constFind(m_fontId);
    return codePageForCharset(it == m_tables.fonts.constEnd() ? -1 : it->charset, m_documentCodePage);
}

// With an id of 0 or more the entry already exists, put there by \f. The id then returns to -1, so
// stray text before the next \f names no font.
void RtfParser::finishFontEntry()
{
    if (m_fontId >= 0) {
        const QString name = m_fontNameText + decode(m_fontName, fontTableCodePage());
        m_tables.fonts[m_fontId].name = name.trimmed();
    }
    m_fontName.clear();
    m_fontNameText.clear();
    m_fontId = -1;
}

// An entry without components still takes a place, as an invalid colour, because text refers to
// colours by index. In \colortbl;\red255\green0\blue0; the empty entry is 0 and red is 1.
void RtfParser::finishColorEntry()
{
    if (m_colorHasComponents)
        m_tables.colors.append(QColor(std::clamp(m_red, 0, 255), std::clamp(m_green, 0, 255), std::clamp(m_blue, 0, 255)));
    else
        m_tables.colors.append(QColor());
    m_red = m_green = m_blue = 0;
    m_colorHasComponents = false;
}

void RtfParser::controlSymbol(char symbol)
{
    if (symbol == '*') {
        m_ignorableNext = true;
        return;
    }
    m_ignorableNext = false;
    switch (symbol) {
    case '\\':
    case '{':
    case '}': {
        // An escaped brace or backslash joins the pending bytes, which keeps it in order with the
        // text around it.
        const char byte = symbol;
        textBytes(QByteArrayView(&byte, 1));
        break;
    }
    case '~':
        appendChar(QChar(0x00A0));
        break;
    case '_':
        appendChar(QChar(0x2011));
        break;
    case '-':
        appendChar(QChar(0x00AD));
        break;
    case '\t':
        appendChar(u'\t');
        break;
    // A backslash before a line break stands for \par. Inside a footnote it becomes a line
    // separator, since each footnote ends up as one paragraph.
    case '\n':
    case '\r':
        if (state().destination == Destination::Normal) {
            flushText();
            m_sink.paragraphBreak(state().paragraph, state().character);
            m_paragraphHasContent = false;
        } else if (state().destination == Destination::Footnote) {
            appendChar(QChar(QChar::LineSeparator));
        }
        break;
    default:
        break;
    }
}

// Returns true when the word is used up here, false when controlWord() should read it as
// formatting. It changes the destination of the current group alone. Known words are tested before
// the \* mark, so a marked \fldinst is read while a marked unknown word is skipped; words in a
// place where they make no sense mostly skip their group.
bool RtfParser::destinationWord(QByteArrayView word, bool ignorable)
{
    GroupState &s = state();
    const Destination current = s.destination;

    if (word == "fonttbl") {
        s.destination = Destination::FontTable;
    } else if (word == "colortbl") {
        s.destination = Destination::ColorTable;
    } else if (word == "listtable") {
        s.destination = Destination::ListTable;
    } else if (word == "listoverridetable") {
        s.destination = Destination::ListOverrideTable;
    } else if (word == "leveltext") {
        // Level text counts only inside the list table, and counting starts afresh for each level.
        s.destination = current == Destination::ListTable ? Destination::ListLevelText : Destination::Skip;
        m_levelTextBytes = 0;
    } else if (word == "pict") {
        // A picture is taken from body text or from the "pib" value of a body shape. This depends
        // on the property's name having been read before its value.
        const bool shapePicture = current == Destination::ShapePropertyValue && s.inBodyShape
            && m_shapePropertyName.trimmed() == QLatin1String("pib");
        if (current != Destination::Normal && !shapePicture) {
            s.destination = Destination::Skip;
        } else {
            s.destination = Destination::Picture;
            s.ownsPicture = true;
            m_picture = RtfPicture{};
            m_pictureTooLarge = false;
            m_pictureNibble = -1;
        }
    } else if (word == "shppict") {
        // The preferred picture of a Word shape: read it like body text.
    } else if (word == "field") {
        if (current == Destination::Normal || current == Destination::Footnote) {
            // Past the limit the whole field is skipped, its result included. Otherwise the field
            // remembers whether it stands in the text or in a footnote.
            if (m_fields.size() >= static_cast<size_t>(RtfReader::maxGroupDepth))
                s.destination = Destination::Skip;
            else {
                m_fields.push_back(Field{{}, current});
                s.ownsField = true;
            }
        }
    } else if (word == "fldinst") {
        s.destination = m_fields.empty() ? Destination::Skip : Destination::FieldInstruction;
    } else if (word == "fldrslt") {
        if (current == Destination::FieldInstruction || current == Destination::Normal
            || current == Destination::Footnote) {
            // The result shows where its field stands: in the text or in a footnote.
            if (!m_fields.empty())
                s.destination = m_fields.back().destination;
            else if (current == Destination::FieldInstruction)
                s.destination = Destination::Normal;
            // The instruction is complete by now, as its group has closed and flushed. The link is
            // set on the result's own group, so it ends where the result ends.
            if (!m_fields.empty()) {
                const QString target = hyperlinkTarget(m_fields.back().instruction);
                if (!target.isEmpty())
                    s.character.link = target;
            }
        }
    } else if (word == "listtext" || word == "pntext") {
        // The paragraph's list (\ls) is often named only after its marker,
        // so whether the marker is wanted is the sink's call at the
        // paragraph's end.
        if (!m_sink.wantsListMarkers())
            s.destination = current == Destination::Normal ? Destination::ListText : Destination::Skip;
    } else if (word == "footnote") {
        // The entry appended here is the one flushText() adds runs to. Footnotes in other places,
        // unwanted by the sink or beyond 10,000, are skipped with their text.
        if (current == Destination::Normal && m_sink.wantsFootnotes() && m_footnotes.size() < 10'000) {
            s.destination = Destination::Footnote;
            // A footnote starts in plain text, whatever its reference was set in.
            s.character = RtfCharState{};
            m_footnotes.append(Footnote{});
        } else {
            s.destination = Destination::Skip;
        }
    } else if (word == "background") {
        s.destination = current == Destination::Normal ? Destination::Background : Destination::Skip;
    } else if (word == "shp") {
        // A shape inside the page background keeps the Background destination and leaves
        // inBodyShape false, which lets its fill colour set the page's.
        if (current == Destination::Normal) {
            s.destination = Destination::Shape;
            s.inBodyShape = true;
        } else if (current != Destination::Background) {
            s.destination = Destination::Skip;
        }
    } else if (word == "shpinst" || word == "sp") {
        // Inside a shape these words leave the destination as it is, so the property groups within
        // are still found.
        if (current != Destination::Background && current != Destination::Shape)
            s.destination = Destination::Skip;
    } else if (word == "bkmkstart") {
        if (current == Destination::Normal) {
            s.destination = Destination::BookmarkName;
            s.ownsBookmark = true;
            m_bookmarkName.clear();
        } else {
            s.destination = Destination::Skip;
        }
    } else if (word == "shprslt") {
        // What a shape looks like to readers without shapes: its picture
        // again, or a frame this reader does not take in.
        s.destination = Destination::Skip;
    } else if (word == "sn") {
        if (current == Destination::Background || current == Destination::Shape) {
            s.destination = Destination::ShapePropertyName;
            m_shapePropertyName.clear();
        } else {
            s.destination = Destination::Skip;
        }
    } else if (word == "sv") {
        if (current == Destination::Background || current == Destination::Shape) {
            s.destination = Destination::ShapePropertyValue;
            s.ownsShapeValue = true;
            m_shapePropertyValue.clear();
        } else {
            s.destination = Destination::Skip;
        }
    } else {
        // fromRawData looks the word up without copying it; the bytes outlive the lookup.
        if (skippedDestinations().contains(QByteArray::fromRawData(word.data(), word.size()))) {
            s.destination = Destination::Skip;
            return true;
        }
        // An unknown word marked with \* tells readers to pass over the whole group.
        if (ignorable) {
            s.destination = Destination::Skip;
            return true;
        }
        return false;
    }
    return true;
}

void RtfParser::controlWord(const RtfToken &token)
{
    const QByteArrayView word = token.name;
    const bool ignorable = m_ignorableNext;
    m_ignorableNext = false;

    if (word == "u") {
        int value = token.parameter;
        // The parameter is a signed 16-bit number, so -3913 means 65536 - 3913 = 61623, or U+F0B7.
        if (value < 0)
            value += 65536;
        if (value >= 0 && value <= 0xFFFF)
            appendChar(QChar(static_cast<char16_t>(value)));
        // The fallback is skipped even when the character itself was dropped, or it would show up
        // in its place.
        m_skipRemaining = state().unicodeSkip;
        return;
    }

    // The word may change formatting or destination, and the text before it must leave with the
    // old state: in a\b b the "a" is not bold.
    flushText();
    if (destinationWord(word, ignorable))
        return;

    GroupState &s = state();
    switch (s.destination) {
    case Destination::FontTable:
        if (word == "f") {
            // A new \f closes an entry that had no semicolon. A repeated id reuses its entry,
            // while a new one beyond 4096 fonts becomes -1 and its name is discarded.
            if (!m_fontName.isEmpty() || !m_fontNameText.isEmpty())
                finishFontEntry();
            m_fontId = token.parameter;
            if (m_fontId >= 0 && !m_tables.fonts.contains(m_fontId) && m_tables.fonts.size() < 4096)
                m_tables.fonts.insert(m_fontId, RtfFont{});
            else if (!m_tables.fonts.contains(m_fontId))
                m_fontId = -1;
        } else if (word == "fcharset" && m_fontId >= 0) {
            m_tables.fonts[m_fontId].charset = token.parameter;
        }
        return;
    case Destination::ColorTable:
        if (m_tables.colors.size() >= 4096)
            return;
        if (word == "red") {
            m_red = token.parameter;
            m_colorHasComponents = true;
        } else if (word == "green") {
            m_green = token.parameter;
            m_colorHasComponents = true;
        } else if (word == "blue") {
            m_blue = token.parameter;
            m_colorHasComponents = true;
        }
        return;
    case Destination::ListTable:
        if (word == "list") {
            m_currentLevels.clear();
        } else if (word == "listlevel") {
            if (m_currentLevels.size() < 9)
                m_currentLevels.append(RtfListLevel{});
        } else if ((word == "levelnfc" || word == "levelnfcn") && !m_currentLevels.isEmpty()) {
            m_currentLevels.last().numberFormat = token.parameter;
        } else if (word == "levelstartat" && !m_currentLevels.isEmpty()) {
            m_currentLevels.last().start = std::clamp(token.parameter, 0, 32767);
        } else if (word == "listid" && m_listsById.size() < 4096) {
            // Copies the levels gathered up to this point, so \listid has to follow them.
            m_listsById.insert(token.parameter, m_currentLevels);
        }
        return;
    case Destination::ListOverrideTable:
        if (word == "listoverride") {
            m_overrideListId = 0;
            m_overrideIndex = 0;
        } else if (word == "listid") {
            m_overrideListId = token.parameter;
        } else if (word == "ls") {
            m_overrideIndex = token.parameter;
        }
        // \listid and \ls may come in either order; the list is entered once both are known. The
        // list table has to come first, since an id not found there is passed over.
        if (m_overrideListId != 0 && m_overrideIndex != 0 && m_listsById.contains(m_overrideListId)
            && m_tables.lists.size() < 4096)
            m_tables.lists.insert(m_overrideIndex, m_listsById.value(m_overrideListId));
        return;
    case Destination::Picture:
        if (word == "pngblip")
            m_picture.format = RtfPicture::Format::Png;
        else if (word == "jpegblip")
            m_picture.format = RtfPicture::Format::Jpeg;
        else if (word == "picw")
            m_picture.width = token.parameter;
        else if (word == "pich")
            m_picture.height = token.parameter;
        else if (word == "picwgoal")
            m_picture.widthGoal = token.parameter;
        else if (word == "pichgoal")
            m_picture.heightGoal = token.parameter;
        else if (word == "picscalex")
            m_picture.scaleX = token.parameter;
        else if (word == "picscaley")
            m_picture.scaleY = token.parameter;
        return;
    case Destination::Normal:
    case Destination::ListText:
    case Destination::Footnote:
        break;
    default:
        return;
    }

    // Document header.
    if (word == "ansicpg") {
        if (token.parameter > 0)
            m_documentCodePage = token.parameter;
        return;
    }
    if (word == "mac") {
        m_documentCodePage = 10000;
        return;
    }
    if (word == "pc") {
        m_documentCodePage = 437;
        return;
    }
    if (word == "pca") {
        m_documentCodePage = 850;
        return;
    }
    if (word == "deff") {
        m_tables.defaultFont = token.parameter;
        return;
    }
    if (word == "uc") {
        s.unicodeSkip = std::clamp(token.parameter, 0, 16);
        return;
    }

    // Special characters and breaks.
    if (word == "par" || word == "sect" || word == "page" || word == "line") {
        // A footnote becomes a single paragraph at the end, so breaks inside it turn into line
        // separators.
        if (s.destination == Destination::Footnote) {
            appendChar(QChar(QChar::LineSeparator));
        } else if (s.destination == Destination::Normal && word == "line") {
            m_sink.lineBreak(s.character);
            m_paragraphHasContent = true;
            m_afterPageBreak = false;
        } else if (s.destination == Destination::Normal && word == "page" && !s.paragraph.inTable) {
            // An open paragraph with content is ended first. In a table cell this branch is not
            // taken and \page acts as a plain paragraph break.
            if (m_paragraphHasContent)
                m_sink.paragraphBreak(s.paragraph, s.character);
            m_sink.pageBreak(s.paragraph, s.character);
            m_paragraphHasContent = false;
            m_afterPageBreak = true;
        } else if (s.destination == Destination::Normal) {
            // In \page\par the \par ends the break's own empty line, so it adds no further
            // paragraph. The flag is cleared at once, and a second \par does give an empty
            // paragraph.
            if (std::exchange(m_afterPageBreak, false) && !m_paragraphHasContent)
                return;
            m_sink.paragraphBreak(s.paragraph, s.character);
            m_paragraphHasContent = false;
        }
        return;
    }
    if (word == "chftn") {
        // The reference in the text shows the number of the footnote that follows it.
        if (s.destination == Destination::Normal && !s.character.hidden && m_sink.wantsFootnotes())
            m_pendingText += QString::number(m_footnotes.size() + 1);
        return;
    }
    struct Special {
        QByteArrayView word;
        char16_t character;
    };
    // Cells of a nested table are parted by tabs and its rows by line separators. The 0 for \chatn
    // means the word is used up without giving any text.
    static const Special specials[] = {
        {"tab", u'\t'},        {"emdash", 0x2014},    {"endash", 0x2013},    {"bullet", 0x2022},
        {"lquote", 0x2018},    {"rquote", 0x2019},    {"ldblquote", 0x201C}, {"rdblquote", 0x201D},
        {"emspace", 0x2003},   {"enspace", 0x2002},   {"qmspace", 0x2005},   {"zwj", 0x200D},
        {"zwnj", 0x200C},      {"ltrmark", 0x200E},   {"rtlmark", 0x200F},   {"nestcell", u'\t'},
        {"nestrow", 0x2028},   {"column", 0x2028},    {"chatn", 0x0000},
    };
    for (const Special &special : specials) {
        if (word == special.word) {
            if (special.character != 0)
                appendChar(QChar(special.character));
            return;
        }
    }

    // List markers and footnotes take character formatting alone; a table or paragraph word there
    // changes nothing.
    if (s.destination == Destination::Normal) {
        if (applyTableWord(word, token))
            return;
        if (applyParagraphWord(word, token))
            return;
    }
    applyCharWord(word, token);
}

// Merge words come before the \cellx they belong to and wait until it. So
// \clmgf\cellx2000\clmrg\cellx4000 gives a first cell that starts a merge up to 2000 and a second
// that continues it up to 4000.
bool RtfParser::applyTableWord(QByteArrayView word, const RtfToken &token)
{
    if (word == "trowd") {
        m_rowCells.clear();
        m_pendingHorizontalMerge = RtfTableCell::Merge::None;
        m_pendingVerticalMerge = RtfTableCell::Merge::None;
    } else if (word == "cellx") {
        if (m_rowCells.size() < 256) {
            RtfTableCell cell;
            cell.rightEdge = token.parameter;
            cell.horizontal = m_pendingHorizontalMerge;
            cell.vertical = m_pendingVerticalMerge;
            m_rowCells.append(cell);
        }
        // Cleared even when the cell was over the limit of 256, so a merge does not slip to a
        // later cell.
        m_pendingHorizontalMerge = RtfTableCell::Merge::None;
        m_pendingVerticalMerge = RtfTableCell::Merge::None;
    } else if (word == "clmgf") {
        m_pendingHorizontalMerge = RtfTableCell::Merge::First;
    } else if (word == "clmrg") {
        m_pendingHorizontalMerge = RtfTableCell::Merge::Continue;
    } else if (word == "clvmgf") {
        m_pendingVerticalMerge = RtfTableCell::Merge::First;
    } else if (word == "clvmrg") {
        m_pendingVerticalMerge = RtfTableCell::Merge::Continue;
    } else if (word == "cell") {
        m_sink.cellEnd(state().paragraph, state().character);
        // The cell's end also ended its paragraph, so the next one starts empty.
        m_paragraphHasContent = false;
        m_afterPageBreak = false;
    } else if (word == "row") {
        m_sink.rowEnd(m_rowCells);
    } else {
        return false;
    }
    return true;
}

// Changes the current group's paragraph state, which the sink sees at the next break. \pard clears
// all of it, tab stops, table and list included. List levels are held to 0 to 8, matching the nine
// levels kept per list.
bool RtfParser::applyParagraphWord(QByteArrayView word, const RtfToken &token)
{
    RtfParagraphState &p = state().paragraph;
    const int value = token.parameter;
    if (word == "pard")
        p = RtfParagraphState{};
    else if (word == "ql")
        p.alignment = RtfParagraphState::Alignment::Left;
    else if (word == "qc")
        p.alignment = RtfParagraphState::Alignment::Center;
    else if (word == "qr")
        p.alignment = RtfParagraphState::Alignment::Right;
    else if (word == "qj" || word == "qd")
        p.alignment = RtfParagraphState::Alignment::Justify;
    else if (word == "li" || word == "lin")
        p.leftIndent = value;
    else if (word == "ri" || word == "rin")
        p.rightIndent = value;
    else if (word == "fi")
        p.firstLineIndent = value;
    else if (word == "sb")
        p.spaceBefore = value;
    else if (word == "sa")
        p.spaceAfter = value;
    else if (word == "sl")
        p.lineSpacing = value;
    else if (word == "slmult")
        p.lineSpacingMultiple = !token.hasParameter || value != 0;
    else if (word == "intbl")
        p.inTable = true;
    else if (word == "rtlpar")
        p.rightToLeft = true;
    else if (word == "ltrpar")
        p.rightToLeft = false;
    else if (word == "ls")
        p.listId = value;
    else if (word == "ilvl")
        p.listLevel = std::clamp(value, 0, 8);
    else if (word == "tqr")
        p.nextTabType = QTextOption::RightTab;
    else if (word == "tqc")
        p.nextTabType = QTextOption::CenterTab;
    else if (word == "tqdec")
        p.nextTabType = QTextOption::DelimiterTab;
    else if (word == "tx")
        addTabStop(p, value);
    else if (word == "tb") {
        // The ruler has no bar stop: a left stop keeps its place.
        p.nextTabType = QTextOption::LeftTab;
        addTabStop(p, value);
    } else if (word == "pagebb")
        p.pageBreakBefore = !token.hasParameter || value != 0;
    else
        return false;
    return true;
}

// Formatting words act as switches: \b and \b1 turn bold on, \b0 turns it off. A word that matches
// nothing is ignored.
void RtfParser::applyCharWord(QByteArrayView word, const RtfToken &token)
{
    RtfCharState &c = state().character;
    const bool on = !token.hasParameter || token.parameter != 0;
    if (word == "plain") {
        // The link comes from the surrounding field, not from formatting, so \plain inside a
        // link's result must not end it.
        const QString link = c.link;
        c = RtfCharState{};
        c.link = link;
    } else if (word == "b") {
        c.bold = on;
    } else if (word == "i") {
        c.italic = on;
    } else if (word == "ul") {
        c.underline = on;
    } else if (word == "ulnone") {
        c.underline = false;
    } else if (word.startsWith("ul") && word != "ulc") {
        c.underline = on; // dotted, double, wave and the other styles all read as underline
    } else if (word == "strike" || word == "striked") {
        c.strike = on;
    } else if (word == "v") {
        c.hidden = on;
    } else if (word == "f") {
        c.font = token.parameter;
    } else if (word == "fs") {
        // A missing, zero or negative size leaves the current one in place.
        if (token.hasParameter && token.parameter > 0)
            c.fontSize = std::min(token.parameter, 3276);
    } else if (word == "cf") {
        c.foreground = token.parameter;
    } else if (word == "cb" || word == "highlight" || word == "chcbpat") {
        c.background = token.parameter;
    } else if (word == "super") {
        c.verticalAlignment = 1;
    } else if (word == "sub") {
        c.verticalAlignment = -1;
    } else if (word == "nosupersub") {
        c.verticalAlignment = 0;
    } else if (word == "up" || word == "dn") {
        // A raise or drop in half-points; 6 when not given, 0 is none.
        const int amount = token.hasParameter ? token.parameter : 6;
        c.verticalAlignment = amount == 0 ? 0 : (word == "up") == (amount > 0) ? 1 : -1;
    }
}

// Runs once, with the outer group's state still on the stack and its text flushed. On either path
// the sink gets exactly one finish call, as its last.
void RtfParser::finishDocument()
{
    // What follows the last paragraph break belongs to no list unless it holds something.
    RtfParagraphState open = state().paragraph;
    if (!m_paragraphHasContent)
        open.listId = 0;
    if (m_footnotes.isEmpty()) {
        m_sink.finish(open, state().character);
        return;
    }
    // Footnotes follow the text as numbered paragraphs, each led by its
    // number as the reference showed it, with their own formatting and links.
    m_sink.paragraphBreak(open, state().character);
    RtfCharState number;
    number.verticalAlignment = 1;
    for (qsizetype i = 0; i < m_footnotes.size(); ++i) {
        m_sink.text(QString::number(i + 1), number);
        // A copy to trim; runs that turn out wholly blank are removed, so a blank footnote leaves
        // just its number and a space.
        Footnote runs = m_footnotes.at(i);
        // Blanks around the footnote's text are the writer's layout, not its text.
        while (!runs.isEmpty()) {
            QString &first = runs.first().text;
            // Removes the blanks before the first other character. If the run was all blanks, the
            // loop goes on to the next run.
            first.remove(0, std::find_if(first.cbegin(), first.cend(), [](QChar c) { return !c.isSpace(); }) - first.cbegin());
            if (!first.isEmpty())
                break;
            runs.removeFirst();
        }
        while (!runs.isEmpty()) {
            QString &last = runs.last().text;
            while (!last.isEmpty() && last.back().isSpace())
                last.chop(1);
            if (!last.isEmpty())
                break;
            runs.removeLast();
        }
        // The space has plain formatting, so it is neither raised like the number nor part of a
        // link in the footnote.
        m_sink.text(QStringLiteral(" "), RtfCharState{});
        for (const FootnoteRun &run : std::as_const(runs))
            m_sink.text(run.text, run.state);
        // The last footnote is closed by finish instead of a break, which would leave an empty
        // paragraph behind it.
        if (i + 1 < m_footnotes.size())
            m_sink.paragraphBreak(RtfParagraphState{}, RtfCharState{});
        else
            m_sink.finish(RtfParagraphState{}, RtfCharState{});
    }
}

} // namespace

// Looks past a UTF-8 byte order mark and leading blanks for the opening {\rtf. Empty data gives
// false, and true says nothing about the rest of the file.
bool RtfReader::looksLikeRtf(const QByteArray &data)
{
    qsizetype i = 0;
    if (data.startsWith("\xEF\xBB\xBF"))
        i = 3;
    while (i < data.size() && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
        ++i;
    return QByteArrayView(data).sliced(i).startsWith("{\\rtf");
}

bool RtfReader::read(const QByteArray &rtf, RtfContentSink &sink, RtfTables *tables, RtfReadSize *size,
                     qsizetype maxContentBytes)
{
    // Input refused here reaches neither the sink nor the tables, and *size keeps what it held.
    if (rtf.size() > maxInputSize || !looksLikeRtf(rtf))
        return false;
    // Parsing needs tables for code pages and lists even when the caller does not ask for them.
    RtfTables local;
    RtfParser parser(sink, tables ? *tables : local, maxContentBytes);
    const bool read = parser.parse(rtf);
    // Filled in after a failed parse too, so the caller can tell a passed limit from broken input.
    if (size)
        *size = parser.size();
    return read;
}
