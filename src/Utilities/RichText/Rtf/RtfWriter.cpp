#include "RtfWriter.h"

#include "Utilities/Formatting/LinkFormat.h"
#include "Utilities/Formatting/ListMarkerRecognizer.h"
#include "Utilities/Formatting/ParagraphStyleValues.h"
#include "Utilities/Text/TextBlockKeys.h"
#include "Models/Tables/TableGridForm.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// An RTF parameter: rounded and held to the int range (not a number gives 0),
// so no length a document holds can overflow the conversion.
int rtfNumber(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    return static_cast<int>(std::lround(std::clamp(value, lo, hi)));
}

int twips(double points) { return rtfNumber(points * 20.0); }

// A list marker for the \listtext fallback that plain readers show.
QString markerText(const QTextList *list, const QTextBlock &block)
{
    switch (list->format().style()) {
    case QTextListFormat::ListDisc: return QString(QChar(0x2022));
    case QTextListFormat::ListCircle: return QString(QChar(0x25E6));
    case QTextListFormat::ListSquare: return QString(QChar(0x25AA));
    default: return list->itemText(block);
    }
}

int numberFormat(EditorListStyle style)
{
    switch (style) {
    case EditorListStyle::decimal: return 0;
    case EditorListStyle::upperRoman: return 1;
    case EditorListStyle::lowerRoman: return 2;
    case EditorListStyle::upperAlpha: return 3;
    case EditorListStyle::lowerAlpha: return 4;
    default: return 23;
    }
}

// The editor's lists are paragraphs whose marker is text. Other readers
// want a list of the list table instead, with the marker as its \listtext
// fallback, so the marker is written there and not in the text.
struct EditorListItem {
    int list = 0; // index into the pass's editor lists
    int level = 0;
    QString marker;
    int prefixLength = 0; // leading tabs, marker and its space
};

// Consecutive list paragraphs make one list while each level keeps the
// style of its first item and numbers on as other readers would count.
struct EditorList {
    struct Level {
        bool seen = false;
        int numberFormat = 23;
        QString bullet;
        int start = 1;
        int next = 1;
    };
    std::array<Level, 9> levels;
};

int numberFormat(QTextListFormat::Style style)
{
    switch (style) {
    case QTextListFormat::ListDecimal: return 0;
    case QTextListFormat::ListUpperRoman: return 1;
    case QTextListFormat::ListLowerRoman: return 2;
    case QTextListFormat::ListUpperAlpha: return 3;
    case QTextListFormat::ListLowerAlpha: return 4;
    default: return 23;
    }
}

// The font and colour tables as a paragraph or run of paragraphs used
// them: the fonts and colours it names (as ids that stay the same while the
// cache lives) in the order first named, and the table indexes it was
// written with.
struct TableUse {
    QList<int> fonts;
    QList<int> colors;
    QList<int> fontIndexes;
    QList<int> colorIndexes;
    // The pass that last found the indexes right, and the highest ones used
    // (-1 for none).
    int checkedPass = 0;
    int topFontIndex = -1;
    int topColorIndex = -1;
    // This pass found its table indexes unchanged without looking at them.
    int unchangedPass = 0;
};

// One paragraph as written before: its RTF with the table indexes and list
// position it was written with.
struct BlockChunk : TableUse {
    bool keyed = false;
    bool hasList = false;
    QByteArray bytes;
    bool inTable = false;
    int list = 0;
    int listFormat = -1;
    int listItem = -1;
};

// A run of paragraphs written one after another, as kept: their RTF joined
// by paragraph breaks. Null bytes for a run that is not kept whole (one with
// a list item, or inside frames).
struct RunChunk : TableUse {
    QByteArray bytes;
    // This pass writes the run whole if its table indexes still hold.
    int wholePass = 0;
};

using BlockRuns = BlockRunCache<BlockChunk, RunChunk>;

} // namespace

struct RtfWriter::BlockCache::Private {
    TextBlockKeys *keys = nullptr;
    BlockRuns chunks;
    // Font families and colours get ids in the order first seen; a pass
    // numbers those it meets in document order for its tables.
    QHash<QString, int> familyIDs;
    QStringList families;
    QHash<QRgb, int> colorIDs;
    QList<QColor> colors;
    std::vector<int> familyPass, familyIndex, colorPass, colorIndex;
    int pass = 0;
    // The tables of the last pass, as ids in table order (of a pass being
    // readied, as far as it has gone).
    std::vector<int> familyOrder, colorOrder;
    // What a paragraph's RTF depends on beyond the paragraph itself.
    qreal indentWidth = -1;
    Qt::LayoutDirection direction = Qt::LayoutDirectionAuto;

    int familyID(const QString &family)
    {
        const auto found = familyIDs.constFind(family);
        if (found != familyIDs.constEnd())
            return *found;
        const int id = int(families.size());
        families.append(family);
        familyIDs.insert(family, id);
        familyPass.push_back(0);
        familyIndex.push_back(0);
        return id;
    }

    int colorID(const QColor &color)
    {
        const auto found = colorIDs.constFind(color.rgb());
        if (found != colorIDs.constEnd())
            return *found;
        const int id = int(colors.size());
        colors.append(color);
        colorIDs.insert(color.rgb(), id);
        colorPass.push_back(0);
        colorIndex.push_back(0);
        return id;
    }
};

namespace {

class Writer {
public:
    Writer(const QTextDocument &document, const QColor &background, RtfWriter::BlockCache::Private *cache = nullptr)
        : m_document(document)
        , m_background(background)
        , m_cache(cache)
    {
    }

    // A cached pass puts its output together in `result`, whose buffer it reuses.
    void write(QByteArray &result)
    {
        if (!m_cache) {
            result = writeFrame();
            return;
        }
        assemble(writeFrame(), result);
    }

