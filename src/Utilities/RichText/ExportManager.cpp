#include "ExportManager.h"

#include "ExportProgress.h"
#include "NoteOutputJob.h"

#include "Utilities/Images/AttachmentManager.h"
#include "Utilities/Charts/ChartObjectHandler.h"
#include "Utilities/Images/ImageObjectHandler.h"
#include "Utilities/Pdf/DrawnTextRecorder.h"
#include "Utilities/Pdf/PdfEngine.h"
#include "Utilities/Pdf/PdfModule.h"
#include "QuillsteadRTF.h"
#include "Utilities/RichText/Rtf/RtfDocumentReader.h"
#include "Utilities/Formatting/TextFormatProperties.h"
#include "Utilities/Formatting/TextRuns.h"
#include "Utilities/Formatting/ThemeDefaultTextColor.h"
#include "Utilities/Text/LineWrapChoice.h"
#include "Utilities/Text/LinkTargetURI.h"

#include "Utilities/Images/ImageDecoding.h"

#include "Models/Records/PageSizePreset.h"
#include "Models/Records/QuillNoteImageAttachment.h"
#include "Models/Records/TextAttachment.h"

#include "Platform/UserDefaults.h"
#include "Platform/UserInteraction.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDate>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextList>

#include <algorithm>
#include <cmath>
#include <functional>

namespace ExportManager {

PrintablePage::PrintablePage() = default;
PrintablePage::PrintablePage(PrintablePage &&) noexcept = default;
PrintablePage &PrintablePage::operator=(PrintablePage &&) noexcept = default;
PrintablePage::~PrintablePage() = default;

namespace {

const QString pageSizePresetKey = QStringLiteral("settings.editor.pageSizePreset");
const QString pageMarginLeftKey = QStringLiteral("settings.editor.pageMarginLeft");
const QString pageMarginTopKey = QStringLiteral("settings.editor.pageMarginTop");
const QString pageModeKey = QStringLiteral("settings.appearance.export.pageMode");
const QString paperKey = QStringLiteral("settings.appearance.pagePaper.background");

constexpr double defaultMargin = 72;
// The narrowest text column a page keeps, whatever margins are stored.
constexpr double minimumColumnWidth = 36;
constexpr double luminanceThreshold = 0.45;
const QString itemSeparator = QStringLiteral("  \u2022  ");

// Layout in points: fonts and sizes land in the PDF as the numbers they carry.
QPaintDevice *pointLayoutDevice()
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        constexpr int dotsPerMeterAt72Dpi = 2835; // 72 / 0.0254
        image.setDotsPerMeterX(dotsPerMeterAt72Dpi);
        image.setDotsPerMeterY(dotsPerMeterAt72Dpi);
        return image;
    }();
    return &device;
}

// The stored paper size preset's width and height in points.
QSizeF presetPaper(const UserDefaults &defaults)
{
    return PageSizePresets::pageSize(defaults.stringValue(pageSizePresetKey, QStringLiteral("US Letter")));
}

// A stored length that is a finite, non-negative number; else the fallback.
double lengthPreference(const UserDefaults &defaults, const QString &key)
{
    const std::optional<double> value = defaults.doubleValue(key);
    return value && std::isfinite(*value) && *value >= 0 ? *value : defaultMargin;
}

double componentPreference(const UserDefaults &defaults, const QString &key, double fallback)
{
    const std::optional<double> value = defaults.doubleValue(key);
    return value && std::isfinite(*value) ? std::clamp(*value, 0.0, 1.0) : fallback;
}

QColor srgb(const QColor &color)
{
    return color.isValid() ? color.toRgb() : QColor(Qt::white);
}

// The platform's general font at a size: `base` is read on the main thread,
// and each size is a copy of its own for the thread that lays the page out.
QFont sized(const QFont &base, double pointSize, QFont::Weight weight = QFont::Normal)
{
    QFont font = base;
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    return font;
}

// The platform's medium date: the locale's long form with the month
// abbreviated and without the weekday ("Dec 14, 2026", "14. Dez. 2026").
QString mediumDate(const QDate &date)
{
    const QLocale locale;
    QString format = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(QStringLiteral("d{4}[,.\\s]*|[,\\s]*d{4}"));
    static const QRegularExpression fullMonth(QStringLiteral("M{4}"));
    format.remove(weekday);
    format.replace(fullMonth, QStringLiteral("MMM"));
    return locale.toString(date, format.trimmed());
}

std::optional<QString> headerFooterText(const NoteRecord &note, bool isHeader)
{
    const UserDefaults &defaults = UserDefaults::standard();
    const QString prefix = QStringLiteral("settings.editor.") + (isHeader ? QStringLiteral("header") : QStringLiteral("footer"));
    namespace Default = HeaderFooterDefaults;
    if (!defaults.boolValue(prefix + QStringLiteral("Enabled"), isHeader ? Default::headerEnabled : Default::footerEnabled))
        return std::nullopt;
    QStringList items;
    if (defaults.boolValue(prefix + QStringLiteral("IncludeTitle"),
                           isHeader ? Default::headerIncludeTitle : Default::footerIncludeTitle))
        items.append(note.titleForList());
    const QString text = defaults.stringValue(prefix + QStringLiteral("Text"), QString());
    if (!text.isEmpty())
        items.append(text);
    if (defaults.boolValue(prefix + QStringLiteral("IncludeDate"), Default::includeDate))
        items.append(mediumDate(QDate::currentDate()));
    if (items.isEmpty())
        return std::nullopt;
    return items.join(itemSeparator);
}

void insertHeaderFooter(QTextCursor &cursor, const QString &text, const PageStyle &style)
{
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.setBlockFormat(centred);
    QTextCharFormat format;
    format.setFont(sized(style.font, 9));
    QColor color = style.textColor;
    color.setAlphaF(0.72f);
    format.setForeground(color);
    cursor.insertText(text, format);
}

// Two line breaks that carry no attributes of the text around them.
void insertParagraphBreak(QTextCursor &cursor)
{
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
}

