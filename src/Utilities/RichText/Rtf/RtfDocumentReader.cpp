#include "RtfDocumentReader.h"

#include "RtfReader.h"

#include "Models/Records/QuillNoteImageAttachment.h"
#include "Utilities/Formatting/AnchorNames.h"
#include "Utilities/Images/PictureIntake.h"
#include "Utilities/Formatting/ListMarkerRecognizer.h"
#include "Utilities/Formatting/ParagraphFormatting.h"
#include "Utilities/Formatting/TextRuns.h"
#include "Utilities/Text/TextMetricLimits.h"

#include <QHash>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>

#include <algorithm>
#include <array>

namespace {

struct Run {
    QString text;
    QTextCharFormat format;
};

struct Paragraph {
    QTextBlockFormat block;
    QTextCharFormat blockChar;
    QList<Run> runs;
    // The paragraph's \listtext marker: shown only when no list of the
    // document draws it.
    QList<Run> marker;
    // A list item's marker as the editor writes it ("•", "2.", "iv."); empty
    // for any other paragraph.
    QString markerText;
    int listLevel = 0;

    bool isEmpty() const { return runs.isEmpty(); }
};

struct Row {
    QList<QList<Paragraph>> cells;
    QList<RtfTableCell> definition;
};

// Cells past these limits are read as plain paragraphs, so a small hostile
// file cannot make the app build an enormous table.
constexpr int maxColumns = 256;
constexpr qsizetype maxDocumentCells = 20'000;

class DocumentBuilder final : public RtfContentSink {
public:
    DocumentBuilder(QTextDocument &document, const RtfTables &tables, RtfDocumentReader::Pictures pictures)
        : m_tables(tables)
        , m_cursor(&document)
        , m_pictures(pictures)
    {
    }

    void text(const QString &text, const RtfCharState &state) override { appendRun(text, charFormat(state)); }

    void lineBreak(const RtfCharState &state) override
    {
        appendRun(QString(QChar(QChar::LineSeparator)), charFormat(state));
    }

    void picture(const RtfPicture &picture, const RtfCharState &state) override
    {
        // Unread, a picture still parts the words either side of it.
        if (m_pictures == RtfDocumentReader::Pictures::LeftOut) {
            appendRun(QStringLiteral(" "), charFormat(state));
            return;
        }
        // Kept in their own bytes; whatever their blip word says, the bytes tell the format.
        const Result<QByteArray, PictureIntake::Refusal> kept = picture.tooLarge
            ? Result<QByteArray, PictureIntake::Refusal>(PictureIntake::Refusal::TooLarge)
            : PictureIntake::keptBytes(picture.data);
        if (!kept) {
            PictureIntake::noteLeftOut(*m_cursor.document(), kept.error());
            return;
        }
        std::optional<QSizeF> shown;
        if (picture.widthGoal > 0 && picture.heightGoal > 0) {
            const double scaleX = picture.scaleX > 0 ? picture.scaleX / 100.0 : 1.0;
            const double scaleY = picture.scaleY > 0 ? picture.scaleY / 100.0 : 1.0;
            shown = QSizeF(picture.widthGoal * scaleX / 20.0, picture.heightGoal * scaleY / 20.0);
        }
        auto attachment = std::make_shared<QuillNoteImageAttachment>(*kept, shown);
        m_current.runs.append({QString(QChar(QChar::ObjectReplacementCharacter)),
                               withBookmarks(TextAttachment::objectFormat(attachment, charFormat(state)))});
    }

    void paragraphBreak(const RtfParagraphState &paragraph, const RtfCharState &end) override
    {
        Paragraph finished = takeParagraph(paragraph, end);
        if (paragraph.inTable) {
            m_cellParagraphs.append(std::move(finished));
            return;
        }
        flushTable();
        if (paragraph.pageBreakBefore)
            writePageBreakBefore();
        writeBodyParagraph(finished);
    }

    void pageBreak(const RtfParagraphState &, const RtfCharState &) override
    {
        flushTable();
        writePageBreak();
    }