    // A cached pass's output as the frame's slices and the kept paragraphs, shared.
    void write(SharedPieces<QByteArray> &result)
    {
        const QByteArray frame = writeFrame();
        result.reserve(m_placements.size() * 3 + 1);
        qsizetype from = 0;
        for (const Placement &placement : m_placements) {
            result.append(frame, from, placement.at - from);
            from = placement.at;
            if (placement.paragraphBreak)
                result.append(paragraphBreak);
            result.append(*placement.bytes);
        }
        result.append(frame, from, frame.size() - from);
    }

private:
    // The whole output, or for a cached pass what joins the kept paragraphs,
    // with m_placements saying where each goes.
    QByteArray writeFrame()
    {
        QByteArray out;
        if (m_cache) {
            // Only what joins the kept paragraphs is written here.
            beginCachedPass();
            out.reserve(4096);
        } else {
            collectTables();
            out.reserve(m_document.characterCount() * 2 + 1024);
        }
        out += "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0";
        if (m_background.isValid())
            out += "\\viewbksp1";
        out += "\n{\\fonttbl";
        for (qsizetype i = 0; i < m_fonts.size(); ++i) {
            out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 ";
            appendText(out, QString(m_fonts.at(i)).remove(u';'));
            out += ";}";
        }
        out += "}\n{\\colortbl;";
        for (const QColor &color : m_colors) {
            out += "\\red" + QByteArray::number(color.red()) + "\\green" + QByteArray::number(color.green())
                + "\\blue" + QByteArray::number(color.blue()) + ';';
        }
        out += "}\n";
        writeListTables(out);
        if (m_background.isValid()) {
            const QColor c = m_background.toRgb();
            const int value = c.red() + (c.green() << 8) + (c.blue() << 16);
            out += "{\\*\\background{\\shp{\\*\\shpinst{\\sp{\\sn fillColor}{\\sv " + QByteArray::number(value)
                + "}}{\\sp{\\sn fFilled}{\\sv 1}}}}}\n";
        }
        // Without frames or tables the text is its paragraphs in order.
        if (m_cache && m_flat) {
            for (const auto &run : m_cache->chunks.runs())
                writeCachedRun(out, *run);
        } else {
            writeFrameContent(out, m_document.rootFrame(), false);
        }
        out += "}\n";
        return out;
    }

    void collectTables()
    {
        const QString defaultFamily = m_document.defaultFont().family();
        m_fonts.append(defaultFamily.isEmpty() ? QStringLiteral("Helvetica") : defaultFamily);
        m_fontIndex.insert(m_fonts.first(), 0);
        for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
            collectFormat(block.charFormat());
            for (auto it = block.begin(); !it.atEnd(); ++it)
                collectFormat(it.fragment().charFormat());
            if (QTextList *list = block.textList(); list && !m_listIndex.contains(list)) {
                m_lists.append(list);
                m_listIndex.insert(list, int(m_lists.size()));
            }
            noteEditorListItem(block);
        }
    }

    static bool mayBeEditorListItem(const QTextBlock &block)
    {
        return ParagraphStyleValues::textList(block.blockFormat()) != ParagraphStyleValues::TextList::none;
    }

    // Called for list paragraphs in document order.
    void noteEditorListItem(const QTextBlock &block)
    {
        if (!mayBeEditorListItem(block) || block.textList())
            return;
        const std::optional<ListLine> line = ListMarkerRecognizer::readLineContextFree(block);
        if (!line)
            return;
        const int number = block.blockNumber();
        const int level = std::clamp(line->level, 0, 8);
        const QString marker = block.text().mid(line->leadingTabs, line->prefixLength - line->leadingTabs).trimmed();
        const int format = numberFormat(line->style);
        const int itemNumber = line->style == EditorListStyle::decimal ? QStringView(marker).chopped(1).toInt() : 0;
        const auto fits = [&](const EditorList::Level &known) {
            if (!known.seen)
                return true;
            if (known.numberFormat != format)
                return false;
            if (format == 23)
                return known.bullet == marker;
            return line->style != EditorListStyle::decimal || itemNumber == known.next;
        };
        if (m_editorLists.isEmpty() || number != m_lastEditorItem + 1 || !fits(m_editorLists.last().levels[size_t(level)]))
            m_editorLists.append(EditorList{});
        m_lastEditorItem = number;
        EditorList &list = m_editorLists.last();
        EditorList::Level &listLevel = list.levels[size_t(level)];
        if (!listLevel.seen) {
            listLevel.seen = true;
            listLevel.numberFormat = format;
            listLevel.bullet = marker;
            listLevel.start = std::max(1, itemNumber);
            listLevel.next = listLevel.start;
        }
        ++listLevel.next;
        // Deeper levels count again from their start after an item above them.
        for (std::size_t deeper = size_t(level) + 1; deeper < list.levels.size(); ++deeper)
            list.levels[deeper].next = list.levels[deeper].start;
        m_editorItems.insert(number, {int(m_editorLists.size() - 1), level, marker, line->prefixLength});
    }

    int editorListNumber(const EditorListItem &item) const { return int(m_lists.size()) + item.list + 1; }

