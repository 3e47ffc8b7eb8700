/*
 * Turns symbol names into icon-theme names and draws those icons, plain through Qt or recoloured
 * in one colour. A tinted request first tries the pixmap cache; on a miss the symbol is mapped to
 * an icon name, a drawing is chosen from the parsed theme indexes, rendered at device size and
 * filled with the colour. Icons built here hold just a name and two colours and go down that same
 * path when painted. Parsed themes and found file paths stay in static maps without locks, so
 * lookups belong on the main thread. Reading the indexes ahead on a worker is optional, and the
 * first lookup collects its result.
 */
#include "SystemSymbolIcons.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QPixmapCache>
#include <QPluginLoader>
#include <QStandardPaths>
#include <QtMath>

#include <algorithm>
#include <array>
#include <future>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace SystemSymbolIcons {

namespace {

// The mapping is many to one: outline and filled variants often share an icon, as "folder" and
// "folder.fill" both give "folder". Code that needs to tell such symbols apart has to compare
// symbol names, not theme names.
const QHash<QString, QString> &table()
{
    // Built on the first call and shared from then on; callers get a reference to it, so it must
    // stay a static.
    static const QHash<QString, QString> names = {
        {QStringLiteral("archivebox"), QStringLiteral("archive-insert")},
        {QStringLiteral("archivebox.fill"), QStringLiteral("archive-insert")},
        {QStringLiteral("arrow.clockwise"), QStringLiteral("view-refresh")},
        {QStringLiteral("arrow.counterclockwise"), QStringLiteral("edit-undo")},
        {QStringLiteral("arrow.uturn.backward"), QStringLiteral("edit-undo")},
        {QStringLiteral("arrow.uturn.forward"), QStringLiteral("edit-redo")},
        {QStringLiteral("arrow.up.arrow.down"), QStringLiteral("view-sort")},
        {QStringLiteral("arrow.down.doc"), QStringLiteral("document-import")},
        {QStringLiteral("arrow.down.circle.fill"), QStringLiteral("download")},
        {QStringLiteral("arrow.up.arrow.down.circle"), QStringLiteral("view-sort")},
        {QStringLiteral("line.3.horizontal"), QStringLiteral("view-list-text")},
        {QStringLiteral("line.3.horizontal.decrease.circle.fill"), QStringLiteral("view-filter")},
        {QStringLiteral("line.3.horizontal.decrease.circle"), QStringLiteral("view-filter")},
        {QStringLiteral("return"), QStringLiteral("key-enter")},
        {QStringLiteral("arrow.up.left.and.arrow.down.right"), QStringLiteral("view-fullscreen")},
        {QStringLiteral("number"), QStringLiteral("format-text-code")},
        {QStringLiteral("textformat.abc"), QStringLiteral("sort-name")},
        {QStringLiteral("calendar.badge.clock"), QStringLiteral("appointment-new")},
        {QStringLiteral("eye.fill"), QStringLiteral("view-visible")},
        {QStringLiteral("square.and.arrow.up"), QStringLiteral("document-export")},
        {QStringLiteral("square.and.arrow.down"), QStringLiteral("document-save")},
        {QStringLiteral("bold"), QStringLiteral("format-text-bold")},
        {QStringLiteral("italic"), QStringLiteral("format-text-italic")},
        {QStringLiteral("underline"), QStringLiteral("format-text-underline")},
        {QStringLiteral("strikethrough"), QStringLiteral("format-text-strikethrough")},
        {QStringLiteral("text.alignleft"), QStringLiteral("format-justify-left")},
        {QStringLiteral("text.aligncenter"), QStringLiteral("format-justify-center")},
        {QStringLiteral("text.alignright"), QStringLiteral("format-justify-right")},
        {QStringLiteral("text.justify"), QStringLiteral("format-justify-fill")},
        {QStringLiteral("list.bullet"), QStringLiteral("format-list-unordered")},
        {QStringLiteral("list.number"), QStringLiteral("format-list-ordered")},
        {QStringLiteral("increase.indent"), QStringLiteral("format-indent-more")},
        {QStringLiteral("decrease.indent"), QStringLiteral("format-indent-less")},
        {QStringLiteral("paintpalette"), QStringLiteral("color-management")},
        {QStringLiteral("highlighter"), QStringLiteral("draw-highlight")},
        {QStringLiteral("textformat"), QStringLiteral("format-text-symbol")},
        {QStringLiteral("textformat.size"), QStringLiteral("format-font-size-more")},
        {QStringLiteral("link"), QStringLiteral("insert-link")},
        {QStringLiteral("photo"), QStringLiteral("insert-image")},
        {QStringLiteral("tablecells"), QStringLiteral("insert-table")},
        {QStringLiteral("chart.bar"), QStringLiteral("office-chart-bar")},
        {QStringLiteral("chart.bar.fill"), QStringLiteral("office-chart-bar")},
        {QStringLiteral("chart.pie"), QStringLiteral("office-chart-pie")},
        {QStringLiteral("chart.line.uptrend.xyaxis"), QStringLiteral("office-chart-line")},
        {QStringLiteral("square.on.circle"), QStringLiteral("draw-rectangle")},
        {QStringLiteral("folder"), QStringLiteral("folder")},
        {QStringLiteral("folder.fill"), QStringLiteral("folder")},
        {QStringLiteral("folder.badge.plus"), QStringLiteral("folder-new")},
        {QStringLiteral("doc"), QStringLiteral("text-x-generic")},
        {QStringLiteral("doc.fill"), QStringLiteral("text-x-generic")},
        {QStringLiteral("doc.text"), QStringLiteral("text-x-generic")},
        {QStringLiteral("doc.text.fill"), QStringLiteral("text-x-generic")},
        {QStringLiteral("doc.richtext"), QStringLiteral("text-rtf")},
        {QStringLiteral("doc.badge.plus"), QStringLiteral("document-new")},
        {QStringLiteral("doc.on.doc"), QStringLiteral("edit-copy")},
        {QStringLiteral("doc.on.clipboard"), QStringLiteral("edit-paste")},
        {QStringLiteral("clipboard"), QStringLiteral("edit-paste")},
        {QStringLiteral("square.and.pencil"), QStringLiteral("document-edit")},
        {QStringLiteral("pencil"), QStringLiteral("document-edit")},
        {QStringLiteral("note.text"), QStringLiteral("note")},
        {QStringLiteral("book"), QStringLiteral("document-open")},
        {QStringLiteral("book.closed"), QStringLiteral("document-open")},
        {QStringLiteral("books.vertical"), QStringLiteral("folder-documents")},
        {QStringLiteral("trash"), QStringLiteral("user-trash")},
        {QStringLiteral("trash.fill"), QStringLiteral("user-trash-full")},
        {QStringLiteral("trash.slash"), QStringLiteral("edit-delete")},
        {QStringLiteral("plus"), QStringLiteral("list-add")},
        {QStringLiteral("plus.circle"), QStringLiteral("list-add")},
        {QStringLiteral("character.textbox"), QStringLiteral("accessories-character-map")},
        {QStringLiteral("minus"), QStringLiteral("list-remove")},
        {QStringLiteral("minus.circle"), QStringLiteral("list-remove")},
        {QStringLiteral("xmark"), QStringLiteral("window-close")},
        {QStringLiteral("xmark.circle.fill"), QStringLiteral("edit-clear")},
        {QStringLiteral("checkmark"), QStringLiteral("dialog-ok")},
        {QStringLiteral("checkmark.circle.fill"), QStringLiteral("dialog-ok-apply")},
        {QStringLiteral("sparkles"), QStringLiteral("tools-wizard")},
        {QStringLiteral("magnifyingglass"), QStringLiteral("edit-find")},
        {QStringLiteral("gearshape"), QStringLiteral("configure")},
        {QStringLiteral("gear"), QStringLiteral("configure")},
        {QStringLiteral("slider.horizontal.3"), QStringLiteral("configure")},
        {QStringLiteral("info.circle"), QStringLiteral("help-about")},
        {QStringLiteral("questionmark.circle"), QStringLiteral("help-contents")},
        {QStringLiteral("exclamationmark.triangle"), QStringLiteral("dialog-warning")},
        {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("dialog-warning")},
        {QStringLiteral("star"), QStringLiteral("rating-unrated")},
        {QStringLiteral("star.fill"), QStringLiteral("rating")},
        {QStringLiteral("heart"), QStringLiteral("emblem-favorite")},
        {QStringLiteral("heart.fill"), QStringLiteral("emblem-favorite")},
        {QStringLiteral("pin"), QStringLiteral("pin")},
        {QStringLiteral("pin.fill"), QStringLiteral("pin")},
        {QStringLiteral("tag"), QStringLiteral("tag")},
        {QStringLiteral("tag.fill"), QStringLiteral("tag")},
        {QStringLiteral("bookmark"), QStringLiteral("bookmarks")},
        {QStringLiteral("bookmark.fill"), QStringLiteral("bookmarks")},
        {QStringLiteral("lightbulb"), QStringLiteral("help-hint")},
        {QStringLiteral("calendar"), QStringLiteral("view-calendar")},
        {QStringLiteral("clock"), QStringLiteral("clock")},
        {QStringLiteral("clock.arrow.circlepath"), QStringLiteral("view-history")},
        {QStringLiteral("person"), QStringLiteral("user-identity")},
        {QStringLiteral("person.2"), QStringLiteral("system-users")},
        {QStringLiteral("globe"), QStringLiteral("globe")},
        {QStringLiteral("house"), QStringLiteral("go-home")},
        {QStringLiteral("envelope"), QStringLiteral("mail-message")},
        {QStringLiteral("paperclip"), QStringLiteral("mail-attachment")},
        {QStringLiteral("printer"), QStringLiteral("document-print")},
        {QStringLiteral("eye"), QStringLiteral("view-visible")},
        {QStringLiteral("eye.slash"), QStringLiteral("view-hidden")},
        {QStringLiteral("lock"), QStringLiteral("object-locked")},
        {QStringLiteral("lock.fill"), QStringLiteral("object-locked")},
        {QStringLiteral("lock.open"), QStringLiteral("object-unlocked")},
        {QStringLiteral("sidebar.left"), QStringLiteral("sidebar-expand-left")},
        {QStringLiteral("macwindow"), QStringLiteral("window")},
        {QStringLiteral("menubar.rectangle"), QStringLiteral("configure-toolbars")},
        {QStringLiteral("paintbrush"), QStringLiteral("draw-brush")},
        {QStringLiteral("command"), QStringLiteral("configure-shortcuts")},
        {QStringLiteral("text.viewfinder"), QStringLiteral("view-presentation")},
        {QStringLiteral("puzzlepiece.extension"), QStringLiteral("plugins")},
        {QStringLiteral("sidebar.right"), QStringLiteral("sidebar-expand-right")},
        {QStringLiteral("rectangle.split.2x1"), QStringLiteral("view-split-left-right")},
        {QStringLiteral("rectangle.split.2x2"), QStringLiteral("view-grid")},
        {QStringLiteral("square.grid.2x2"), QStringLiteral("view-grid")},
        {QStringLiteral("list.bullet.indent"), QStringLiteral("view-list-tree")},
        {QStringLiteral("chevron.left"), QStringLiteral("go-previous")},
        {QStringLiteral("chevron.right"), QStringLiteral("go-next")},
        {QStringLiteral("chevron.up"), QStringLiteral("go-up")},
        {QStringLiteral("chevron.down"), QStringLiteral("go-down")},
        {QStringLiteral("arrow.left"), QStringLiteral("go-previous")},
        {QStringLiteral("arrow.right"), QStringLiteral("go-next")},
        {QStringLiteral("play.fill"), QStringLiteral("media-playback-start")},
        {QStringLiteral("pause.fill"), QStringLiteral("media-playback-pause")},
        {QStringLiteral("stop.fill"), QStringLiteral("media-playback-stop")},
        {QStringLiteral("tortoise.fill"), QStringLiteral("media-seek-backward")},
        {QStringLiteral("hare.fill"), QStringLiteral("media-seek-forward")},
        {QStringLiteral("mic"), QStringLiteral("audio-input-microphone")},
        {QStringLiteral("brain"), QStringLiteral("distribute-graph")},
        {QStringLiteral("brain.head.profile"), QStringLiteral("distribute-graph")},
        {QStringLiteral("icloud"), QStringLiteral("folder-cloud")},
        {QStringLiteral("externaldrive"), QStringLiteral("drive-harddisk")},
        {QStringLiteral("doc.viewfinder"), QStringLiteral("document-preview")},
        {QStringLiteral("text.magnifyingglass"), QStringLiteral("edit-find-replace")},
        {QStringLiteral("character.cursor.ibeam"), QStringLiteral("edit-select-text")},
        {QStringLiteral("sidebar.leading"), QStringLiteral("view-left-new")},
        {QStringLiteral("sidebar.trailing"), QStringLiteral("view-right-new")},
        {QStringLiteral("point.3.connected.trianglepath.dotted"), QStringLiteral("distribute-graph")},
        {QStringLiteral("externaldrive.connected.to.line.below"), QStringLiteral("folder-cloud")},
        {QStringLiteral("tray.and.arrow.down"), QStringLiteral("document-import")},
        {QStringLiteral("ruler"), QStringLiteral("measure")},
        {QStringLiteral("sparkles.rectangle.stack"), QStringLiteral("tools-wizard")},
        {QStringLiteral("doc.plaintext"), QStringLiteral("text-plain")},
        {QStringLiteral("arrow.left.and.right"), QStringLiteral("transform-move-horizontal")},
        {QStringLiteral("arrow.left.and.right.square"), QStringLiteral("zoom-fit-width")},
        {QStringLiteral("rectangle.split.1x2"), QStringLiteral("view-split-top-bottom")},
        {QStringLiteral("circle"), QStringLiteral("draw-circle")},
        {QStringLiteral("chevron.down.circle.fill"), QStringLiteral("go-down")},
        {QStringLiteral("chevron.up.circle"), QStringLiteral("go-up")},
        {QStringLiteral("forward.end.fill"), QStringLiteral("media-skip-forward")},
        {QStringLiteral("plus.magnifyingglass"), QStringLiteral("zoom-in")},
        {QStringLiteral("minus.magnifyingglass"), QStringLiteral("zoom-out")},
    };
    return names;
}

} // namespace