// Gives every run without a colour of its own the page's text colour.
void colourUncolouredRuns(QTextDocument &document, const QColor &color)
{
    QTextCursor cursor(&document);
    QTextCharFormat coloured;
    coloured.setForeground(color);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || fragment.charFormat().hasProperty(QTextFormat::ForegroundBrush))
                continue;
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.mergeCharFormat(coloured);
        }
    }
}

// Characters a colour emoji font would draw when the text's own font lacks them.
bool isEmojiCodePoint(char32_t c)
{
    return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF) || (c >= 0x2300 && c <= 0x23FF)
        || (c >= 0x2B00 && c <= 0x2BFF);
}

// Characters that belong to the emoji before them: a variation selector, a
// joiner, a keycap, a skin tone, the tags naming a region's flag.
bool extendsEmoji(char32_t c)
{
    return (c >= 0xFE00 && c <= 0xFE0F) || c == 0x200D || c == 0x20E3 || (c >= 0x1F3FB && c <= 0x1F3FF)
        || (c >= 0xE0020 && c <= 0xE007F);
}

// A cluster drawn in the run's font (with its fallbacks: the colour emoji
// font, or Qt's boxes where no font has it) as a picture of its size on the
// page. A font that draws it in one colour draws it in the run's. Absent
// when nothing shows, unless `blankTooKept`.
std::shared_ptr<QuillNoteImageAttachment> clusterPicture(const QString &cluster, const QTextCharFormat &format,
                                                         bool blankTooKept)
{
    const QFont font = format.font();
    constexpr double scale = 4;
    const QFontMetricsF metrics(font, pointLayoutDevice());
    const QSizeF size(metrics.horizontalAdvance(cluster), metrics.height());
    // No PNG is written wider or taller than this (libpng's limit): a
    // paragraph of boxes would take seconds to draw for nothing.
    constexpr double mostPixels = 1'000'000;
    if (size.isEmpty() || size.width() * scale > mostPixels || size.height() * scale > mostPixels)
        return nullptr;
    QImage image((size * scale).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    constexpr int dotsPerMeterAt72Dpi = 2835;
    image.setDotsPerMeterX(int(dotsPerMeterAt72Dpi * scale));
    image.setDotsPerMeterY(int(dotsPerMeterAt72Dpi * scale));
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(format.foreground().color());
        painter.drawText(QPointF(0, metrics.ascent() * scale), cluster);
    }
    const bool drawn = blankTooKept
        || std::any_of(reinterpret_cast<const QRgb *>(image.constBits()),
                       reinterpret_cast<const QRgb *>(image.constBits()) + image.width() * image.height(),
                       [](QRgb pixel) { return qAlpha(pixel) > 0; });
    const std::optional<QByteArray> png = drawn ? ImageDecoding::pngData(image) : std::nullopt;
    return png ? std::make_shared<QuillNoteImageAttachment>(*png, size) : nullptr;
}

// Characters no installed font has: Qt draws boxes for them, as shapes the
// text layer never sees. Whether some font has a character is asked once.
class UndrawableCharacters {
public:
    bool contains(char32_t c, const QRawFont &ownFont, const QFont &font)
    {
        if (ownFont.supportsCharacter(c) || !isGraphic(c))
            return false;
        const auto known = m_drawable.constFind(c);
        const bool drawable = known != m_drawable.constEnd() ? *known
                                                             : *m_drawable.insert(c, QFontMetricsF(font).inFontUcs4(c));
        return !drawable;
    }

    // What a font could draw: not white space, a control or format
    // character, nor an object's place.
    static bool isGraphic(char32_t c)
    {
        switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_PrivateUse:
        case QChar::Other_NotAssigned:
        case QChar::Separator_Space:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph: return false;
        default: return c != QChar::ObjectReplacementCharacter;
        }
    }

private:
    QHash<char32_t, bool> m_drawable;
};

// The mark of the direction the text's first strong letter goes in; none
// for text without one.
std::optional<QChar> directionMark(const QString &text)
{
    for (const uint c : text.toUcs4()) {
        switch (QChar::direction(c)) {
        case QChar::DirL: return QChar(0x200E);
        case QChar::DirR:
        case QChar::DirAL: return QChar(0x200F);
        default: break;
        }
    }
    return std::nullopt;
}

// Text the PDF writer cannot put in the text layer is drawn as pictures of
// itself, the text written unseen over them (TextFormatProperties::DrawnGlyph):
// emoji the text's own font lacks, since the colour emoji font's glyphs are
// bitmaps the writer would leave blank; and characters no installed font has,
// which it would draw as boxes outside the text layer, so that they copy out
// as typed and the text layer of the runs around them stays in step.
void drawAsPictures(QTextDocument &document)
{
    struct Range {
        int start;
        int end;
        QTextCharFormat format;
        bool undrawable; // no font has it: boxes, and the marks and joiners on them
        bool joined; // ends in a zero-width joiner: the next emoji belongs to it
        bool halfFlag; // one regional indicator: the next one makes the flag with it
    };
    QList<Range> ranges;
    UndrawableCharacters undrawable;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QString text = fragment.text();
            // The run's format with the font it is drawn in: a run that
            // names none is in the document's.
            QTextCharFormat runFormat = fragment.charFormat();
            const QFont fragmentFont = runFormat.font().resolve(document.defaultFont());
            runFormat.setFont(fragmentFont);
            // The font itself, without the fallbacks that would draw what it lacks.
            const QRawFont font = QRawFont::fromFont(fragmentFont);
            for (qsizetype i = 0; i < text.size();) {
                const int at = fragment.position() + int(i);
                char32_t c = text.at(i).unicode();
                if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                    c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
                    ++i;
                }
                ++i;
                const int end = fragment.position() + int(i);
                const bool follows = !ranges.isEmpty() && ranges.last().end == at;
                const QChar::Category category = QChar::category(c);
                const bool onBoxes = follows && ranges.last().undrawable
                    && (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
                        || category == QChar::Mark_Enclosing || c == 0x200C || c == 0x200D);
                if (onBoxes || undrawable.contains(c, font, fragmentFont)) {
                    if (follows && ranges.last().undrawable)
                        ranges.last().end = end;
                    else
                        ranges.append({at, end, runFormat, true, false, false});
                    continue;
                }
                const bool regional = c >= 0x1F1E6 && c <= 0x1F1FF;
                const bool endsFlag = regional && follows && ranges.last().halfFlag;
                const bool joins = endsFlag || extendsEmoji(c);
                if (!joins && (!isEmojiCodePoint(c) || font.supportsCharacter(c)))
                    continue;
                if (follows && !ranges.last().undrawable && (joins || ranges.last().joined)) {
                    ranges.last().end = end;
                    ranges.last().joined = c == 0x200D;
                    ranges.last().halfFlag = false;
                } else if (!joins) {
                    ranges.append({at, end, runFormat, false, false, regional});
                }
            }
        }
    }
    QTextCursor cursor(&document);
    for (auto range = ranges.crbegin(); range != ranges.crend(); ++range) {
        cursor.setPosition(range->start);
        cursor.setPosition(range->end, QTextCursor::KeepAnchor);
        const QString cluster = cursor.selectedText();
        const std::shared_ptr<QuillNoteImageAttachment> picture = clusterPicture(cluster, range->format, range->undrawable);
        if (!picture)
            continue;
        QTextCharFormat format = TextAttachment::objectFormat(picture, range->format);
        format.setProperty(TextFormatProperties::DrawnGlyph, cluster);
        // A picture counts as neither direction where its letters count as
        // theirs: marks of their direction keep it where they would stand.
        const std::optional<QChar> mark = range->undrawable ? directionMark(cluster) : std::nullopt;
        const bool markBefore = mark && directionMark(QString(document.characterAt(range->start - 1))) != mark;
        const bool markAfter = mark && directionMark(QString(document.characterAt(range->end))) != mark;
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
        if (markAfter)
            cursor.insertText(QString(*mark), range->format);
        if (markBefore) {
            cursor.setPosition(range->start);
            cursor.insertText(QString(*mark), range->format);
        }
    }
}