    // The tables from each paragraph's fonts and colours as kept; only the
    // paragraphs with new keys are read for them.
    void beginCachedPass()
    {
        RtfWriter::BlockCache::Private &cache = *m_cache;
        keepDocumentSettings();
        const std::vector<quint64> &keys = cache.keys->keys();
        cache.chunks.beginPass(cache.keys->lastKey(), keys);
        const int pass = ++cache.pass;
        m_flat = m_document.rootFrame()->childFrames().isEmpty();

        m_previousFamilies = std::move(cache.familyOrder);
        m_previousColors = std::move(cache.colorOrder);
        startTables();
        // While the tables grow as they did in the last pass, a paragraph
        // that was right then and names nothing beyond them is right now.
        m_familiesAgree = !m_previousFamilies.empty() && m_previousFamilies.front() == cache.familyOrder.front();
        m_colorsAgree = true;
        const auto unchanged = [&](const TableUse &use) {
            return use.checkedPass == pass - 1 && m_familiesAgree && m_colorsAgree
                && use.topFontIndex < int(cache.familyOrder.size()) && use.topColorIndex <= int(cache.colorOrder.size());
        };

        m_blocks.resize(keys.size());
        m_chunks.resize(keys.size(), nullptr);
        for (const auto &runPointer : cache.chunks.runs()) {
            BlockRuns::Run &run = *runPointer;
            RunChunk &data = run.data;
            if (!m_flat) {
                data = RunChunk();
            } else if (run.kept && !data.bytes.isNull()) {
                // A kept run is looked at as one; its paragraphs only if it
                // has to be written again.
                data.wholePass = pass;
                if (unchanged(data))
                    data.unchangedPass = pass;
                else
                    numberTables(data.fonts, data.colors);
                continue;
            }
            for (std::size_t i = 0; i < run.chunks.size(); ++i) {
                const std::size_t at = run.first + i;
                BlockChunk &chunk = run.chunk(i);
                // Only new paragraphs and list items are looked up.
                if (!chunk.keyed) {
                    m_blocks[at] = m_document.findBlockByNumber(int(at));
                    keyChunk(chunk, m_blocks[at]);
                }
                if (unchanged(chunk))
                    chunk.unchangedPass = pass;
                else
                    numberTables(chunk.fonts, chunk.colors);
                if (chunk.hasList) {
                    if (!m_blocks[at].isValid())
                        m_blocks[at] = m_document.findBlockByNumber(int(at));
                    if (QTextList *list = m_blocks[at].textList(); list && !m_listIndex.contains(list)) {
                        m_lists.append(list);
                        m_listIndex.insert(list, int(m_lists.size()));
                    }
                    noteEditorListItem(m_blocks[at]);
                }
                m_chunks[at] = &chunk;
            }
        }
        // The pass writes every paragraph: nothing is left to ready.
        cache.chunks.passFinished(cache.keys->lastKey());
    }

public:
    // Keys, numbers and writes paragraphs as the next pass would, in document
    // order, until `deadline` (at least one run of paragraphs); true once
    // there is nothing (left) to ready. The fonts and colours of every
    // paragraph are numbered into the tables as a pass numbers them, so the
    // pass after takes the readied paragraphs, and their runs, as kept.
    bool prepare(const QDeadlineTimer &deadline)
    {
        RtfWriter::BlockCache::Private &cache = *m_cache;
        if (!m_document.rootFrame()->childFrames().isEmpty())
            return true;
        keepDocumentSettings();
        const std::vector<quint64> &keys = cache.keys->keys();
        const quint64 lastKey = cache.keys->lastKey();
        const BlockRuns::Readying readying = cache.chunks.resumeReadying(lastKey, keys);
        if (readying == BlockRuns::Readying::none)
            return true;
        if (readying == BlockRuns::Readying::begun) {
            ++cache.pass;
            startTables();
        } else {
            takeTablesSoFar();
        }
        const int pass = cache.pass;
        const auto ready = [&](BlockChunk &chunk, std::size_t number) {
            QTextBlock block;
            if (!chunk.keyed) {
                block = m_document.findBlockByNumber(int(number));
                keyChunk(chunk, block);
            }
            numberTables(chunk.fonts, chunk.colors);
            // A list item is placed by the pass itself.
            if (chunk.hasList)
                return ParagraphReadied::leftToPass;
            bool same = !chunk.bytes.isNull() && !chunk.inTable && chunk.list == 0 && chunk.listFormat == -1
                && chunk.listItem == -1;
            for (qsizetype f = 0; same && f < chunk.fonts.size(); ++f)
                same = chunk.fontIndexes.at(f) == cache.familyIndex[chunk.fonts.at(f)];
            for (qsizetype c = 0; same && c < chunk.colors.size(); ++c)
                same = chunk.colorIndexes.at(c) == cache.colorIndex[chunk.colors.at(c)];
            if (same)
                return ParagraphReadied::kept;
            if (!block.isValid())
                block = m_document.findBlockByNumber(int(number));
            writeChunk(chunk, block, false, 0, -1, -1);
            return ParagraphReadied::written;
        };
        const bool readied = cache.chunks.readyRuns(readying != BlockRuns::Readying::resumed, deadline, [&](BlockRuns::Run &run) {
            return readyRunParagraphs(run, pass, ready, [this](BlockRuns::Run &kept) { keepRun(kept); });
        });
        if (!readied)
            return false;
        cache.chunks.passFinished(lastKey);
        return true;
    }

private:
    // What a paragraph's RTF depends on beyond the paragraph itself: when it
    // changes, nothing kept holds.
    void keepDocumentSettings()
    {
        RtfWriter::BlockCache::Private &cache = *m_cache;
        const qreal indentWidth = m_document.indentWidth();
        const Qt::LayoutDirection direction = m_document.defaultTextOption().textDirection();
        if (cache.indentWidth == indentWidth && cache.direction == direction)
            return;
        cache.chunks.clear();
        cache.indentWidth = indentWidth;
        cache.direction = direction;
    }

    // A new pass's tables, the document's font first.
    void startTables()
    {
        RtfWriter::BlockCache::Private &cache = *m_cache;
        const QString defaultFamily = m_document.defaultFont().family();
        m_fonts.append(defaultFamily.isEmpty() ? QStringLiteral("Helvetica") : defaultFamily);
        m_fontIndex.insert(m_fonts.first(), 0);
        cache.familyOrder.clear();
        cache.colorOrder.clear();
        const int defaultID = cache.familyID(m_fonts.first());
        cache.familyPass[std::size_t(defaultID)] = cache.pass;
        cache.familyIndex[std::size_t(defaultID)] = 0;
        cache.familyOrder.push_back(defaultID);
    }

    // The tables of the pass being readied, as far as it has gone.
    void takeTablesSoFar()
    {
        const RtfWriter::BlockCache::Private &cache = *m_cache;
        for (const int id : cache.familyOrder) {
            m_fontIndex.insert(cache.families.at(id), int(m_fonts.size()));
            m_fonts.append(cache.families.at(id));
        }
        for (const int id : cache.colorOrder) {
            m_colors.append(cache.colors.at(id));
            m_colorIndex.insert(cache.colors.at(id).rgb(), int(m_colors.size()));
        }
    }