    void cellEnd(const RtfParagraphState &paragraph, const RtfCharState &end) override
    {
        m_cellParagraphs.append(takeParagraph(paragraph, end));
        if (m_rowCells.size() < maxColumns)
            m_rowCells.append(std::move(m_cellParagraphs));
        else
            m_rowCells.last().append(m_cellParagraphs);
        m_cellParagraphs.clear();
    }

    void rowEnd(const QList<RtfTableCell> &cells) override
    {
        if (!m_cellParagraphs.isEmpty()) {
            m_rowCells.append(std::move(m_cellParagraphs));
            m_cellParagraphs.clear();
        }
        if (m_rowCells.isEmpty())
            return;
        m_rows.append({std::move(m_rowCells), cells});
        m_rowCells.clear();
    }

    void finish(const RtfParagraphState &paragraph, const RtfCharState &end) override
    {
        Paragraph last = takeParagraph(paragraph, end);
        if (!m_cellParagraphs.isEmpty() || !m_rowCells.isEmpty()) {
            // A row the writer never closed still shows its cells.
            if (paragraph.inTable && !last.isEmpty())
                m_cellParagraphs.append(std::move(last));
            rowEnd({});
            last = Paragraph{};
        }
        flushTable();
        if (paragraph.pageBreakBefore && !last.isEmpty())
            writePageBreakBefore();
        writeBodyParagraph(last);
    }

    void bookmark(const QString &name) override { m_pendingBookmarks.append(name); }

    // The places internal links may lead to: the bookmarks the text holds.
    const QSet<QString> &bookmarks() const { return m_bookmarks; }

    bool wantsListMarkers() const override { return false; }
    bool wantsFootnotes() const override { return true; }
    void listMarker(const QString &text, const RtfCharState &state) override
    {
        m_current.marker.append({text, charFormat(state)});
    }

private:
    QTextCharFormat charFormat(const RtfCharState &state)
    {
        QTextCharFormat format;
        if (state.font >= 0) {
            const auto font = m_tables.fonts.constFind(state.font);
            if (font != m_tables.fonts.constEnd() && !font->name.isEmpty())
                format.setFontFamilies(QStringList{font->name});
        }
        if (state.fontSize > 0)
            format.setFontPointSize(TextMetricLimits::clamped(state.fontSize / 2.0, TextMetricLimits::minimumFontSize,
                                                              TextMetricLimits::maximumFontSize));
        if (state.bold)
            format.setFontWeight(QFont::Bold);
        if (state.italic)
            format.setFontItalic(true);
        if (state.underline)
            format.setFontUnderline(true);
        if (state.strike)
            format.setFontStrikeOut(true);
        if (const QColor color = tableColor(state.foreground); color.isValid())
            format.setForeground(color);
        if (const QColor color = tableColor(state.background); color.isValid())
            format.setBackground(color);
        if (state.verticalAlignment > 0)
            format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        else if (state.verticalAlignment < 0)
            format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        if (!state.link.isEmpty()) {
            format.setAnchor(true);
            format.setAnchorHref(state.link);
        }
        return format;
    }

    // The bookmarks that start here name the text that follows: an anchor of
    // the note, which a link to "#name" leads to.
    QTextCharFormat withBookmarks(QTextCharFormat format)
    {
        if (m_pendingBookmarks.isEmpty())
            return format;
        AnchorNames::set(format, format.anchorNames() + m_pendingBookmarks);
        for (const QString &name : std::as_const(m_pendingBookmarks))
            m_bookmarks.insert(name);
        m_pendingBookmarks.clear();
        return format;
    }

    QColor tableColor(int index) const
    {
        if (index <= 0 || index >= m_tables.colors.size())
            return {};
        return m_tables.colors.at(index);
    }

    void appendRun(const QString &text, const QTextCharFormat &given)
    {
        const QTextCharFormat format = withBookmarks(given);
        if (!m_current.runs.isEmpty() && m_current.runs.last().format == format)
            m_current.runs.last().text += text;
        else
            m_current.runs.append({text, format});
    }