// Qt counts tab stops, and the distance between default ones, in pixels of
// its default resolution scaled to the device the text is laid out for,
// while indents and margins count as they stand: on the page's point device
// a stop would land at 72/96 of its distance, not where the ruler shows it.
// The factor that puts stops back, read off a stop laid out there.
double tabStopScale()
{
    constexpr double stop = 720;
    QTextDocument probe;
    probe.setUndoRedoEnabled(false);
    probe.documentLayout()->setPaintDevice(pointLayoutDevice());
    probe.setDocumentMargin(0);
    QTextBlockFormat format;
    format.setTabPositions({QTextOption::Tab(stop, QTextOption::LeftTab)});
    QTextCursor cursor(&probe);
    cursor.setBlockFormat(format);
    cursor.insertText(QStringLiteral("\tx"));
    probe.setTextWidth(2 * stop);
    probe.size();
    const QTextLayout *layout = probe.begin().layout();
    const double placed = layout && layout->lineCount() > 0 ? layout->lineAt(0).cursorToX(1) : 0;
    return placed > 0 ? stop / placed : 1;
}

void scaleTabStops(QTextDocument &text, double scale)
{
    if (qFuzzyCompare(scale, 1.0))
        return;
    // One change for a layout to take, not one for each paragraph.
    QTextCursor cursor(&text);
    cursor.beginEditBlock();
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        QList<QTextOption::Tab> tabs = format.tabPositions();
        if (tabs.isEmpty())
            continue;
        for (QTextOption::Tab &tab : tabs)
            tab.position *= scale;
        format.setTabPositions(tabs);
        cursor.setPosition(block.position());
        cursor.setBlockFormat(format);
    }
    cursor.endEditBlock();
}

// Qt keeps a paragraph's shaped glyphs only when asked: else the PDF's
// pages and its text layer's pass would shape every paragraph again as they
// draw it, and a paragraph a page break cuts once more for each page. They
// take about 40 bytes a character: past a long note's first two million
// characters, paragraphs are shaped as they are drawn. Asked of each
// paragraph as it comes, before it is laid out.
void keepShapedGlyphs(QTextDocument &document)
{
    QObject::connect(&document, &QTextDocument::contentsChange, &document,
                     [&document, kept = qsizetype(0)](int from, int, int added) mutable {
        constexpr qsizetype mostKept = 2'000'000;
        for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() <= from + added;
             block = block.next()) {
            if (kept >= mostKept)
                return;
            if (block.layout()->cacheEnabled())
                continue;
            block.layout()->setCacheEnabled(true);
            kept += block.length();
        }
    });
}

// Qt writes the number of an item of a right-to-left list as its suffix,
// number and prefix (QTextList::itemText), which shows as the number and
// its suffix and reads, as it shows, the other way round: ".1". Given
// prefix, number and suffix between left-to-right marks, it shows the same
// and reads as the list numbers it. A list with items of both directions
// keeps its numbers.
void numberRightToLeftLists(QTextDocument &document)
{
    QList<QTextList *> lists;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (QTextList *list = block.textList(); list && list->item(0) == block)
            lists.append(list);
    }
    for (QTextList *list : std::as_const(lists)) {
        QTextListFormat format = list->format();
        const bool numbered = format.style() <= QTextListFormat::ListDecimal && format.style() >= QTextListFormat::ListUpperRoman;
        bool rightToLeft = numbered;
        for (int i = 0; i < list->count() && rightToLeft; ++i)
            rightToLeft = list->item(i).textDirection() == Qt::RightToLeft;
        if (!rightToLeft)
            continue;
        const QString prefix = format.numberPrefix();
        const QString suffix = format.hasProperty(QTextFormat::ListNumberSuffix) ? format.numberSuffix() : QStringLiteral(".");
        const QChar mark(0x200E);
        format.setNumberPrefix(suffix + mark);
        format.setNumberSuffix(mark + prefix);
        list->setFormat(format);
    }
}

// Text put in at a cursor merges its first paragraph into the cursor's,
// which keeps its own format: the note's first paragraph would lose its
// indent, tab stops, alignment and list. An empty paragraph put before it
// merges instead.
void insertKeepingFirstParagraph(QTextCursor &cursor, QTextDocument &text)
{
    QTextCursor start(&text);
    start.insertBlock(start.blockFormat(), start.charFormat());
    const QTextBlock lead = text.begin();
    if (QTextList *list = lead.textList())
        list->remove(lead);
    QTextCursor(lead).setBlockFormat(QTextBlockFormat());
    cursor.insertFragment(QTextDocumentFragment(&text));
}