    // Numbers the fonts and colours not yet in this pass's tables.
    void numberTables(const QList<int> &fonts, const QList<int> &colors)
    {
        RtfWriter::BlockCache::Private &cache = *m_cache;
        const int pass = cache.pass;
        for (const int id : fonts) {
            if (cache.familyPass[std::size_t(id)] == pass)
                continue;
            const std::size_t index = cache.familyOrder.size();
            m_familiesAgree = m_familiesAgree && index < m_previousFamilies.size() && m_previousFamilies[index] == id;
            cache.familyPass[std::size_t(id)] = pass;
            cache.familyIndex[std::size_t(id)] = int(m_fonts.size());
            cache.familyOrder.push_back(id);
            m_fontIndex.insert(cache.families.at(id), int(m_fonts.size()));
            m_fonts.append(cache.families.at(id));
        }
        for (const int id : colors) {
            if (cache.colorPass[std::size_t(id)] == pass)
                continue;
            const std::size_t index = cache.colorOrder.size();
            m_colorsAgree = m_colorsAgree && index < m_previousColors.size() && m_previousColors[index] == id;
            cache.colorPass[std::size_t(id)] = pass;
            cache.colorOrder.push_back(id);
            m_colors.append(cache.colors.at(id));
            cache.colorIndex[std::size_t(id)] = int(m_colors.size());
            m_colorIndex.insert(cache.colors.at(id).rgb(), int(m_colors.size()));
        }
    }

    // The output with each kept paragraph copied in where it was placed.
    void assemble(const QByteArray &frame, QByteArray &out) const
    {
        qsizetype size = frame.size();
        for (const Placement &placement : m_placements)
            size += placement.bytes->size() + (placement.paragraphBreak ? paragraphBreak.size() : 0);
        out.resize(size);
        char *o = out.data();
        qsizetype from = 0;
        const auto copy = [&o](const char *data, qsizetype length) {
            std::memcpy(o, data, size_t(length));
            o += length;
        };
        for (const Placement &placement : m_placements) {
            if (placement.at > from)
                copy(frame.constData() + from, placement.at - from);
            from = placement.at;
            if (placement.paragraphBreak) {
                for (const char c : paragraphBreak)
                    *o++ = c;
            }
            copy(placement.bytes->constData(), placement.bytes->size());
        }
        copy(frame.constData() + from, frame.size() - from);
    }

    void keyChunk(BlockChunk &chunk, const QTextBlock &block)
    {
        RtfWriter::BlockCache::Private &cache = *m_cache;
        const auto note = [&](const QTextCharFormat &format) {
            const QString family = fontFamily(format);
            if (!family.isEmpty()) {
                const int id = cache.familyID(family);
                if (!chunk.fonts.contains(id))
                    chunk.fonts.append(id);
            }
            for (const int property : {int(QTextFormat::ForegroundBrush), int(QTextFormat::BackgroundBrush)}) {
                const QColor color = brushColor(format, property);
                if (!color.isValid())
                    continue;
                const int id = cache.colorID(color);
                if (!chunk.colors.contains(id))
                    chunk.colors.append(id);
            }
        };
        note(block.charFormat());
        for (auto it = block.begin(); !it.atEnd(); ++it)
            note(it.fragment().charFormat());
        chunk.hasList = block.textList() != nullptr || mayBeEditorListItem(block);
        chunk.keyed = true;
    }

    void collectFormat(const QTextCharFormat &format)
    {
        const QString family = fontFamily(format);
        if (!family.isEmpty() && !m_fontIndex.contains(family)) {
            m_fontIndex.insert(family, int(m_fonts.size()));
            m_fonts.append(family);
        }
        for (const int property : {int(QTextFormat::ForegroundBrush), int(QTextFormat::BackgroundBrush)}) {
            const QColor color = brushColor(format, property);
            if (color.isValid() && !m_colorIndex.contains(color.rgb())) {
                m_colors.append(color);
                m_colorIndex.insert(color.rgb(), int(m_colors.size()));
            }
        }
    }

    static QString fontFamily(const QTextCharFormat &format)
    {
        const QStringList families = format.property(QTextFormat::FontFamilies).toStringList();
        return families.isEmpty() ? QString() : families.first();
    }

    static QColor brushColor(const QTextCharFormat &format, int property)
    {
        if (!format.hasProperty(property))
            return {};
        const QBrush brush = format.brushProperty(property);
        if (brush.style() == Qt::NoBrush)
            return {};
        // Colours keep their component values; only the 8-bit sRGB form is written.
        QColor color = brush.color().toRgb();
        color.setAlpha(255);
        return color;
    }