// An unmapped symbol gives an empty string, which the callers here take as "no icon" and answer
// with a null icon or pixmap.
QString themeIconName(const QString &symbolName)
{
    return table().value(symbolName);
}

namespace {

// A platform that names no icon theme of its own (the offscreen one, bare
// window managers) would find no icon at all: look in the system's icon
// folders, in breeze, which setup installs. Such a platform names hicolor,
// which holds only applications' own icons and has by far the largest
// index to read: breeze falls back to it, as every theme does.
void prepareTheme()
{
    // The lambda runs once, when the static is first initialised, so later calls cost a check and
    // do not look at the theme settings again.
    static const bool themePrepared = [] {
        QStringList searchPaths = QIcon::themeSearchPaths();
        // Finds each "icons" folder under the system's generic data locations, such as a
        // share/icons folder.
        const QStringList systemPaths = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                                  QStringLiteral("icons"), QStandardPaths::LocateDirectory);
        for (const QString &path : systemPaths) {
            // New folders go after those Qt already had. The order counts: readTheme takes a
            // theme's index from the first folder that has one, and fileIn tries the roots in the
            // same order.
            if (!searchPaths.contains(path))
                searchPaths.append(path);
        }
        QIcon::setThemeSearchPaths(searchPaths);
        const QString platformTheme = QIcon::themeName();
        // A theme the platform did choose is left alone; just an empty name or hicolor is
        // replaced.
        if (platformTheme.isEmpty() || platformTheme == QLatin1String("hicolor"))
            QIcon::setThemeName(QStringLiteral("breeze"));
        // The fallback is set by the same rule as the theme itself, so a symbol missing from the
        // desktop's theme can still be found in breeze.
        if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
            QIcon::setFallbackThemeName(QStringLiteral("breeze"));
        return true;
    }();
    // The variable exists for the side effects of its initialiser; its value is never read.
    Q_UNUSED(themePrepared);
}

} // namespace