// A PDF link leads to a URI of 7-bit ASCII; Qt writes a link's target into
// the file as it stands, each character beyond Latin-1 as "?", and a
// bracket without its pair would end the string early. A link to a place in
// the note ("#…") Qt writes as a destination of its own.
QString linkTargetInPDF(const QString &target)
{
    if (target.isEmpty() || target.startsWith(QLatin1Char('#')))
        return target;
    QString uri = LinkTargetURI::fromIRI(target);
    int depth = 0;
    for (const QChar c : std::as_const(uri)) {
        depth += c == u'(' ? 1 : c == u')' ? -1 : 0;
        if (depth < 0)
            break;
    }
    if (depth != 0)
        uri.replace(QLatin1Char('('), QLatin1String("%28")).replace(QLatin1Char(')'), QLatin1String("%29"));
    return uri;
}

// Every link of the note, as a URI that leads where the note's does.
void linksAsURIs(QTextDocument &document)
{
    const QList<QTextFormat> formats = document.allFormats();
    if (std::none_of(formats.cbegin(), formats.cend(), [](const QTextFormat &format) {
            const QString target = format.stringProperty(QTextFormat::AnchorHref);
            return linkTargetInPDF(target) != target;
        }))
        return;
    QTextCursor cursor(&document);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QString target = fragment.charFormat().anchorHref();
            const QString uri = linkTargetInPDF(target);
            if (uri == target)
                continue;
            QTextCharFormat link;
            link.setAnchorHref(uri);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.mergeCharFormat(link);
        }
    }
}

// Qt shapes a combining mark typed after a space (as grammar texts show a
// sign on its own) with the space, and lays the two out as one piece of
// white space: where a line breaks between them, the mark hangs at the
// line's end, neither drawn nor in the text. Marked as a run of their own,
// such marks are shaped and laid out apart from the space, and start the
// next line where it breaks before them. A script that shows such a mark on
// a dotted circle shows it so either way; elsewhere the mark stands after
// the space rather than over it.
void shapeMarksApartFromSpaces(QTextDocument &document)
{
    const auto isMark = [](char32_t c) {
        const QChar::Category category = QChar::category(c);
        return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
            || category == QChar::Mark_Enclosing;
    };
    struct Marks {
        int start;
        int end;
    };
    QList<Marks> found;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        bool afterSpace = false;
        for (qsizetype i = 0; i < text.size();) {
            const qsizetype at = i;
            char32_t c = text.at(i++).unicode();
            if (QChar::isHighSurrogate(c) && i < text.size() && text.at(i).isLowSurrogate())
                c = QChar::surrogateToUcs4(char16_t(c), text.at(i++).unicode());
            if (afterSpace && isMark(c)) {
                const int position = block.position() + int(at);
                if (!found.isEmpty() && found.last().end == position)
                    found.last().end = block.position() + int(i);
                else
                    found.append({position, block.position() + int(i)});
                continue;
            }
            afterSpace = QChar::isSpace(c);
        }
    }
    QTextCursor cursor(&document);
    QTextCharFormat apart;
    apart.setProperty(TextFormatProperties::ShapedApart, true);
    for (const Marks &marks : std::as_const(found)) {
        cursor.setPosition(marks.start);
        cursor.setPosition(marks.end, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(apart);
    }
}

// The note's rich body: its payload, else its RTF; null when neither gives text.
std::unique_ptr<QTextDocument> richBody(const NoteRecord &note)
{
    if (std::unique_ptr<QTextDocument> text = AttachmentManager::attributedString(note.richContentPayload);
        text && !text->isEmpty())
        return text;
    if (note.bodyRTF) {
        if (std::unique_ptr<QTextDocument> text = RtfDocumentReader::read(*note.bodyRTF); text && !text->isEmpty())
            return text;
    }
    return nullptr;
}

std::optional<QString> chooseSaveLocation(const NoteRecord &note, const QString &title, const QString &extension,
                                          const QString &filter)
{
    UserInteraction::FilePanel panel;
    panel.title = title;
    panel.suggestedName = suggestedFileName(note, extension);
    panel.nameFilters = {filter};
    return UserInteraction::current().chooseSaveFile(panel);
}

NoteOutputJob *exportBody(const NoteRecord &note, const QString &panelTitle, const QString &extension,
                          const QString &filter, const QString &failureTitle, QObject *owner)
{
    const std::optional<QString> path = chooseSaveLocation(note, panelTitle, extension, filter);
    if (!path)
        return nullptr;
    return NoteOutputJob::start(
        {[body = note.body](ExportProgress &) -> Result<QByteArray> { return body.toUtf8(); }, *path, failureTitle, {}},
        owner);
}

Result<QByteArray> embeddedPDFData(const NoteRecord &note, const std::optional<QString> &projectRootURL,
                                   const PdfEngine *engine)
{
    if (!engine)
        return Error{PdfModule::unavailableMessage()};
    // An encrypted file leaves as it is stored; it is never rewritten.
    Result<QByteArray> bytes = engine->annotatedData(note, projectRootURL, PdfEngine::EncryptedPDF::asStored);
    if (!bytes)
        return Error{fileWriteUnknownMessage};
    return bytes;
}

} // namespace

QString suggestedBaseName(const NoteRecord &note)
{
    return note.titleForList().replace(QLatin1Char('/'), QLatin1Char('-'));
}

QString suggestedFileName(const NoteRecord &note, const QString &extension)
{
    return suggestedBaseName(note) + QLatin1Char('.') + extension;
}

QColor opaqueColor(const QColor &color, const QColor &base)
{
    const QColor top = srgb(color);
    const QColor bottom = srgb(base);
    const double a = top.alphaF();
    const auto mix = [a](double over, double under) { return std::clamp(a * over + (1 - a) * under, 0.0, 1.0); };
    return QColor::fromRgbF(float(mix(top.redF(), bottom.redF())), float(mix(top.greenF(), bottom.greenF())),
                            float(mix(top.blueF(), bottom.blueF())), 1.0f);
}