    void writeListTables(QByteArray &out) const
    {
        if (m_lists.isEmpty() && m_editorLists.isEmpty())
            return;
        out += "{\\*\\listtable";
        for (qsizetype i = 0; i < m_lists.size(); ++i) {
            const QTextListFormat format = m_lists.at(i)->format();
            const int level = std::clamp(format.indent() - 1, 0, 8);
            const QByteArray nfc = QByteArray::number(numberFormat(format.style()));
            out += "{\\list\\listtemplateid" + QByteArray::number(i + 1);
            for (int l = 0; l <= level; ++l) {
                out += "{\\listlevel\\levelnfc" + nfc + "\\levelnfcn" + nfc + "\\leveljc0\\leveljcn0\\levelfollow0"
                    "\\levelstartat1";
                if (nfc == "23") {
                    const QString marker = markerText(m_lists.at(i), QTextBlock());
                    out += "{\\leveltext\\'01\\u" + QByteArray::number(marker.at(0).unicode()) + " ?;}{\\levelnumbers;}";
                } else {
                    out += "{\\leveltext\\'02\\'0" + QByteArray::number(l) + ".;}{\\levelnumbers\\'01;}";
                }
                out += "\\fi-360\\li" + QByteArray::number(720 * (l + 1)) + "\\lin" + QByteArray::number(720 * (l + 1)) + '}';
            }
            out += "\\listid" + QByteArray::number(i + 1) + '}';
        }
        for (qsizetype i = 0; i < m_editorLists.size(); ++i) {
            const QByteArray id = QByteArray::number(m_lists.size() + i + 1);
            out += "{\\list\\listtemplateid" + id;
            for (int l = 0; l < 9; ++l) {
                const EditorList::Level &level = m_editorLists.at(i).levels[size_t(l)];
                const QByteArray nfc = QByteArray::number(level.numberFormat);
                out += "{\\listlevel\\levelnfc" + nfc + "\\levelnfcn" + nfc + "\\leveljc0\\leveljcn0\\levelfollow0"
                    "\\levelstartat" + QByteArray::number(level.start);
                if (level.numberFormat == 23) {
                    out += "{\\leveltext\\'01";
                    appendText(out, level.bullet.isEmpty() ? QString(QChar(0x2022)) : level.bullet.left(1));
                    out += ";}{\\levelnumbers;}";
                } else {
                    out += "{\\leveltext\\'02\\'0" + QByteArray::number(l) + ".;}{\\levelnumbers\\'01;}";
                }
                // The editor's indents: 24 pt a level, the text 18 pt past its marker.
                const QByteArray indent = QByteArray::number(twips(24.0 * l + 18.0));
                out += "\\fi-360\\li" + indent + "\\lin" + indent + '}';
            }
            out += "\\listid" + id + '}';
        }
        out += "}\n{\\*\\listoverridetable";
        for (qsizetype i = 0; i < m_lists.size() + m_editorLists.size(); ++i) {
            out += "{\\listoverride\\listid" + QByteArray::number(i + 1) + "\\listoverridecount0\\ls"
                + QByteArray::number(i + 1) + '}';
        }
        out += "}\n";
    }

    // Blocks of a frame, separated by \par; a table ends its own rows, so the
    // block after it starts without a break. Inside a table cell, nested
    // frames are written flat as paragraphs of the cell.
    void writeFrameContent(QByteArray &out, QTextFrame *frame, bool inTable)
    {
        bool pendingBreak = false;
        for (auto it = frame->begin(); !it.atEnd(); ++it) {
            QTextFrame *child = it.currentFrame();
            if (pendingBreak) {
                out += "\\par\n";
                pendingBreak = false;
            }
            if (!child) {
                writeBlock(out, it.currentBlock(), inTable);
                pendingBreak = true;
                continue;
            }
            QTextTable *table = qobject_cast<QTextTable *>(child);
            if (table && !inTable) {
                writeTable(out, table);
            } else if (table) {
                for (int r = 0; r < table->rows(); ++r) {
                    for (int c = 0; c < table->columns(); ++c) {
                        const QTextTableCell cell = table->cellAt(r, c);
                        if (cell.row() != r || cell.column() != c)
                            continue;
                        if (pendingBreak)
                            out += "\\par\n";
                        writeCellContent(out, cell);
                        pendingBreak = true;
                    }
                }
            } else {
                writeFrameContent(out, child, inTable);
                pendingBreak = true;
            }
        }
    }

    void writeCellContent(QByteArray &out, const QTextTableCell &cell)
    {
        bool pendingBreak = false;
        for (auto it = cell.begin(); !it.atEnd(); ++it) {
            if (pendingBreak)
                out += "\\par\n";
            if (QTextFrame *child = it.currentFrame())
                writeFrameContent(out, child, true);
            else
                writeBlock(out, it.currentBlock(), true);
            pendingBreak = true;
        }
    }

    void writeTable(QByteArray &out, QTextTable *table)
    {
        const QTextTableFormat format = TableGridForm::storedFormat(table->format()).toTableFormat();
        const int columns = table->columns();
        const QList<int> edges = columnEdges(format, columns);
        const int padding = twips(std::max(0.0, format.cellPadding()));
        for (int r = 0; r < table->rows(); ++r) {
            out += "\\trowd\\trgaph" + QByteArray::number(padding) + "\\trleft0";
            for (int c = 0; c < columns; ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                const bool horizontalSpan = cell.columnSpan() > 1;
                const bool verticalSpan = cell.rowSpan() > 1;
                if (horizontalSpan)
                    out += c == cell.column() ? "\\clmgf" : "\\clmrg";
                if (verticalSpan)
                    out += r == cell.row() ? "\\clvmgf" : "\\clvmrg";
                if (format.border() > 0)
                    out += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10";
                out += "\\cellx" + QByteArray::number(edges.at(c));
            }
            out += '\n';
            for (int c = 0; c < columns; ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                if (cell.row() == r && cell.column() == c)
                    writeCellContent(out, cell);
                else
                    out += "\\pard\\intbl";
                out += "\\cell\n";
            }
            out += "\\row\n";
        }
    }

    // Right edges of the columns in twips: fixed widths as given, the rest
    // share a 6.5 inch line by percentage or equally.
    static QList<int> columnEdges(const QTextTableFormat &format, int columns)
    {
        const QList<QTextLength> constraints = format.columnWidthConstraints();
        constexpr double lineWidth = 468;
        double fixed = 0;
        int flexible = 0;
        for (int c = 0; c < columns; ++c) {
            const QTextLength length = constraints.value(c);
            if (length.type() == QTextLength::FixedLength)
                fixed += length.rawValue();
            else if (length.type() != QTextLength::PercentageLength)
                ++flexible;
        }
        const double share = flexible > 0 ? std::max(36.0, (lineWidth - fixed) / flexible) : 0;
        QList<int> edges;
        double right = 0;
        for (int c = 0; c < columns; ++c) {
            const QTextLength length = constraints.value(c);
            double width = share;
            if (length.type() == QTextLength::FixedLength)
                width = length.rawValue();
            else if (length.type() == QTextLength::PercentageLength)
                width = lineWidth * length.rawValue() / 100.0;
            right += std::max(1.0, width);
            edges.append(twips(right));
        }
        return edges;
    }

