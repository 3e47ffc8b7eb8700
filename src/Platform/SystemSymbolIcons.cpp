#include "SystemSymbolIcons.h"

#include <QHash>
#include <QPainter>
#include <QStandardPaths>

namespace SystemSymbolIcons {

namespace {

const QHash<QString, QString> &table()
{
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
        {QStringLiteral("sidebar.right"), QStringLiteral("sidebar-show-right")},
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

QString themeIconName(const QString &symbolName)
{
    return table().value(symbolName);
}

QIcon icon(const QString &symbolName)
{
    // A platform that names no icon theme of its own (the offscreen one, bare
    // window managers) would find no icon at all: look in the system's icon
    // folders, in breeze, which setup installs. Such a platform names hicolor,
    // which holds only applications' own icons and has by far the largest
    // index to read: breeze falls back to it, as every theme does.
    static const bool themePrepared = [] {
        QStringList searchPaths = QIcon::themeSearchPaths();
        const QStringList systemPaths = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                                  QStringLiteral("icons"), QStandardPaths::LocateDirectory);
        for (const QString &path : systemPaths) {
            if (!searchPaths.contains(path))
                searchPaths.append(path);
        }
        QIcon::setThemeSearchPaths(searchPaths);
        const QString platformTheme = QIcon::themeName();
        if (platformTheme.isEmpty() || platformTheme == QLatin1String("hicolor"))
            QIcon::setThemeName(QStringLiteral("breeze"));
        if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
            QIcon::setFallbackThemeName(QStringLiteral("breeze"));
        return true;
    }();
    Q_UNUSED(themePrepared);
    const QString name = themeIconName(symbolName);
    if (name.isEmpty())
        return {};
    return QIcon::fromTheme(name);
}

QPixmap tintedPixmap(const QString &symbolName, QSize size, qreal devicePixelRatio, const QColor &color)
{
    QPixmap glyph = icon(symbolName).pixmap(size, devicePixelRatio);
    if (!glyph.isNull()) {
        QPainter painter(&glyph);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(glyph.rect(), color);
    }
    return glyph;
}

} // namespace SystemSymbolIcons