QIcon icon(const QString &symbolName)
{
    // Must come before fromTheme, which searches with the paths and theme names set there.
    prepareTheme();
    const QString name = themeIconName(symbolName);
    if (name.isEmpty())
        return {};
    return QIcon::fromTheme(name);
}

namespace {

// One folder of an icon theme, as its index describes it.
struct ThemeFolder {
    // Relative to a theme root, as the index lists it; fileIn joins it to each root in turn.
    QString path;
    // Threshold is also what readTheme assumes for a folder whose index section names no type or
    // an unknown one.
    enum class Type { fixed, scalable, threshold } type = Type::threshold;
    int size = 0;
    // The bounds are set equal to the size when the index gives none, so a scalable folder without
    // bounds matches its own size alone.
    int minSize = 0;
    int maxSize = 0;
    int threshold = 2;
    // Device pixels per logical pixel the folder's drawings are made for; the sizes above are in
    // logical pixels.
    int scale = 1;

    // Compares logical sizes and leaves the scale out, so a caller that cares about scale tests it
    // separately. A threshold folder of size 22 with threshold 2 takes 20 to 24, both ends
    // included.
    bool matches(int wanted) const
    {
        switch (type) {
        case Type::fixed: return size == wanted;
        case Type::scalable: return minSize <= wanted && wanted <= maxSize;
        case Type::threshold: return size - threshold <= wanted && wanted <= size + threshold;
        }
        return false;
    }