    void writeBlock(QByteArray &out, const QTextBlock &block, bool inTable)
    {
        // The frame walk meets the paragraphs in document order.
        const std::size_t at = m_nextChunk++;
        if (!m_cache || at >= m_chunks.size() || !m_chunks[at] || block.blockNumber() != int(at)) {
            writeBlockContent(out, block, inTable);
            return;
        }
        writeCachedBlock(out, at, block, inTable, false);
    }

    // A run's RTF as kept when the table indexes it was written with still
    // hold; else its paragraphs one by one, and the run kept again.
    void writeCachedRun(QByteArray &out, BlockRuns::Run &run)
    {
        RunChunk &data = run.data;
        const RtfWriter::BlockCache::Private &cache = *m_cache;
        if (data.wholePass == cache.pass) {
            bool same = true;
            if (data.unchangedPass != cache.pass) {
                for (qsizetype i = 0; same && i < data.fonts.size(); ++i)
                    same = data.fontIndexes.at(i) == cache.familyIndex[data.fonts.at(i)];
                for (qsizetype i = 0; same && i < data.colors.size(); ++i)
                    same = data.colorIndexes.at(i) == cache.colorIndex[data.colors.at(i)];
            }
            if (same) {
                data.checkedPass = cache.pass;
                m_placements.push_back({out.size(), &data.bytes, run.first > 0});
                return;
            }
        }
        for (std::size_t i = 0; i < run.chunks.size(); ++i) {
            const std::size_t at = run.first + i;
            m_chunks[at] = run.chunks[i].get();
            writeCachedBlock(out, at, m_blocks[at], false, at > 0);
        }
        keepRun(run);
    }

    // What the run's paragraphs came to this pass, joined, with the fonts
    // and colours they name and the indexes they were written with.
    void keepRun(BlockRuns::Run &run) const
    {
        const RtfWriter::BlockCache::Private &cache = *m_cache;
        RunChunk data;
        qsizetype size = 0;
        for (const auto &chunk : run.chunks) {
            if (chunk->hasList) {
                // List positions are checked paragraph by paragraph.
                run.data = RunChunk();
                return;
            }
            size += chunk->bytes.size() + paragraphBreak.size();
            appendNewIDs(data.fonts, data.fontIndexes, chunk->fonts, chunk->fontIndexes);
            appendNewIDs(data.colors, data.colorIndexes, chunk->colors, chunk->colorIndexes);
        }
        // Never null: null marks a run not kept.
        data.bytes.reserve(size);
        for (std::size_t i = 0; i < run.chunks.size(); ++i) {
            if (i > 0)
                data.bytes += paragraphBreak;
            data.bytes += run.chunks[i]->bytes;
        }
        for (const int index : std::as_const(data.fontIndexes))
            data.topFontIndex = std::max(data.topFontIndex, index);
        for (const int index : std::as_const(data.colorIndexes))
            data.topColorIndex = std::max(data.topColorIndex, index);
        data.checkedPass = cache.pass;
        run.data = std::move(data);
    }

    // A paragraph's RTF as kept when nothing it was written with has
    // changed, else written again and kept; placed at the end of `out`, to
    // be copied in once the whole output is known.
    void writeCachedBlock(QByteArray &out, std::size_t at, QTextBlock block, bool inTable, bool paragraphBreak)
    {
        BlockChunk &chunk = *m_chunks[at];
        int list = 0;
        int listFormat = -1;
        int listItem = -1;
        if (chunk.hasList) {
            if (QTextList *textList = m_blocks[at].textList()) {
                list = m_listIndex.value(textList);
                listFormat = textList->formatIndex();
                listItem = m_listItems[textList]++;
            } else if (const auto item = m_editorItems.constFind(int(at)); item != m_editorItems.constEnd()) {
                // The marker and level are the paragraph's own; only the list's number comes from outside.
                list = editorListNumber(*item);
            }
        }
        const RtfWriter::BlockCache::Private &cache = *m_cache;
        bool same = !chunk.bytes.isNull() && chunk.inTable == inTable && chunk.list == list
            && chunk.listFormat == listFormat && chunk.listItem == listItem;
        if (chunk.unchangedPass != cache.pass) {
            for (qsizetype i = 0; same && i < chunk.fonts.size(); ++i)
                same = chunk.fontIndexes.at(i) == cache.familyIndex[chunk.fonts.at(i)];
            for (qsizetype i = 0; same && i < chunk.colors.size(); ++i)
                same = chunk.colorIndexes.at(i) == cache.colorIndex[chunk.colors.at(i)];
        }
        if (!same) {
            if (!block.isValid())
                block = m_document.findBlockByNumber(int(at));
            writeChunk(chunk, block, inTable, list, listFormat, listItem);
        }
        chunk.checkedPass = cache.pass;
        m_placements.push_back({out.size(), &chunk.bytes, paragraphBreak});
    }

    // The paragraph's RTF written again, with the table indexes and list
    // position it is written with.
    void writeChunk(BlockChunk &chunk, const QTextBlock &block, bool inTable, int list, int listFormat, int listItem)
    {
        const RtfWriter::BlockCache::Private &cache = *m_cache;
        chunk.bytes.clear();
        writeBlockContent(chunk.bytes, block, inTable);
        chunk.inTable = inTable;
        chunk.list = list;
        chunk.listFormat = listFormat;
        chunk.listItem = listItem;
        chunk.fontIndexes.clear();
        for (const int id : std::as_const(chunk.fonts))
            chunk.fontIndexes.append(cache.familyIndex[id]);
        chunk.colorIndexes.clear();
        for (const int id : std::as_const(chunk.colors))
            chunk.colorIndexes.append(cache.colorIndex[id]);
        chunk.topFontIndex = chunk.fontIndexes.isEmpty() ? -1 : *std::max_element(chunk.fontIndexes.cbegin(), chunk.fontIndexes.cend());
        chunk.topColorIndex = chunk.colorIndexes.isEmpty() ? -1 : *std::max_element(chunk.colorIndexes.cbegin(), chunk.colorIndexes.cend());
    }

