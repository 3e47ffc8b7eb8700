#pragma once

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QTextOption>

// Character attributes in effect for a run of RTF text. Sizes are in
// half-points and lengths in twips, as RTF writes them. A font or size the
// text never set (-1, 0) is left to the reader's default.
struct RtfCharState {
    int font = -1;
    int fontSize = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    int foreground = 0; // colour-table index; 0 is the automatic colour
    int background = 0;
    int verticalAlignment = 0; // -1 subscript, 0 normal, 1 superscript
    QString link;
};

struct RtfParagraphState {
    // Natural: no alignment word, the paragraph's start edge.
    enum class Alignment { Natural, Left, Center, Right, Justify };
    Alignment alignment = Alignment::Natural;
    int leftIndent = 0;
    int rightIndent = 0;
    int firstLineIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
    int lineSpacing = 0; // \sl: positive "at least", negative "exactly", 0 single
    bool lineSpacingMultiple = false;
    bool inTable = false;
    bool rightToLeft = false; // \rtlpar: \ql and \qr still name the left and right edges
    int listId = 0; // \ls; 0 is no list
    int listLevel = 0;
    bool pageBreakBefore = false; // \pagebb
    // \tx stops in twips, each with the kind (\tqr, \tqc, \tqdec) written
    // before it; a bar (\tb) is a left stop at its place.
    QList<QTextOption::Tab> tabs;
    QTextOption::TabType nextTabType = QTextOption::LeftTab;
};

struct RtfFont {
    QString name;
    int charset = -1;
};

struct RtfPicture {
    enum class Format { Png, Jpeg, Other };
    Format format = Format::Other;
    QByteArray data;
    int width = 0;      // \picw, pixels
    int height = 0;     // \pich
    int widthGoal = 0;  // \picwgoal, twips
    int heightGoal = 0; // \pichgoal
    int scaleX = 100;
    int scaleY = 100;
    // Its bytes passed RtfReader::maxPictureBytes: handed over empty, to be told as left out.
    bool tooLarge = false;
};

struct RtfTableCell {
    enum class Merge { None, First, Continue };
    int rightEdge = 0; // twips from the row's left
    Merge horizontal = Merge::None;
    Merge vertical = Merge::None;
};

struct RtfListLevel {
    int numberFormat = 23; // \levelnfc: 0 decimal, 1 upper roman, 2 lower roman, 3 upper letter, 4 lower letter, 23 bullet
    QChar bullet; // the character a bullet level shows, when its level text names one
    int start = 1; // \levelstartat
};

// Lists by \ls id, resolved through the override table to the list's levels.
using RtfListTable = QHash<int, QList<RtfListLevel>>;

struct RtfTables {
    QHash<int, RtfFont> fonts;
    QList<QColor> colors; // an invalid entry stands for the automatic colour
    RtfListTable lists;
    int defaultFont = -1;
    QColor documentBackground;
};

// What the reader found, in document order. A paragraph's properties are
// those in effect at its end, as in RTF itself.
class RtfContentSink {
public:
    virtual ~RtfContentSink() = default;
    virtual void text(const QString &text, const RtfCharState &state) = 0;
    // `end` is the character state at the break; it gives an empty paragraph its font.
    virtual void paragraphBreak(const RtfParagraphState &paragraph, const RtfCharState &end) = 0;
    virtual void lineBreak(const RtfCharState &state) = 0;
    // A page break (\page) between paragraphs: the paragraph before it, if it
    // held anything, has had its paragraphBreak(). An empty \par right after
    // one is the page break's own and is not reported.
    virtual void pageBreak(const RtfParagraphState &, const RtfCharState &) {}
    // A bookmark (\bkmkstart) starts here, before the text that follows.
    virtual void bookmark(const QString &) {}
    virtual void picture(const RtfPicture &picture, const RtfCharState &state) = 0;
    virtual void cellEnd(const RtfParagraphState &paragraph, const RtfCharState &end) = 0;
    virtual void rowEnd(const QList<RtfTableCell> &cells) = 0;
    // The paragraph still open when the document ends.
    virtual void finish(const RtfParagraphState &paragraph, const RtfCharState &end) = 0;
    // Whether \listtext fallbacks are wanted as plain text. A sink that says
    // no gets them through listMarker() and drops them once the paragraph
    // turns out to belong to a list it draws itself.
    virtual bool wantsListMarkers() const { return true; }
    virtual void listMarker(const QString &text, const RtfCharState &state) { this->text(text, state); }
    // Whether footnotes are wanted: their texts then follow the document's
    // last paragraph as paragraphs of their own, each led by its number.
    virtual bool wantsFootnotes() const { return false; }
};

// What a read took in: the input's bytes less those the document does not
// hold (the text of pictures and of skipped destinations, fallback pictures
// among them), with each picture handed over counted once as its own bytes
// and each bookmark's name once as its characters.
struct RtfReadSize {
    qsizetype contentBytes = 0;
    // Set when contentBytes passed the reader's limit and it stopped there.
    bool overLimit = false;
};

// Reads RTF produced by this app and by common word processors. Outside
// input is expected: group depth and input size are bounded, objects and
// unknown destinations are skipped, field instructions other than HYPERLINK
// are never acted on, and pictures are handed over as bytes only.
class RtfReader {
public:
    static constexpr qsizetype maxInputSize = 256 * 1024 * 1024;
    static constexpr int maxGroupDepth = 512;
    static constexpr qsizetype maxPictureBytes = 64 * 1024 * 1024;

    // False when the bytes are not RTF, too large, too deeply nested or
    // end before the outer group closes, or when what they hold passes
    // `maxContentBytes`; the sink may have seen part of it.
    static bool read(const QByteArray &rtf, RtfContentSink &sink, RtfTables *tables = nullptr,
                     RtfReadSize *size = nullptr, qsizetype maxContentBytes = maxInputSize);

    // Cheap check of the "{\rtf" signature, allowing leading white space.
    static bool looksLikeRtf(const QByteArray &data);
};