    // Zero wherever matches() is true, else the gap in logical pixels to the edge of the accepted
    // range. A threshold folder of size 22 with threshold 2 is 30 - 22 - 2 = 6 away from 30; a
    // scalable one from 16 to 64 is 16 away from 80.
    int distance(int wanted) const
    {
        switch (type) {
        case Type::fixed: return qAbs(size - wanted);
        case Type::scalable: return wanted < minSize ? minSize - wanted : wanted > maxSize ? wanted - maxSize : 0;
        case Type::threshold:
            return wanted < size - threshold ? size - threshold - wanted
                   : wanted > size + threshold ? wanted - size - threshold : 0;
        }
        return 0;
    }

    // Qt's own measure (QIconLoader), in device pixels: for the threshold
    // type it counts from MinSize and MaxSize, as Qt does.
    int deviceDistance(int wanted, int wantedScale) const
    {
        // Both sides are brought to device pixels, so a 32-pixel fixed folder at scale 1 is at
        // distance 0 from a request for 16 at scale 2.
        const int device = wanted * wantedScale;
        switch (type) {
        case Type::fixed: return qAbs(size * scale - device);
        case Type::scalable:
            return device < minSize * scale ? minSize * scale - device : device > maxSize * scale ? device - maxSize * scale : 0;
        case Type::threshold:
            // The range test uses the threshold but the gap is counted from the bounds. With size
            // 22, threshold 2, both bounds 22 and scale 1, a request for 25 is outside 24 and
            // gives 25 - 22 = 3, where distance() gives 1.
            return device < (size - threshold) * scale   ? minSize * scale - device
                   : device > (size + threshold) * scale ? device - maxSize * scale
                                                         : 0;
        }
        return 0;
    }
};

// A theme whose index could not be opened keeps its roots but has no folders and no parents, so
// lookups in it find nothing.
struct IconTheme {
    // Each search path's folder of this name, in search order; a theme may be spread over several,
    // for instance a user's folder and the system's.
    QStringList roots;
    // Scale 1 only.
    QList<ThemeFolder> folders;
    // Every folder, scaled ones too, in the index's order.
    QList<ThemeFolder> allFolders;
    // Names as split from the index, possibly with spaces around them; whoever uses them trims
    // them first.
    QStringList inherits;
};

// The fields of one section of a theme's index that a lookup reads; the
// views point into the index's bytes.
struct IndexSection {
    // The order must stay the same as that of the names in fieldNamed, which turns a position into
    // an enumerator. fieldCount stays last, since it sizes both arrays.
    enum Field { inherits, directories, scaledDirectories, size, type, minSize, maxSize, threshold, scale, fieldCount };
    // An absent field is told apart from one written with an empty value: number() gives the
    // fallback for the first and 0 for the second.
    std::array<std::optional<std::string_view>, fieldCount> fields;

    // Matches the key exactly, case included, and gives its position as the field: "Size" is at
    // position 3, which is `size`. Keys that no lookup reads give nothing and are dropped by the
    // parser.
    static std::optional<Field> fieldNamed(std::string_view key)
    {
        static constexpr std::array<std::string_view, fieldCount> names{
            "Inherits", "Directories", "ScaledDirectories", "Size", "Type", "MinSize", "MaxSize", "Threshold", "Scale"};
        const auto found = std::find(names.begin(), names.end(), key);
        if (found == names.end())
            return std::nullopt;
        return Field(found - names.begin());
    }

    // The view is good as long as the index's bytes are, or the fallback's when that is what comes
    // back.
    std::string_view value(Field field, std::string_view fallback = {}) const
    {
        return fields[field].value_or(fallback);
    }