QColor resolvedExportPageBackgroundColor(const UserDefaults &defaults)
{
    if (defaults.stringValue(pageModeKey, QStringLiteral("whitePage")) != QLatin1String("appPageColor"))
        return Qt::white;
    if (defaults.boolValue(paperKey + QStringLiteral(".enabled")) == std::optional<bool>(false))
        return Qt::white;
    const double red = componentPreference(defaults, paperKey + QStringLiteral(".red"), 1.0);
    const double green = componentPreference(defaults, paperKey + QStringLiteral(".green"), 1.0);
    const double blue = componentPreference(defaults, paperKey + QStringLiteral(".blue"), 1.0);
    const double alpha = componentPreference(defaults, paperKey + QStringLiteral(".alpha"), 0.92);
    return opaqueColor(QColor::fromRgbF(float(red), float(green), float(blue), float(alpha)), Qt::white);
}

QColor resolvedExportTextColor(const QColor &background)
{
    const QColor color = srgb(background);
    const double luminance = 0.2126 * color.redF() + 0.7152 * color.greenF() + 0.0722 * color.blueF();
    return luminance < luminanceThreshold ? QColor(Qt::white) : QColor(Qt::black);
}

QPageSize paperSize()
{
    return QPageSize(presetPaper(UserDefaults::standard()), QPageSize::Point);
}

PageStyle pageStyle(const NoteRecord &note)
{
    const UserDefaults &defaults = UserDefaults::standard();
    PageStyle style;
    style.paper = presetPaper(defaults);
    style.marginLeft = std::min(lengthPreference(defaults, pageMarginLeftKey), (style.paper.width() - minimumColumnWidth) / 2);
    style.marginTop = std::min(lengthPreference(defaults, pageMarginTopKey), style.paper.height());
    style.background = resolvedExportPageBackgroundColor(defaults);
    style.textColor = resolvedExportTextColor(style.background);
    style.title = note.titleForList();
    style.header = headerFooterText(note, true);
    style.footer = headerFooterText(note, false);
    // A copy of its own here, shared with nothing the main thread draws with.
    style.font = sized(QFontDatabase::systemFont(QFontDatabase::GeneralFont), 13);
    return style;
}

namespace {

// Shares of a whole export, as a long note's time goes.
constexpr ExportProgress::Step readingStep{0, 0.1};
constexpr ExportProgress::Step layoutStep{0.1, 0.4};
constexpr ExportProgress::Step drawingStep{0.4, 0.85};
// Printing draws once, on the printer.
constexpr ExportProgress::Step printingStep{0.4, 1};

bool cancelled(const ExportProgress *progress)
{
    return progress && progress->isCancelled();
}

// Lays the page's text out a stretch at a time (Qt lays out up to the
// paragraph asked about, on from where it stopped): the progress moves, and
// a cancel stops it between paragraphs.
void layOutInSteps(QTextDocument &document, ExportProgress *progress)
{
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    constexpr int stretch = 20'000;
    const int total = document.characterCount();
    int next = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.position() < next)
            continue;
        layout->blockBoundingRect(block);
        if (cancelled(progress))
            return;
        if (progress)
            progress->report(layoutStep, block.position(), total);
        next = block.position() + stretch;
    }
}

} // namespace

PrintablePage printablePage(const NoteRecord &note, const PageStyle &style, ExportProgress *progress)
{
    PrintablePage page;
    const QSizeF paper = style.paper;
    page.marginLeft = style.marginLeft;
    page.marginTop = style.marginTop;
    page.background = style.background;
    page.textColor = style.textColor;

    page.document = std::make_unique<QTextDocument>();
    QTextDocument &document = *page.document;
    document.setUndoRedoEnabled(false);
    document.documentLayout()->setPaintDevice(pointLayoutDevice());
    ImageObjectHandler::install(&document);
    ChartObjectHandler::install(&document);
    document.setDocumentMargin(0);
    document.setDefaultFont(style.font);
    const double tabScale = tabStopScale();
    const std::unique_ptr<QTextDocument> body = richBody(note);
    if (cancelled(progress))
        return page;
    QTextOption option = document.defaultTextOption();
    option.setTabStopDistance(option.tabStopDistance() * tabScale);
    // A stretch with no place to break is wrapped at any character, as the
    // editor shows it: by words, Qt lays it out in time quadratic in its length.
    if ((body ? LineWrapChoice::forDocument(*body) : LineWrapChoice::forText(note.body)) == QTextOption::WrapAnywhere)
        option.setWrapMode(QTextOption::WrapAnywhere);
    document.setDefaultTextOption(option);
    if (page.background != QColor(Qt::white)) {
        // Printing pages the document itself, so the colour travels with it.
        QTextFrameFormat root = document.rootFrame()->frameFormat();
        root.setBackground(page.background);
        document.rootFrame()->setFrameFormat(root);
    }
    // No width while the text goes in, so that nothing is laid out before
    // all of it is there; then it is laid out once, for the column.
    document.setPageSize(QSizeF(0, 0));
    keepShapedGlyphs(document);

    QTextCursor cursor(&document);
    if (style.header) {
        insertHeaderFooter(cursor, *style.header, style);
        insertParagraphBreak(cursor);
    }
    QTextCharFormat titleFormat;
    titleFormat.setFont(sized(style.font, 20, QFont::DemiBold));
    titleFormat.setForeground(page.textColor);
    cursor.insertText(style.title, titleFormat);
    // The second break is the empty paragraph the body is put in after.
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());

    if (body) {
        ThemeDefaultTextColor::clear(*body);
        colourUncolouredRuns(*body, page.textColor);
        linksAsURIs(*body);
        scaleTabStops(*body, tabScale);
        insertKeepingFirstParagraph(cursor, *body);
    } else {
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        QTextCharFormat bodyFormat;
        bodyFormat.setFont(sized(style.font, 13));
        bodyFormat.setForeground(page.textColor);
        cursor.insertText(note.body, bodyFormat);
    }

    if (style.footer) {
        cursor.movePosition(QTextCursor::End);
        insertParagraphBreak(cursor);
        insertHeaderFooter(cursor, *style.footer, style);
    }
    drawAsPictures(document);
    shapeMarksApartFromSpaces(document);
    numberRightToLeftLists(document);
    if (cancelled(progress))
        return page;
    if (progress)
        progress->report(readingStep, 1, 1);

    document.setTextWidth(paper.width() - 2 * page.marginLeft);
    layOutInSteps(document, progress);
    if (cancelled(progress))
        return page;
    const double used = document.documentLayout()->documentSize().height();
    page.size = QSizeF(paper.width(), std::max(paper.height(), used + 2 * page.marginTop));
    return page;
}