    Paragraph takeParagraph(const RtfParagraphState &state, const RtfCharState &end)
    {
        Paragraph paragraph = std::move(m_current);
        m_current = Paragraph{};
        QTextBlockFormat &block = paragraph.block;
        switch (state.alignment) {
        case RtfParagraphState::Alignment::Natural: break;
        case RtfParagraphState::Alignment::Left:
            if (state.rightToLeft)
                block.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
            break;
        case RtfParagraphState::Alignment::Center: block.setAlignment(Qt::AlignHCenter); break;
        case RtfParagraphState::Alignment::Right:
            // A right-to-left paragraph starts at the right edge.
            if (!state.rightToLeft)
                block.setAlignment(Qt::AlignRight);
            break;
        case RtfParagraphState::Alignment::Justify: block.setAlignment(Qt::AlignJustify); break;
        }
        if (state.rightToLeft)
            block.setLayoutDirection(Qt::RightToLeft);
        // Twips become points in double precision: any int parameter fits.
        if (state.leftIndent != 0)
            block.setLeftMargin(state.leftIndent / 20.0);
        if (state.rightIndent != 0)
            block.setRightMargin(state.rightIndent / 20.0);
        if (state.firstLineIndent != 0)
            block.setTextIndent(state.firstLineIndent / 20.0);
        if (!state.tabs.isEmpty())
            block.setTabPositions(state.tabs);
        if (state.spaceBefore != 0)
            block.setTopMargin(state.spaceBefore / 20.0);
        if (state.spaceAfter != 0)
            block.setBottomMargin(state.spaceAfter / 20.0);
        if (state.lineSpacing != 0) {
            const double spacing = state.lineSpacing;
            if (state.lineSpacingMultiple && spacing > 0)
                block.setLineHeight(spacing * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
            else if (spacing > 0)
                block.setLineHeight(spacing / 20.0, QTextBlockFormat::MinimumHeight);
            else
                block.setLineHeight(-spacing / 20.0, QTextBlockFormat::FixedHeight);
        }
        TextMetricLimits::clampFormat(block);
        paragraph.blockChar = charFormat(end);
        paragraph.blockChar.clearProperty(QTextFormat::AnchorHref);
        paragraph.blockChar.clearProperty(QTextFormat::IsAnchor);
        if (state.listId != 0 && m_tables.lists.contains(state.listId)) {
            // A level numbered "none" (headings of an outline) shows no marker and is no list item.
            const QList<RtfListLevel> levels = m_tables.lists.value(state.listId);
            const RtfListLevel level = levels.value(state.listLevel, levels.isEmpty() ? RtfListLevel{} : levels.last());
            if (level.numberFormat != 255) {
                paragraph.listLevel = state.listLevel;
                QString written;
                for (const Run &run : std::as_const(paragraph.marker))
                    written += run.text;
                paragraph.markerText = editorMarker(written.trimmed(), level, nextNumber(state.listId, state.listLevel, level));
            }
        } else if (!paragraph.marker.isEmpty()) {
            paragraph.runs = paragraph.marker + paragraph.runs;
        }
        paragraph.marker.clear();
        return paragraph;
    }

    // The number the next item of a list level shows: one past the level's
    // last item, or its start after an item of a shallower level.
    int nextNumber(int listId, int levelIndex, const RtfListLevel &level)
    {
        std::array<int, 9> &numbers = m_numbers[listId];
        const auto at = numbers.begin() + std::clamp(levelIndex, 0, 8);
        std::fill(at + 1, numbers.end(), 0);
        *at = *at == 0 ? std::max(level.start, 1) : *at + 1;
        return *at;
    }

    // The item's own marker when the editor knows it (as in what this app
    // writes); otherwise the marker of the level's kind, so every list item
    // reads as one of the editor's lists.
    static QString editorMarker(const QString &written, const RtfListLevel &level, int number)
    {
        if (!written.isEmpty()) {
            const std::optional<ListPrefixMatch> match = ListMarkerRecognizer::matchedPrefix(written + u' ');
            if (match && match->prefixLength == written.size() + 1)
                return written;
        }
        EditorListStyle style = EditorListStyle::disc;
        switch (level.numberFormat) {
        case 0: style = EditorListStyle::decimal; break;
        case 1: style = EditorListStyle::upperRoman; break;
        case 2: style = EditorListStyle::lowerRoman; break;
        case 3: style = EditorListStyle::upperAlpha; break;
        case 4: style = EditorListStyle::lowerAlpha; break;
        case 23: {
            // Word's bullets: a symbol font's dot, "o" and square.
            const char16_t bullet = level.bullet.unicode();
            if (bullet == 0x25E6 || bullet == 0x25CB || bullet == u'o')
                style = EditorListStyle::circle;
            else if (bullet == 0x25AA || bullet == 0x25A0 || bullet == 0xA7 || bullet == 0xF0A7)
                style = EditorListStyle::square;
            break;
        }
        default:
            // Other numberings (leading zeros, ordinals, other scripts) count in digits.
            style = EditorListStyle::decimal;
        }
        // Roman numerals past 3999 would only repeat "M".
        if ((style == EditorListStyle::upperRoman || style == EditorListStyle::lowerRoman) && number > 3999)
            style = EditorListStyle::decimal;
        return ListMarkerRecognizer::markerPrefix(style, 0, number).trimmed();
    }

    // A paragraph's own break before it: none before the first paragraph,
    // where there is nothing to break from, nor after a page break already there.
    void writePageBreakBefore()
    {
        if (m_last != Last::Nothing && !m_pageBreakLast)
            writePageBreak();
    }

    // The note's page break: a centred paragraph of its own holding U+000C,
    // as Format > Insert Page Break makes it.
    void writePageBreak()
    {
        const QTextCharFormat marker = ParagraphFormatting::pageBreakMarkerFormat();
        Paragraph paragraph;
        paragraph.block.setAlignment(Qt::AlignHCenter);
        paragraph.blockChar = marker;
        paragraph.runs.append({QString(QChar(0x000C)), marker});
        writeBodyParagraph(paragraph);
        m_pageBreakLast = true;
    }

    void writeBodyParagraph(const Paragraph &paragraph)
    {
        m_pageBreakLast = false;
        switch (m_last) {
        case Last::Nothing:
            m_cursor.setPosition(0);
            writeParagraph(m_cursor, paragraph, false);
            break;
        case Last::Paragraph:
            writeParagraph(m_cursor, paragraph, true);
            break;
        case Last::Table:
            // Qt made the block after the table; the paragraph goes there.
            writeParagraph(m_cursor, paragraph, false);
            break;
        }
        m_last = Last::Paragraph;
    }

    // A list item becomes one of the editor's list paragraphs, with its
    // marker as text, as this app writes them.
    void writeParagraph(QTextCursor &cursor, const Paragraph &paragraph, bool newBlock)
    {
        const std::optional<ListPrefixMatch> marker = paragraph.markerText.isEmpty()
            ? std::nullopt
            : ListMarkerRecognizer::matchedPrefix(paragraph.markerText + u' ');
        QTextBlockFormat block = paragraph.block;
        if (marker)
            block.merge(ListMarkerRecognizer::listParagraphStyle(marker->style, paragraph.listLevel));
        if (newBlock) {
            cursor.insertBlock(block, paragraph.blockChar);
        } else {
            cursor.setBlockFormat(block);
            cursor.setBlockCharFormat(paragraph.blockChar);
        }
        if (marker) {
            const QTextCharFormat format = paragraph.runs.isEmpty() ? paragraph.blockChar : paragraph.runs.first().format;
            cursor.insertText(QString(paragraph.listLevel, u'\t') + paragraph.markerText + u' ', format);
        }
        for (const Run &run : paragraph.runs)
            cursor.insertText(run.text, run.format);
    }

    // Where one cell of the RTF lands in the table.
    struct Placed {
        int row = 0;
        int column = 0;
        int rowSpan = 1;
        int columnSpan = 1;
        QList<Paragraph> paragraphs;
    };

    // The table's column edges: every right edge any row names, edges a few
    // twips apart taken as one. Rows of a merged-cell table name different
    // edges (a wide cell spans several columns of the others). Empty when
    // the rows name none or too many.
    QList<int> columnGrid() const
    {
        QList<int> edges;
        for (const Row &row : m_rows) {
            for (const RtfTableCell &cell : row.definition)
                edges.append(cell.rightEdge);
        }
        std::sort(edges.begin(), edges.end());
        QList<int> grid;
        for (const int edge : std::as_const(edges)) {
            if (grid.isEmpty() || edge - grid.last() > 10)
                grid.append(edge);
        }
        if (grid.size() > maxColumns)
            grid.clear();
        return grid;
    }

    // Each cell at its column: by its edges in the grid, a horizontally
    // merged cell (\clmrg) joining the one before it and a vertically merged
    // one (\clvmrg) joining the cell above.
    QList<Placed> placeCells(const QList<int> &grid, int &columns) const
    {
        using Merge = RtfTableCell::Merge;
        const auto columnOf = [&grid](int edge) {
            const auto it = std::lower_bound(grid.cbegin(), grid.cend(), edge - 10);
            return int(std::min<qsizetype>(it - grid.cbegin(), grid.size() - 1));
        };
        QList<Placed> placed;
        QHash<int, qsizetype> openVertical; // column to the placed cell a vertical merge continues
        columns = grid.isEmpty() ? 1 : int(grid.size());
        for (int r = 0; r < int(m_rows.size()); ++r) {
            const Row &row = m_rows.at(r);
            const bool useGrid = !grid.isEmpty() && row.definition.size() >= row.cells.size();
            int next = 0;
            qsizetype previous = -1;
            for (int i = 0; i < int(row.cells.size()) && next < maxColumns; ++i) {
                const RtfTableCell definition = i < row.definition.size() ? row.definition.at(i) : RtfTableCell{};
                const int start = next;
                const int end = useGrid ? std::max(start, columnOf(definition.rightEdge)) : start;
                next = end + 1;
                columns = std::max(columns, std::min(next, maxColumns));
                const QList<Paragraph> &content = row.cells.at(i);
                const bool hasContent = std::any_of(content.cbegin(), content.cend(),
                                                    [](const Paragraph &p) { return !p.isEmpty(); });
                qsizetype joined = -1;
                if (definition.horizontal == Merge::Continue && previous >= 0) {
                    joined = previous;
                    Placed &first = placed[previous];
                    first.columnSpan = std::max(first.columnSpan, end - first.column + 1);
                } else if (definition.vertical == Merge::Continue && openVertical.contains(start)) {
                    joined = openVertical.value(start);
                    Placed &first = placed[joined];
                    first.rowSpan = r - first.row + 1;
                }
                if (joined >= 0) {
                    if (hasContent)
                        placed[joined].paragraphs += content;
                    continue;
                }
                placed.append({r, start, 1, end - start + 1, content});
                previous = placed.size() - 1;
                for (int c = start; c <= end; ++c)
                    openVertical.remove(c);
                if (definition.vertical == Merge::First)
                    openVertical.insert(start, previous);
            }
        }
        return placed;
    }

    void flushTable()
    {
        if (m_rows.isEmpty())
            return;
        const int rows = int(m_rows.size());
        const QList<int> grid = columnGrid();
        int columns = 1;
        QList<Placed> placed = placeCells(grid, columns);
        columns = std::clamp(columns, 1, maxColumns);
        if (m_documentCells + qsizetype(rows) * columns > maxDocumentCells) {
            writeRowsAsParagraphs();
            return;
        }
        m_documentCells += qsizetype(rows) * columns;

        QTextTableFormat format;
        format.setBorder(1);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setCellPadding(4);
        format.setCellSpacing(0);
        format.setBorderCollapse(true);
        if (grid.size() == columns) {
            QList<QTextLength> widths;
            qint64 left = 0;
            for (const int edge : grid) {
                widths.append(QTextLength(QTextLength::FixedLength, std::max<qint64>(1, edge - left) / 20.0));
                left = edge;
            }
            format.setColumnWidthConstraints(widths);
            TextMetricLimits::clampFormat(format);
        }

        if (m_last == Last::Nothing)
            m_cursor.setPosition(0);
        QTextTable *table = m_cursor.insertTable(rows, columns, format);
        for (const Placed &cell : std::as_const(placed)) {
            QTextCursor cellCursor = table->cellAt(cell.row, cell.column).firstCursorPosition();
            bool first = true;
            for (const Paragraph &paragraph : cell.paragraphs) {
                writeParagraph(cellCursor, paragraph, !first);
                first = false;
            }
        }
        for (const Placed &cell : std::as_const(placed)) {
            const int rowSpan = std::min(cell.rowSpan, rows - cell.row);
            const int columnSpan = std::min(cell.columnSpan, columns - cell.column);
            if (rowSpan > 1 || columnSpan > 1)
                table->mergeCells(cell.row, cell.column, rowSpan, columnSpan);
        }
        m_cursor.setPosition(table->lastPosition() + 1);
        m_rows.clear();
        m_last = Last::Table;
        m_pageBreakLast = false;
    }

    void writeRowsAsParagraphs()
    {
        for (const Row &row : std::as_const(m_rows)) {
            for (const QList<Paragraph> &cell : row.cells) {
                for (const Paragraph &paragraph : cell)
                    writeBodyParagraph(paragraph);
            }
        }
        m_rows.clear();
    }

    enum class Last { Nothing, Paragraph, Table };

    const RtfTables &m_tables;
    QTextCursor m_cursor;
    const RtfDocumentReader::Pictures m_pictures;
    Last m_last = Last::Nothing;
    bool m_pageBreakLast = false;
    QStringList m_pendingBookmarks;
    QSet<QString> m_bookmarks;
    Paragraph m_current;
    QList<Paragraph> m_cellParagraphs;
    QList<QList<Paragraph>> m_rowCells;
    QList<Row> m_rows;
    qsizetype m_documentCells = 0;
    // Per list (\ls), the number each level's last item showed; 0 before its first.
    QHash<int, std::array<int, 9>> m_numbers;
};

// A link to a place the document does not hold keeps its text, without a
// target that would lead nowhere.
void dropLinksToNowhere(QTextDocument &document, const QSet<QString> &bookmarks)
{
    TextRuns::transform(&document, 0, document.characterCount() - 1, [&bookmarks](const QTextCharFormat &format) {
        const QString href = format.anchorHref();
        if (!href.startsWith(u'#') || bookmarks.contains(href.mid(1)))
            return format;
        QTextCharFormat kept = format;
        kept.clearProperty(QTextFormat::AnchorHref);
        if (kept.anchorNames().isEmpty())
            kept.clearProperty(QTextFormat::IsAnchor);
        return kept;
    });
}

} // namespace

namespace RtfDocumentReader {

std::unique_ptr<QTextDocument> read(const QByteArray &rtf, QColor *documentBackground)
{
    return read(rtf, RtfReader::maxInputSize, nullptr, documentBackground);
}

std::unique_ptr<QTextDocument> read(const QByteArray &rtf, qsizetype maxContentBytes, RtfReadSize *size,
                                    QColor *documentBackground, Pictures pictures)
{
    if (documentBackground)
        *documentBackground = QColor();
    if (size)
        *size = RtfReadSize{};
    if (!RtfReader::looksLikeRtf(rtf))
        return nullptr;
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    RtfTables tables;
    DocumentBuilder builder(*document, tables, pictures);
    // Built as one edit: outside one, every run put into a paragraph has Qt
    // itemize the whole paragraph again, quadratic in a long paragraph.
    QTextCursor batch(document.get());
    batch.beginEditBlock();
    const bool read = RtfReader::read(rtf, builder, &tables, size, maxContentBytes);
    if (read)
        dropLinksToNowhere(*document, builder.bookmarks());
    batch.endEditBlock();
    if (!read)
        return nullptr;
    document->setUndoRedoEnabled(true);
    if (documentBackground)
        *documentBackground = tables.documentBackground;
    return document;
}

} // namespace RtfDocumentReader