    void writeBlockContent(QByteArray &out, const QTextBlock &block, bool inTable)
    {
        const QTextBlockFormat format = block.blockFormat();
        out += "\\pard";
        if (inTable)
            out += "\\intbl";
        // RTF names the page's edges; Qt's left and right, unless absolute,
        // are a right-to-left paragraph's start and end, and a paragraph
        // without an alignment stands at its start.
        const bool rightToLeft = block.textDirection() == Qt::RightToLeft;
        const Qt::Alignment alignment = format.alignment() & Qt::AlignHorizontal_Mask;
        if (alignment & Qt::AlignHCenter)
            out += "\\qc";
        else if (alignment & Qt::AlignJustify)
            out += "\\qj";
        else if (rightToLeft && !(format.alignment() & Qt::AlignAbsolute))
            out += (alignment & Qt::AlignRight) ? "\\ql" : "\\qr";
        else if (alignment & Qt::AlignRight)
            out += "\\qr";
        else if (rightToLeft)
            out += "\\ql";
        const double left = format.leftMargin() + format.indent() * m_document.indentWidth();
        appendLength(out, "\\li", left);
        appendLength(out, "\\ri", format.rightMargin());
        appendLength(out, "\\fi", format.textIndent());
        for (const QTextOption::Tab &tab : format.tabPositions()) {
            if (tab.type == QTextOption::RightTab)
                out += "\\tqr";
            else if (tab.type == QTextOption::CenterTab)
                out += "\\tqc";
            else if (tab.type == QTextOption::DelimiterTab)
                out += "\\tqdec";
            out += "\\tx" + QByteArray::number(twips(tab.position));
        }
        appendLength(out, "\\sb", format.topMargin());
        appendLength(out, "\\sa", format.bottomMargin());
        switch (format.lineHeightType()) {
        case QTextBlockFormat::ProportionalHeight:
            out += "\\sl" + QByteArray::number(rtfNumber(format.lineHeight() * 240.0 / 100.0)) + "\\slmult1";
            break;
        case QTextBlockFormat::FixedHeight:
            out += "\\sl-" + QByteArray::number(twips(std::abs(format.lineHeight()))) + "\\slmult0";
            break;
        case QTextBlockFormat::MinimumHeight:
            out += "\\sl" + QByteArray::number(twips(format.lineHeight())) + "\\slmult0";
            break;
        default:
            break;
        }
        if (rightToLeft)
            out += "\\rtlpar";
        QTextList *list = block.textList();
        const auto editorItem = m_editorItems.constFind(block.blockNumber());
        const bool isEditorItem = editorItem != m_editorItems.constEnd();
        QByteArray listWords;
        if (list) {
            listWords = "\\ls" + QByteArray::number(m_listIndex.value(list)) + "\\ilvl"
                + QByteArray::number(std::clamp(list->format().indent() - 1, 0, 8));
        } else if (isEditorItem) {
            listWords = "\\ls" + QByteArray::number(editorListNumber(*editorItem)) + "\\ilvl"
                + QByteArray::number(editorItem->level);
        }
        out += listWords;
        // Some readers take \plain to end the paragraph's table cell and list
        // too, so they are named again after it.
        const QByteArray plain = (inTable ? QByteArrayLiteral("\\plain\\intbl") : QByteArrayLiteral("\\plain")) + listWords;
        out += plain;
        appendCharacterFormat(out, block.charFormat());
        out += ' ';
        if (list || isEditorItem) {
            out += inTable ? "{\\listtext\\plain\\intbl " : "{\\listtext\\plain ";
            appendText(out, list ? markerText(list, block) : editorItem->marker);
            out += "\\tab}";
        }
        // The editor's marker went into \listtext.
        int skip = isEditorItem ? editorItem->prefixLength : 0;

        QString openLink;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QString text = fragment.text();
            if (skip > 0) {
                const int dropped = std::min(skip, int(text.size()));
                text.remove(0, dropped);
                skip -= dropped;
                if (text.isEmpty())
                    continue;
            }
            const QTextCharFormat charFormat = fragment.charFormat();
            const QString link = isLinkFormat(charFormat) ? charFormat.anchorHref() : QString();
            if (link != openLink) {
                if (!openLink.isEmpty())
                    out += "}}}";
                if (!link.isEmpty()) {
                    // A place in the note is a bookmark, as word processors link to one.
                    const bool bookmark = link.startsWith(u'#');
                    // The reset comes before the field: some readers end a link at a \plain in its result.
                    out += '{' + plain;
                    out += bookmark ? "{\\field{\\*\\fldinst{HYPERLINK \\\\l \"" : "{\\field{\\*\\fldinst{HYPERLINK \"";
                    appendText(out, QString(link).remove(u'"').mid(bookmark ? 1 : 0));
                    out += "\"}}{\\fldrslt";
                }
                openLink = link;
            }
            if (charFormat.isAnchor()) {
                for (const QString &name : charFormat.anchorNames()) {
                    out += "{\\*\\bkmkstart ";
                    appendText(out, name);
                    out += "}{\\*\\bkmkend ";
                    appendText(out, name);
                    out += '}';
                }
            }
            out += '{';
            if (openLink.isEmpty())
                out += plain;
            appendCharacterFormat(out, charFormat);
            // A space ends a control word; after the brace it would be text.
            if (!out.endsWith('{'))
                out += ' ';
            appendText(out, text);
            out += '}';
        }
        if (!openLink.isEmpty())
            out += "}}}";
    }

    static void appendLength(QByteArray &out, const char *word, double points)
    {
        const int value = twips(points);
        if (value != 0)
            appendControl(out, word, value);
    }

    void appendCharacterFormat(QByteArray &out, const QTextCharFormat &format) const
    {
        const QString family = fontFamily(format);
        if (!family.isEmpty())
            appendControl(out, "\\f", m_fontIndex.value(family));
        int halfPoints = 0;
        if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0) {
            halfPoints = rtfNumber(format.fontPointSize() * 2);
        } else if (format.hasProperty(QTextFormat::FontSizeAdjustment) && m_document.defaultFont().pointSizeF() > 0) {
            // Headings read from HTML are sized relative to the document's font, as Qt lays them out.
            static constexpr double scale[] = {0.7, 0.8, 1.0, 1.2, 1.5, 2.0, 2.4};
            const int step = std::clamp(format.intProperty(QTextFormat::FontSizeAdjustment) + 2, 0, 6);
            halfPoints = rtfNumber(scale[step] * m_document.defaultFont().pointSizeF() * 2);
        }
        if (halfPoints > 0) {
            // Readers size right-to-left and other complex scripts by \afs alone.
            appendControl(out, "\\fs", halfPoints);
            appendControl(out, "\\afs", halfPoints);
        }
        if (format.fontWeight() >= QFont::DemiBold)
            out += "\\b";
        if (format.fontItalic())
            out += "\\i";
        if (format.fontUnderline())
            out += "\\ul";
        if (format.fontStrikeOut())
            out += "\\strike";
        if (const QColor color = brushColor(format, QTextFormat::ForegroundBrush); color.isValid())
            appendControl(out, "\\cf", m_colorIndex.value(color.rgb()));
        if (const QColor color = brushColor(format, QTextFormat::BackgroundBrush); color.isValid()) {
            const int index = m_colorIndex.value(color.rgb());
            appendControl(out, "\\cb", index);
            appendControl(out, "\\chcbpat", index);
        }
        if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
            out += "\\super";
        else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
            out += "\\sub";
    }

    static void appendControl(QByteArray &out, const char *word, int value)
    {
        out += word;
        char digits[12];
        const char *end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        out.append(digits, end - digits);
    }

    static bool isPlainCharacter(char16_t u) { return u >= 0x20 && u < 0x7F && u != '\\' && u != '{' && u != '}'; }

    static void appendText(QByteArray &out, const QString &text)
    {
        // Runs of plain ASCII are copied in one step: notes are mostly that,
        // and appending byte by byte dominated encoding a long note.
        const char16_t *units = reinterpret_cast<const char16_t *>(text.utf16());
        const qsizetype length = text.size();
        qsizetype i = 0;
        while (i < length) {
            const qsizetype runStart = i;
            while (i < length && isPlainCharacter(units[i]))
                ++i;
            if (i > runStart) {
                const qsizetype offset = out.size();
                out.resize(offset + (i - runStart));
                std::copy(units + runStart, units + i, out.data() + offset);
            }
            if (i == length)
                break;
            const char16_t u = units[i++];
            if (u == '\\' || u == '{' || u == '}') {
                out += '\\';
                out += char(u);
            } else if (u == '\t') {
                out += "\\tab ";
            } else if (u == QChar::LineSeparator || u == QChar::ParagraphSeparator) {
                out += "\\line ";
            } else if (u == QChar::Nbsp) {
                out += "\\~";
            } else if (u == QChar::SoftHyphen) {
                out += "\\-";
            } else if (u == 0x2011) {
                out += "\\_";
            } else if (u == 0x000C) {
                out += "\\page ";
            } else if (u == QChar::ObjectReplacementCharacter || u < 0x20 || u == 0x7F || (u >= 0xFDD0 && u <= 0xFDEF)) {
                // Attachments, controls and the document's own frame markers carry no text.
            } else {
                // The fallback as a hex byte: some readers take a literal one to end the control word.
                appendControl(out, "\\u", static_cast<qint16>(u));
                out += "\\'3f";
            }
        }
    }

    // Between kept paragraphs written one after another.
    static inline const QByteArray paragraphBreak = QByteArrayLiteral("\\par\n");

    const QTextDocument &m_document;
    QColor m_background;
    RtfWriter::BlockCache::Private *m_cache = nullptr;
    // A cached pass over a document without frames or tables.
    bool m_flat = false;
    // The tables of the pass before, and whether this one has numbered the
    // same fonts and colours in the same order so far.
    std::vector<int> m_previousFamilies;
    std::vector<int> m_previousColors;
    bool m_familiesAgree = false;
    bool m_colorsAgree = false;
    // A cached pass: the paragraphs' chunks in document order, the blocks
    // looked up (the rest are left invalid), and where each chunk goes.
    struct Placement {
        qsizetype at = 0;
        const QByteArray *bytes = nullptr;
        bool paragraphBreak = false;
    };
    std::vector<QTextBlock> m_blocks;
    std::vector<BlockChunk *> m_chunks;
    std::size_t m_nextChunk = 0;
    std::vector<Placement> m_placements;
    QHash<const QTextList *, int> m_listItems;
    QStringList m_fonts;
    QHash<QString, int> m_fontIndex;
    QList<QColor> m_colors;
    QHash<QRgb, int> m_colorIndex;
    QList<QTextList *> m_lists;
    QHash<const QTextList *, int> m_listIndex;
    QList<EditorList> m_editorLists;
    QHash<int, EditorListItem> m_editorItems; // by block number
    int m_lastEditorItem = -2;
};

} // namespace

namespace RtfWriter {

QByteArray write(const QTextDocument &document, const QColor &documentBackground)
{
    QByteArray out;
    Writer(document, documentBackground).write(out);
    return out;
}

BlockCache::BlockCache(TextBlockKeys *keys)
    : d(std::make_unique<Private>())
{
    d->keys = keys;
}

BlockCache::~BlockCache() = default;

void BlockCache::write(const QTextDocument &document, QByteArray &out, const QColor &documentBackground)
{
    Writer(document, documentBackground, d.get()).write(out);
}

SharedPieces<QByteArray> BlockCache::pieces(const QTextDocument &document, const QColor &documentBackground)
{
    SharedPieces<QByteArray> out;
    Writer(document, documentBackground, d.get()).write(out);
    return out;
}

bool BlockCache::prepare(const QTextDocument &document, const QDeadlineTimer &deadline)
{
    return Writer(document, QColor(), d.get()).prepare(deadline);
}

} // namespace RtfWriter