PrintablePage printablePage(const NoteRecord &note)
{
    return printablePage(note, pageStyle(note));
}

namespace {

// Where the laid-out text breaks into slices at most `height` tall: at the
// top of the first line that would cross a slice's end, or higher where
// that top would cut through another line (the cells of a table row); a
// line taller than a slice is cut through. The first slice starts at 0; the
// last ends at the text's height.
QList<double> sliceStarts(const QTextDocument &document, double height)
{
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    const double total = layout->documentSize().height();
    struct Line {
        double top;
        double bottom;
    };
    std::vector<Line> lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout *text = block.layout();
        if (!text || text->lineCount() == 0)
            continue;
        const double top = layout->blockBoundingRect(block).top();
        for (int i = 0; i < text->lineCount(); ++i) {
            const QTextLine line = text->lineAt(i);
            lines.push_back({top + line.y(), top + line.y() + line.height()});
        }
    }
    std::sort(lines.begin(), lines.end(), [](const Line &a, const Line &b) { return a.top < b.top; });
    QList<double> starts{0};
    while (total - starts.last() > height) {
        const double start = starts.last();
        // The lines that start inside this slice.
        const auto first = std::upper_bound(lines.cbegin(), lines.cend(), start,
                                            [](double at, const Line &line) { return at < line.top; });
        const auto last = std::lower_bound(first, lines.cend(), start + height,
                                           [](const Line &line, double at) { return line.top < at; });
        double cut = start + height;
        for (bool moved = true; moved;) {
            moved = false;
            for (auto line = first; line != last; ++line) {
                if (line->top < cut && line->bottom > cut) {
                    cut = line->top;
                    moved = true;
                }
            }
        }
        starts.append(cut);
    }
    return starts;
}

// Paints the slice of the page's text from `top` to `bottom` with the
// page's margins above and to the left, in points. A line that only touches
// the slice's edge belongs to the slice beside it. (Qt draws the line above
// the clip as well; the text layer takes out the text of runs drawn wholly
// outside it.)
void paintSlice(QPainter &painter, const PrintablePage &page, double top, double bottom)
{
    constexpr double edge = 0.5;
    painter.save();
    painter.translate(page.marginLeft, page.marginTop - top);
    const double from = top > 0 ? top + edge : top - page.marginTop;
    page.document->drawContents(&painter, QRectF(-page.marginLeft, from, page.size.width(), std::max(bottom - edge - from, edge)));
    painter.restore();
}

// Paints each slice of the page on a page of its own, in points times
// `scale`; `nextPage` starts every page after the first. With `progress`,
// reports the pages of `step` and stops at a cancel.
void paintPages(QPainter &painter, const PrintablePage &page, const QList<double> &starts,
                const std::function<QSizeF(qsizetype)> &sizeOf, const std::function<void(qsizetype)> &nextPage,
                double scale = 1, ExportProgress *progress = nullptr, const ExportProgress::Step &step = {})
{
    const double textHeight = std::max(page.size.height() - 2 * page.marginTop, 0.0);
    for (qsizetype i = 0; i < starts.size(); ++i) {
        if (cancelled(progress))
            return;
        if (i > 0)
            nextPage(i);
        painter.save();
        painter.scale(scale, scale);
        painter.fillRect(QRectF(QPointF(0, 0), sizeOf(i)), page.background);
        paintSlice(painter, page, starts.at(i), i + 1 < starts.size() ? starts.at(i + 1) : std::max(textHeight, starts.at(i)));
        painter.restore();
        if (progress)
            progress->report(step, i + 1, starts.size());
    }
}

// The page's slices as a PDF with one page each, of the given sizes. Qt's
// own text layer misreads many scripts; the PDF module puts it right.
Result<QByteArray> pagedPDF(const PrintablePage &page, const QList<double> &starts,
                            const std::function<QSizeF(qsizetype)> &sizeOf, const PdfEngine &engine,
                            ExportProgress *progress, DrawnTextRecorder::Ink ink = DrawnTextRecorder::Ink::asPainted)
{
    const auto pageSize = [&](qsizetype i) { return QPageSize(sizeOf(i), QPageSize::Point, QString(), QPageSize::ExactMatch); };
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setCreator(QStringLiteral("Quillstead"));
    writer.setPageSize(pageSize(0));
    // Painted once, through a recorder that learns what text each run of
    // glyphs stands for and which file each picture shows.
    DrawnTextRecorder recorder(&writer, ink);
    {
        QPainter painter(&recorder);
        paintPages(
            painter, page, starts, sizeOf,
            [&](qsizetype i) {
                writer.setPageSize(pageSize(i));
                writer.newPage();
                recorder.startPage();
            },
            1, progress, drawingStep);
    }
    if (cancelled(progress))
        return Error{QStringLiteral("The export was cancelled.")};
    QByteArray finished = engine.finishedPDF(buffer.data(), recorder);
    if (progress)
        progress->report({drawingStep.to, 1}, 1, 1);
    return finished;
}

// Without the PDF module there is no PDF: Qt's text layer alone would not
// copy out as the note holds it.
Error noPDFEngine()
{
    return Error{PdfModule::unavailableMessage()
                 + QStringLiteral(" Without it, text copied from the PDF would not read as the note does.")};
}

// The page on pages of `paper`, broken between lines within its margins.
QList<double> printedSlices(const PrintablePage &page, const QSizeF &paper)
{
    return sliceStarts(*page.document, std::max(paper.height() - 2 * page.marginTop, 1.0));
}

} // namespace