    // A number written in the field (0 if it is not one), or `fallback` where there is no field.
    int number(Field field, int fallback) const;
};

// Narrows the view from both ends without copying, so the result still points into the caller's
// buffer. Text made up of blanks ends as an empty view.
std::string_view trimmedBytes(std::string_view text)
{
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

// Makes a string of its own, which is how names and paths outlive the index's buffer.
QString textOf(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

// toInt gives 0 for text that is not a whole number, so "22px" counts as 0. For a folder's size
// that means readTheme skips the folder.
int IndexSection::number(Field field, int fallback) const
{
    return fields[field] ? textOf(*fields[field]).toInt() : fallback;
}

// Reads a theme's index from the first of `searchPaths` that has it. Touches
// no Qt icon state, so it may run on any thread. Only the fields a lookup
// uses are kept: the largest index (hicolor's) has thousands of lines.
IconTheme readTheme(const QString &name, const QStringList &searchPaths)
{
    IconTheme theme;
    for (const QString &base : searchPaths) {
        const QString root = base + QLatin1Char('/') + name;
        // All folders of this name are collected, not just the one with the index, because the
        // drawings may lie in any of them.
        if (QFileInfo(root).isDir())
            theme.roots.append(root);
    }
    QFile index;
    // The first index that opens describes the theme for all its roots; a later root's index is
    // not read.
    for (const QString &root : std::as_const(theme.roots)) {
        index.setFileName(root + QStringLiteral("/index.theme"));
        if (index.open(QIODevice::ReadOnly | QIODevice::Text))
            break;
    }
    if (!index.isOpen())
        return theme;
    // An index is a few kilobytes; anything far larger is not one. Read no
    // more than the file holds, so no buffer the size of the bound is made.
    const QByteArray bytes = index.read(std::min<qint64>(index.size(), 4 << 20));
    // A section is kept only once it holds a field a lookup reads.
    std::unordered_map<std::string_view, IndexSection> sections;
    // The names and values kept below are views into `bytes`, which therefore has to live,
    // unchanged, until the theme is filled in. Fields that come before the first heading land
    // under the empty name.
    std::string_view section;
    std::string_view rest(bytes.constData(), std::size_t(bytes.size()));
    while (!rest.empty()) {
        // Without a further newline find gives npos, and the bound turns that into the rest of the
        // text, so a last line with no line end is read too.
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view line = trimmedBytes(rest.substr(0, end));
        // Steps over the newline as well; the bound keeps the step within the text on the last
        // line, where there may be no newline to skip.
        rest.remove_prefix(std::min(end + 1, rest.size()));
        // The length test comes first because front() and back() need a line that is not empty. A
        // heading seen twice continues the same section.
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const std::size_t equals = line.find('=');
        // Once an equals sign is known to be there the line cannot be empty, so front() may be
        // asked; the order of these tests matters.
        if (equals == std::string_view::npos || equals == 0 || line.front() == '#')
            continue;
        // Splits at the first equals sign, so a value may contain more of them. A field given
        // twice in a section keeps its last value.
        if (const std::optional<IndexSection::Field> field = IndexSection::fieldNamed(trimmedBytes(line.substr(0, equals))))
            sections[section].fields[*field] = trimmedBytes(line.substr(equals + 1));
    }
    // A folder that is listed but has no section gets an empty one; its size then reads as 0 and
    // it is left out.
    const auto sectionNamed = [&sections](std::string_view sectionName) {
        const auto found = sections.find(sectionName);
        return found == sections.end() ? IndexSection() : found->second;
    };
    const IndexSection header = sectionNamed("Icon Theme");
    const auto list = [&header](IndexSection::Field field) {
        // Empty parts are dropped, so a list that ends in a comma adds no nameless entry.
        return textOf(header.value(field)).split(QLatin1Char(','), Qt::SkipEmptyParts);
    };
    theme.inherits = list(IndexSection::inherits);
    // Scaled folders follow the plain ones. The order is kept in allFolders, where it settles ties
    // for Choice::asQt.
    const QStringList paths = list(IndexSection::directories) + list(IndexSection::scaledDirectories);
    for (const QString &path : paths) {
        // Held in a variable because the view made from it in the next step has to point at living
        // bytes.
        const QByteArray key = path.trimmed().toUtf8();
        const IndexSection entry = sectionNamed(std::string_view(key.constData(), std::size_t(key.size())));
        ThemeFolder folder;
        folder.scale = entry.number(IndexSection::scale, 1);
        folder.path = path.trimmed();
        folder.size = entry.number(IndexSection::size, 0);
        // A missing, zero, negative or malformed size leaves nothing to measure a request against,
        // so the folder goes into neither list.
        if (folder.size <= 0)
            continue;
        // "Fixed" and "Scalable" are compared exactly; any other text is treated as threshold.
        const std::string_view type = entry.value(IndexSection::type, "Threshold");
        folder.type = type == "Fixed"      ? ThemeFolder::Type::fixed
                      : type == "Scalable" ? ThemeFolder::Type::scalable
                                           : ThemeFolder::Type::threshold;
        folder.minSize = entry.number(IndexSection::minSize, folder.size);
        folder.maxSize = entry.number(IndexSection::maxSize, folder.size);
        folder.threshold = entry.number(IndexSection::threshold, 2);
        theme.allFolders.append(folder);
        // The others draw the same pictures for the sharpest choice.
        if (folder.scale == 1)
            theme.folders.append(folder);
    }
    // Holds strings of its own and no views, so the theme may outlive the index's bytes and be
    // handed to another thread.
    return theme;
}

// Loads the icon engine plugins that draw SVG files, as the first SVG icon
// would: the plugin and Qt Svg cost more to load than the drawing. The main
// thread then finds them loaded. Keeps no Qt icon state.
void loadSvgIconEngines(const QStringList &libraryPaths)
{
    for (const QString &base : libraryPaths) {
        const QDir folder(base + QStringLiteral("/iconengines"));
        // The list is empty where the folder does not exist, so library paths without icon engines
        // need no check.
        const QStringList files = folder.entryList(QDir::Files);
        for (const QString &file : files) {
            QPluginLoader plugin(folder.filePath(file));
            // The metadata can be read without loading the library, so plugins for other formats
            // are passed over cheaply.
            const QJsonObject metaData = plugin.metaData().value(QStringLiteral("MetaData")).toObject();
            // The keys are the formats an engine declares; one that lists "svg" is loaded. It
            // stays loaded after the loader object goes, since that does not unload it.
            if (metaData.value(QStringLiteral("Keys")).toArray().contains(QStringLiteral("svg")))
                plugin.load();
        }
    }
}

// By name. Node-based: a lookup keeps a theme while it reads those the theme
// inherits.
using IconThemes = std::unordered_map<QString, IconTheme>;

// The hand-over point between loadThemeAhead, which fills it, and theme(), which empties it. It is
// not valid before the first or after the second. The future has to be kept here: one from
// std::async waits for its task when destroyed, so dropping it at once would make the read-ahead
// block its caller.
std::future<IconThemes> &themesReadAhead()
{
    static std::future<IconThemes> read;
    return read;
}

const IconTheme &theme(const QString &name)
{
    static IconThemes themes;
    // get() waits for a worker still running, including its loading of the SVG engines, and leaves
    // the future invalid, so this happens once. merge keeps entries already in the map, so
    // references handed out earlier stay good.
    if (std::future<IconThemes> &ahead = themesReadAhead(); ahead.valid())
        themes.merge(ahead.get());
    auto found = themes.find(name);
    // A theme the worker did not read is read here, on the calling thread. One that is not
    // installed is stored as well, with nothing in it, so it is searched for once.
    if (found == themes.end())
        found = themes.emplace(name, readTheme(name, QIcon::themeSearchPaths())).first;
    return found->second;
}

// Goes root by root and tries SVG before PNG within each, so a PNG in an earlier root wins over an
// SVG in a later one. For "edit-undo" in folder "actions/22" it tries
// root/actions/22/edit-undo.svg first. Gives an empty path when no root has the file.
QString fileIn(const IconTheme &theme, const ThemeFolder &folder, const QString &iconName)
{
    for (const QString &root : theme.roots) {
        for (const char *extension : {".svg", ".png"}) {
            const QString path = root + QLatin1Char('/') + folder.path + QLatin1Char('/') + iconName
                                 + QLatin1String(extension);
            if (QFileInfo::exists(path))
                return path;
        }
    }
    return {};
}

// Which of a theme's drawings a size gets.
enum class Choice {
    // One made for the size, else the nearest made for scale 1: the sharpest.
    sharpest,
    // Qt's own (QIconLoader): the first made for the size at the scale, else
    // the first nearest in device pixels at any scale, in the index's order.
    asQt,
};

// Gives an empty path when no folder considered holds the icon, which sends lookUp on to the
// theme's parents.
QString chosenIn(const IconTheme &found, const QString &iconName, int size, int scale, Choice choice)
{
    if (choice == Choice::asQt) {
        QString nearest;
        int nearestDistance = std::numeric_limits<int>::max();
        for (const ThemeFolder &folder : found.allFolders) {
            // An exact folder needs the same scale and a matching logical size; being at distance
            // 0 is not enough.
            const bool exact = folder.scale == scale && folder.matches(size);
            const int distance = folder.deviceDistance(size, scale);
            // Skipped before the disk is touched, since no nearer file could come of it. The
            // comparison keeps the earlier folder on a tie.
            if (!exact && distance >= nearestDistance)
                continue;
            QString path = fileIn(found, folder, iconName);
            if (path.isEmpty())
                continue;
            // Ends the search even when an earlier folder was at distance 0: for 16 at scale 2, a
            // 32-pixel folder at scale 1 is remembered, but a later 16-pixel folder at scale 2 is
            // returned.
            if (exact)
                return path;
            nearest = path;
            nearestDistance = distance;
        }
        return nearest;
    }
    // First pass: the first folder made for the size that really has the file.
    for (const ThemeFolder &folder : found.folders) {
        if (folder.matches(size)) {
            if (QString path = fileIn(found, folder, iconName); !path.isEmpty())
                return path;
        }
    }
    QString closest;
    int closestDistance = std::numeric_limits<int>::max();
    // Second pass, when no matching folder had the icon. For 24 with fixed folders of 16, 22 and
    // 32 the distances are 8, 2 and 8, so the 22 drawing is taken if it exists; otherwise the
    // first of the other two that has the file.
    for (const ThemeFolder &folder : found.folders) {
        const int distance = folder.distance(size);
        if (distance >= closestDistance)
            continue;
        if (QString path = fileIn(found, folder, iconName); !path.isEmpty()) {
            closest = path;
            closestDistance = distance;
        }
    }
    return closest;
}

// The file a theme (or one it inherits) draws `iconName` with at `size`
// logical pixels and `scale`.
QString lookUp(const QString &themeName, const QString &iconName, int size, int scale, Choice choice, QStringList &seen)
{
    // `seen` is shared by the whole search, so themes that inherit each other cannot recurse for
    // ever, and a parent reached by two ways is searched once.
    if (seen.contains(themeName))
        return {};
    seen.append(themeName);
    const IconTheme &found = theme(themeName);
    // Any drawing in this theme, however far off in size, wins over an exact one in a parent: the
    // look stays that of the theme first asked.
    if (QString path = chosenIn(found, iconName, size, scale, choice); !path.isEmpty())
        return path;
    // Depth first: a parent and all it inherits are searched before the next parent in the list.
    for (const QString &parent : found.inherits) {
        if (QString path = lookUp(parent.trimmed(), iconName, size, scale, choice, seen); !path.isEmpty())
            return path;
    }
    return {};
}

// Where a lookup looks, in order, each with the themes it inherits.
QStringList themesLookedIn()
{
    // Entries may be empty or repeat each other; both users of the list skip such names.
    return {QIcon::themeName(), QIcon::fallbackThemeName(), QStringLiteral("breeze"), QStringLiteral("hicolor")};
}

QString sourceFile(const QString &iconName, int size, int scale, Choice choice)
{
    static QHash<QString, QString> files;
    // The key joins icon, side, scale and choice, as in "edit-undo:16:1:0" for the sharpest
    // choice. The theme is not part of it, so an answer holds for the life of the process.
    const QString key = QStringLiteral("%1:%2:%3:%4").arg(iconName).arg(size).arg(scale).arg(int(choice));
    auto found = files.constFind(key);
    if (found != files.cend())
        return *found;
    // One list for all the themes below, so breeze is not searched again when the desktop's theme
    // already inherited it.
    QStringList seen;
    QString path;
    for (const QString &themeName : themesLookedIn()) {
        if (!themeName.isEmpty() && path.isEmpty())
            path = lookUp(themeName, iconName, size, scale, choice, seen);
    }
    // An empty path is stored too, so an icon that no theme has is not searched for on disk at
    // each request.
    files.insert(key, path);
    return path;
}

// The picture `choice` gives for `size`, drawn at `size` × `ratio` device
// pixels. The file is found through this file's own reading of the theme:
// Qt's lookup reads the theme's index more slowly, and is asked only when
// that finds none.
QPixmap sharpPixmap(const QString &symbolName, QSize size, qreal ratio, Choice choice)
{
    const QString name = themeIconName(symbolName);
    if (name.isEmpty())
        return {};
    prepareTheme();
    // The size the picture is really drawn at: 16 × 16 at a ratio of 1.5 gives 24 × 24.
    const QSize device = (QSizeF(size) * ratio).toSize();
    // Qt looks the device size up at the next whole scale.
    const int scale = choice == Choice::asQt ? qCeil(ratio) : 1;
    // At 16 × 16 and ratio 1.5, asQt has scale 2 and looks up 24 / 2 = 12, while the sharpest
    // choice looks up the logical 16 at scale 1. The shorter side counts, so the drawing chosen
    // fits an oblong area.
    const int side = choice == Choice::asQt ? qMin(device.width(), device.height()) / scale
                                            : qMin(size.width(), size.height());
    const QString file = sourceFile(name, side, scale, choice);
    QPixmap pixmap;
    if (file.endsWith(QLatin1String(".svg"))) {
        // Asked for at ratio 1, because `device` already includes the ratio and must not be
        // multiplied by it again.
        pixmap = QIcon(file).pixmap(device, 1.0);
    } else if (!file.isEmpty()) {
        const QImage image(file);
        // Scaling keeps the proportions, so the pixmap can be smaller than `device` on one side.
        // An image that cannot be read leaves the pixmap null and the next step takes over.
        if (!image.isNull())
            pixmap = QPixmap::fromImage(image.scaled(device, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    // Reached when no file was found and also when the file found gave no picture.
    if (pixmap.isNull())
        pixmap = icon(symbolName).pixmap(size, ratio);
    if (pixmap.isNull())
        return {};
    // Marks the pixels as device pixels, so a 24 × 24 pixmap at ratio 1.5 takes up 16 × 16 when
    // drawn.
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

QPixmap tinted(const QString &symbolName, QSize size, qreal devicePixelRatio, const QColor &color, Choice choice)
{
    // Views ask on every paint; reading and drawing the theme's file each
    // time cost a frame's worth on a window of buttons.
    const QString key = QStringLiteral("quillstead-symbol:%1:%2x%3:%4:%5:%6")
                            .arg(symbolName)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(devicePixelRatio)
                            .arg(color.rgba(), 0, 16)
                            .arg(int(choice));
    QPixmap glyph;
    // The key carries the colour with its alpha and the choice, so faded, selected and differently
    // chosen versions are kept apart. Anything new that changes the picture has to go into the
    // key.
    if (QPixmapCache::find(key, &glyph))
        return glyph;
    glyph = sharpPixmap(symbolName, size, devicePixelRatio, choice);
    // A null pixmap is neither painted on nor cached, so a symbol without a drawing is tried again
    // at the next request.
    if (!glyph.isNull()) {
        QPainter painter(&glyph);
        // Keeps the drawing's alpha and replaces its colours, so the theme's own colouring does
        // not show and half-transparent edges stay smooth.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // glyph.size() counts device pixels while the painter works in logical ones. At a ratio of
        // 1.5 the rectangle is 24 wide on an area of 16, and the surplus is clipped.
        painter.fillRect(QRect(QPoint(), glyph.size()), color);
        // Painting has to be over before the cache takes its copy of the pixmap.
        painter.end();
        QPixmapCache::insert(key, glyph);
    }
    return glyph;
}

// Draws a symbol on demand at the size and ratio asked for, so one icon stays sharp on screens of
// different scale. It stores no pictures; repeated painting is served by the pixmap cache.
class TintedSymbolEngine final : public QIconEngine {
public:
    TintedSymbolEngine(QString symbolName, QColor color, QColor selectedColor)
        : m_symbolName(std::move(symbolName)), m_color(color), m_selectedColor(selectedColor)
    {
    }

    // Without a scale the size is taken as device pixels at ratio 1.
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // `size` is in device pixels, as paint passes it. The on or off state makes no difference to
    // the picture.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        // Normal, active and disabled icons start from the plain colour; just the selected mode
        // has one of its own.
        QColor color = mode == QIcon::Selected ? m_selectedColor : m_color;
        // Fades by alpha and keeps the hue: an opaque colour ends at a third, and one already half
        // transparent at a sixth.
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() / 3);
        // Back to logical pixels, since tintedPixmap multiplies by the scale itself: 24 × 24 at
        // 1.5 becomes 16 × 16 here and 24 × 24 again when drawn.
        const QSize logical = (QSizeF(size) / scale).toSize();
        return tintedPixmap(m_symbolName, logical, scale, color);
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // A painter with no device is treated as having ratio 1.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        // The pixmap is made for the rectangle's device pixels, so a 16 × 16 rectangle at ratio 2
        // gets 32 × 32 pixels and no enlarging is needed.
        painter->drawPixmap(rect, scaledPixmap(rect.size() * ratio, mode, state, ratio));
    }

    // Reports any size as available, because the drawing is scaled to what is asked.
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }
    // The caller owns the new engine. The three fields are its whole state, so a field added later
    // must be passed on here too.
    QIconEngine *clone() const override { return new TintedSymbolEngine(m_symbolName, m_color, m_selectedColor); }
    QString key() const override { return QStringLiteral("quillstead.tintedSymbol"); }

private:
    QString m_symbolName;
    QColor m_color;
    // Equal to the plain colour when tintedIcon was given none for selection.
    QColor m_selectedColor;
};

} // namespace

// Picks the drawing by logical size among those made for scale 1 and renders it at the device
// size; this is what the tinted icons use.
QPixmap tintedPixmap(const QString &symbolName, QSize size, qreal devicePixelRatio, const QColor &color)
{
    return tinted(symbolName, size, devicePixelRatio, color, Choice::sharpest);
}

// Picks the drawing by Qt's rule, so the shape agrees with what Qt would take from the same theme
// at this ratio, while the colour is replaced as above.
QPixmap tintedThemePixmap(const QString &symbolName, QSize size, qreal devicePixelRatio, const QColor &color)
{
    return tinted(symbolName, size, devicePixelRatio, color, Choice::asQt);
}

void loadThemeAhead()
{
    static bool started = false;
    // exchange gives the earlier value, so the first call goes on and later ones return. The flag
    // is a plain bool, so calls belong on one thread.
    if (std::exchange(started, true))
        return;
    // Has to come before the captures below, which copy the search paths and theme names it sets.
    // The worker then uses its copies and asks QIcon for nothing.
    prepareTheme();
    // Every theme a lookup may reach: a symbol the desktop's theme lacks
    // would otherwise have the next one's index read on the main thread.
    themesReadAhead() = std::async(std::launch::async, [searchPaths = QIcon::themeSearchPaths(), names = themesLookedIn(),
                                                        libraryPaths = QCoreApplication::libraryPaths()]() mutable {
        IconThemes read;
        // The list is a queue: each theme read adds its parents at the end, until all that can be
        // reached is read.
        while (!names.isEmpty()) {
            const QString name = names.takeFirst().trimmed();
            // Skipping names already read ends the loop even where themes inherit each other.
            if (name.isEmpty() || read.count(name))
                continue;
            IconTheme found = readTheme(name, searchPaths);
            // The parents are taken before the next step moves the theme into the map.
            names.append(found.inherits);
            read.emplace(name, std::move(found));
        }
        // Done after the indexes but before the result is ready, so whoever collects the themes
        // also finds these engines loaded.
        loadSvgIconEngines(libraryPaths);
        return read;
    });
}

QIcon tintedIcon(const QString &symbolName, const QColor &color, const std::optional<QColor> &selectedColor)
{
    // An unmapped symbol gives a null icon, which callers can test for, rather than one that
    // paints nothing.
    if (themeIconName(symbolName).isEmpty())
        return {};
    // The icon takes ownership of the engine. Whether the theme has a drawing is not checked here
    // but when the icon is painted.
    return QIcon(new TintedSymbolEngine(symbolName, color, selectedColor.value_or(color)));
}

} // namespace SystemSymbolIcons