Result<QByteArray> pdfData(const PrintablePage &page, const PdfEngine *engine, ExportProgress *progress)
{
    const double textHeight = page.size.height() - 2 * page.marginTop;
    const double sliceHeight = maximumPDFPageHeight - 2 * page.marginTop;
    const QList<double> starts = page.size.height() <= maximumPDFPageHeight
        ? QList<double>{0}
        : sliceStarts(*page.document, std::max(sliceHeight, 1.0));
    // Every page but the last is as tall as readers take; the last fits what is left.
    return pagedPDF(
        page, starts,
        [&](qsizetype i) {
            if (starts.size() == 1)
                return page.size;
            if (i + 1 < starts.size())
                return QSizeF(page.size.width(), maximumPDFPageHeight);
            return QSizeF(page.size.width(), std::max(textHeight, starts.at(i)) - starts.at(i) + 2 * page.marginTop);
        },
        *engine, progress);
}

Result<QByteArray> pdfData(const PrintablePage &page)
{
    const PdfEngine *engine = PdfModule::engine();
    if (!engine)
        return noPDFEngine();
    return pdfData(page, engine);
}

namespace {

// What the PDF export writes, any thread: `engine` is got on the main thread.
Result<QByteArray> exportedPDFData(const NoteRecord &note, const std::optional<QString> &projectRootURL,
                                   const PageStyle &style, const PdfEngine &engine, ExportProgress *progress)
{
    if (note.isEmbeddedPDF())
        return embeddedPDFData(note, projectRootURL, &engine);
    const PrintablePage page = printablePage(note, style, progress);
    if (cancelled(progress))
        return Error{QStringLiteral("The export was cancelled.")};
    return pdfData(page, &engine, progress);
}

} // namespace

Result<QByteArray> exportedPDFData(const NoteRecord &note, const std::optional<QString> &projectRootURL)
{
    const PdfEngine *engine = PdfModule::engine();
    if (!engine)
        return note.isEmbeddedPDF() ? Result<QByteArray>(Error{PdfModule::unavailableMessage()}) : noPDFEngine();
    return exportedPDFData(note, projectRootURL, pageStyle(note), *engine, nullptr);
}

NoteOutputJob *exportNoteAsPDF(const NoteRecord &note, const std::optional<QString> &projectRootURL, QObject *owner)
{
    const std::optional<QString> path =
        chooseSaveLocation(note, QStringLiteral("Export as PDF"), QStringLiteral("pdf"), QStringLiteral("PDF (*.pdf)"));
    if (!path)
        return nullptr;
    const PdfEngine *engine = PdfModule::engine();
    if (!engine) {
        const Error missing = note.isEmbeddedPDF() ? Error{PdfModule::unavailableMessage()} : noPDFEngine();
        UserInteraction::current().showAlert({pdfFailureTitle, missing.message, UserInteraction::AlertStyle::Warning});
        return nullptr;
    }
    NoteOutputJob::Work work = [note, projectRootURL, style = pageStyle(note), engine](ExportProgress &progress) {
        return exportedPDFData(note, projectRootURL, style, *engine, &progress);
    };
    return NoteOutputJob::start({std::move(work), *path, pdfFailureTitle,
                                 note.isEmbeddedPDF() ? fileWriteUnknownMessage : QString()},
                                owner);
}

NoteOutputJob *exportNoteAsPlainText(const NoteRecord &note, QObject *owner)
{
    return exportBody(note, QStringLiteral("Export as Plain Text"), QStringLiteral("txt"), QStringLiteral("Text (*.txt)"),
                      plainTextFailureTitle, owner);
}

NoteOutputJob *exportNoteAsMarkdown(const NoteRecord &note, QObject *owner)
{
    return exportBody(note, QStringLiteral("Export as Markdown"), QStringLiteral("md"), QStringLiteral("Markdown (*.md)"),
                      markdownFailureTitle, owner);
}

Status printNote(const NoteRecord &note, const PageStyle &style, QPagedPaintDevice *printer, ExportProgress *progress,
                 DrawnTextRecorder::Ink ink)
{
    if (!printer)
        return {};
    const PrintablePage page = printablePage(note, style, progress);
    if (cancelled(progress))
        return {};
    // The page's own layout, in points, sliced onto the device's pages: the
    // document's print() would lay it out again for the device and leave
    // indents unscaled.
    printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    const QSizeF paper = printer->pageLayout().fullRectPoints().size();
    const QList<double> starts = printedSlices(page, paper);
    // From the first page on, what the printer is sent stays sent.
    if (progress && !progress->commit())
        return {};
    // Qt's printers print grey but for gradients: in grey, the pages go
    // through a recorder that greys everything.
    std::optional<DrawnTextRecorder> grey;
    if (ink == DrawnTextRecorder::Ink::grey)
        grey.emplace(printer, ink, DrawnTextRecorder::RunNumbers::none);
    QPainter painter(grey ? static_cast<QPaintDevice *>(&*grey) : printer);
    if (!painter.isActive())
        return Error{QStringLiteral("The printer could not be started.")};
    paintPages(painter, page, starts, [&](qsizetype) { return paper; }, [&](qsizetype) { printer->newPage(); },
               printer->logicalDpiX() / 72.0, progress, printingStep);
    return {};
}

Status printNote(const NoteRecord &note, QPagedPaintDevice *printer)
{
    return printNote(note, pageStyle(note), printer, nullptr);
}

NoteOutputJob *startPrinting(const NoteRecord &note, std::unique_ptr<QPagedPaintDevice> printer,
                             DrawnTextRecorder::Ink ink, QObject *owner)
{
    // The work holds the printer, and lets it go on its own thread when done.
    NoteOutputJob::Work work = [note, style = pageStyle(note), ink,
                                printer = std::shared_ptr<QPagedPaintDevice>(std::move(printer))](ExportProgress &progress) -> Result<QByteArray> {
        if (const Status printed = printNote(note, style, printer.get(), &progress, ink); !printed)
            return printed.error();
        return QByteArray();
    };
    return NoteOutputJob::start({std::move(work), std::nullopt, printFailureTitle, {}}, owner);
}

Result<QByteArray> printedPDFData(const NoteRecord &note, const PageStyle &style, const QPageLayout &layout,
                                  DrawnTextRecorder::Ink ink, const PdfEngine *engine, ExportProgress *progress)
{
    const PrintablePage page = printablePage(note, style, progress);
    if (cancelled(progress))
        return Error{QStringLiteral("The print was cancelled.")};
    const QSizeF paper = layout.fullRectPoints().size();
    return pagedPDF(page, printedSlices(page, paper), [&](qsizetype) { return paper; }, *engine, progress, ink);
}

NoteOutputJob *startPrintingToPDFFile(const NoteRecord &note, const QString &path, const QPageLayout &layout,
                                      DrawnTextRecorder::Ink ink, QObject *owner)
{
    const PdfEngine *engine = PdfModule::engine();
    if (!engine) {
        UserInteraction::current().showAlert({printFailureTitle, noPDFEngine().message, UserInteraction::AlertStyle::Warning});
        return nullptr;
    }
    NoteOutputJob::Work work = [note, style = pageStyle(note), layout, ink, engine](ExportProgress &progress) {
        return printedPDFData(note, style, layout, ink, engine, &progress);
    };
    return NoteOutputJob::start({std::move(work), path, printFailureTitle, {}}, owner);
}

QString GoogleDriveExportPayloadError::errorDescription() const
{
    switch (kind) {
    case Kind::unableToBuildPDF: return QStringLiteral("Quillstead could not prepare the PDF export.");
    case Kind::unableToEncodeText: return QStringLiteral("Quillstead could not prepare the text export.");
    case Kind::unableToWriteFile: return fileWriteUnknownMessage;
    }
    return {};
}

namespace {

// RTF of the first source that gives text: the rich content, the RTF body,
// then the plain body at 13 pt; uncoloured text takes the export colour.
std::optional<QByteArray> googleDriveRichText(const NoteRecord &note, const PageStyle &style)
{
    const QColor background = style.background;
    const QColor textColor = style.textColor;
    const auto rtfOf = [&](std::unique_ptr<QTextDocument> text) -> std::optional<QByteArray> {
        if (!text || text->isEmpty())
            return std::nullopt;
        colourUncolouredRuns(*text, textColor);
        std::optional<QByteArray> rtf = QuillsteadRTF::data(*text, background);
        if (rtf && rtf->isEmpty())
            return std::nullopt;
        return rtf;
    };
    if (std::optional<QByteArray> rtf = rtfOf(AttachmentManager::attributedString(note.richContentPayload)))
        return rtf;
    if (note.bodyRTF) {
        if (std::optional<QByteArray> rtf = rtfOf(RtfDocumentReader::read(*note.bodyRTF)))
            return rtf;
    }
    auto plain = std::make_unique<QTextDocument>();
    QTextCharFormat format;
    format.setFont(sized(style.font, 13));
    format.setForeground(textColor);
    QTextCursor(plain.get()).insertText(note.body, format);
    return rtfOf(std::move(plain));
}

} // namespace

GoogleDrivePayloadResult googleDrivePayload(const NoteRecord &note, GoogleDriveNoteExportFormat format,
                                            const std::optional<QString> &projectRootURL)
{
    ExportProgress progress;
    return googleDrivePayloadWork(note, format, projectRootURL)(progress);
}

std::function<GoogleDrivePayloadResult(ExportProgress &progress)>
googleDrivePayloadWork(const NoteRecord &note, GoogleDriveNoteExportFormat format,
                       const std::optional<QString> &projectRootURL)
{
    const PdfEngine *engine = format == GoogleDriveNoteExportFormat::pdf ? PdfModule::engine() : nullptr;
    return [note, format, projectRootURL, style = pageStyle(note), engine](ExportProgress &progress) -> GoogleDrivePayloadResult {
        using Kind = GoogleDriveExportPayloadError::Kind;
        GoogleDriveExportPayload payload;
        QString extension;
        switch (format) {
        case GoogleDriveNoteExportFormat::markdown:
        case GoogleDriveNoteExportFormat::plainText:
            extension = format == GoogleDriveNoteExportFormat::markdown ? QStringLiteral("md") : QStringLiteral("txt");
            payload.mimeType = format == GoogleDriveNoteExportFormat::markdown ? QStringLiteral("text/markdown")
                                                                                : QStringLiteral("text/plain");
            payload.data = note.body.toUtf8();
            break;
        case GoogleDriveNoteExportFormat::pdf: {
            extension = QStringLiteral("pdf");
            payload.mimeType = QStringLiteral("application/pdf");
            if (!engine) {
                return GoogleDriveExportPayloadError{note.isEmbeddedPDF() ? Kind::unableToWriteFile : Kind::unableToBuildPDF};
            } else if (note.isEmbeddedPDF()) {
                // The asset's bytes, read in place: no copy is left anywhere.
                Result<QByteArray> bytes = embeddedPDFData(note, projectRootURL, engine);
                if (!bytes)
                    return GoogleDriveExportPayloadError{Kind::unableToWriteFile};
                payload.data = *bytes;
            } else {
                const PrintablePage page = printablePage(note, style, &progress);
                Result<QByteArray> bytes = progress.isCancelled() ? Result<QByteArray>(Error{}) : pdfData(page, engine, &progress);
                if (!bytes)
                    return GoogleDriveExportPayloadError{Kind::unableToBuildPDF};
                payload.data = *bytes;
            }
            if (payload.data.isEmpty())
                return GoogleDriveExportPayloadError{Kind::unableToBuildPDF};
            break;
        }
        case GoogleDriveNoteExportFormat::richText: {
            extension = QStringLiteral("rtf");
            payload.mimeType = QStringLiteral("application/rtf");
            std::optional<QByteArray> rtf = googleDriveRichText(note, style);
            if (!rtf)
                return GoogleDriveExportPayloadError{Kind::unableToEncodeText};
            payload.data = *rtf;
            break;
        }
        }
        payload.fileName = suggestedFileName(note, extension);
        return payload;
    };
}

} // namespace ExportManager
