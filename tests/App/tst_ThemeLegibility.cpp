/*
 * Renders the application's windows, sheets and panels to images under several themes and judges
 * from the pixels whether text, symbols, focus rings and chosen segments stand out enough. The
 * tests apply a theme, open a surface, let pending events run, take a picture and hand regions of
 * it to measure(), directly or through RegionChecks; focus is judged by comparing a picture
 * without it to one with it. Shortfalls are gathered as strings and reported together near the
 * end, so one run can name several. A picture goes stale once the window changes, so widget
 * positions must be read while the two still match.
 */
#include "support/RecordingUserInteraction.h"
#include "support/RenderChecks.h"
#include "support/PdfFixtures.h"
#include "support/StarterProject.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"

#include "App/QuillsteadApp.h"
#include "App/SceneWindow.h"
#include "App/WindowRegistry.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "Platform/Widgets/DialogUserInteraction.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Workspace/AppState.h"
#include "State/Appearance/AppearanceThemeLibrary.h"
#include "State/Appearance/BundledAppearanceThemes.h"
#include "Utilities/Painting/ColorContrast.h"
#include "Utilities/Text/EmojiPresentation.h"
#include "Views/Projects/WindowCommandDeduplicator.h"
#include "Views/Binder/Rows/BinderListView.h"
#include "Views/Binder/BinderChromeHeader.h"
#include "Views/Binder/BinderSearchControl.h"
#include "Views/Binder/BinderView.h"
#include "Views/Binder/TemplatesSheet.h"
#include "Views/BrainMap/BrainMapNodeInfoBar.h"
#include "Views/BrainMap/BrainMapSettingsPanel.h"
#include "Views/BrainMap/BrainMapSymbolButton.h"
#include "Views/BrainMap/BrainMapTagIndexPanel.h"
#include "Views/BrainMap/BrainMapToolbarPanel.h"
#include "Views/BrainMap/BrainMapWindowView.h"
#include "Views/Editor/Objects/QXChartEditorPanel.h"
#include "Views/Editor/Pdf/QuillPDFEditorView.h"
#include "Views/Editor/TextView/EditorFindStrip.h"
#include "Views/Window/IconsAndTitles/CharacterPalette.h"
#include "Views/Window/IconsAndTitles/IconSlotGrid.h"
#include "Views/Window/IconsAndTitles/IconSlotLibrary.h"
#include "Views/Window/IconsAndTitles/IconsAndTitlesView.h"
#include "Views/Window/IconsAndTitles/SlotPreview.h"
#include "Views/Window/IconsAndTitles/RichTitlesPane.h"
#include "Views/Projects/NewProjectSheet.h"
#include "Models/Templates/NoteTemplateStore.h"
#include "State/BrainMap/BrainMapViewModel.h"
#include "Views/Projects/ProjectSearchResultsPanel.h"
#include "Views/Window/Inspector/InspectorVersionHistorySection.h"
#include "Views/Window/Inspector/VersionHistoryTimeline.h"
#include "Views/Window/PaneFileLauncher/PanePDFChooserView.h"
#include "Views/Window/SidePanes/BinderPaneRoot.h"
#include "Views/Window/PaneFileLauncher/PaneReadOnlyNoteView.h"
#include "State/Panes/PaneNavigationController.h"
#include "Views/Window/ContentView.h"
#include "Views/Editor/Pane/EditorPaneView.h"
#include "Views/Editor/Pane/EditorTitleLine.h"
#include "Views/Binder/TitleEditor/BinderTitleEditorTextView.h"
#include "Views/Binder/TitleEditor/BinderTitleRichTextEditor.h"
#include "Views/Editor/Pane/EditorStatusBar.h"
#include "Views/Editor/Objects/NoteShapesLayer.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Views/Editor/TextView/RichTextViewRepresentable.h"
#include "Views/Projects/ProjectsBrowserView.h"
#include "Views/Projects/RootContentView.h"
#include "Views/Projects/WelcomeToQuillsteadSheet.h"
#include "Views/Window/Inspector/Formatting/InspectorControls.h"
#include "Views/Window/Inspector/Formatting/InspectorShapeTab.h"
#include "Views/Window/Inspector/Formatting/InspectorTextPage.h"
#include "Views/Window/QuillClipboard/QuillClipboardView.h"
#include "Views/Window/Inspector/InspectorDocumentTab.h"
#include "Views/Window/Inspector/InspectorTagsSection.h"
#include "Views/Window/Inspector/InspectorTabPicker.h"
#include "Views/Window/Inspector/InspectorView.h"
#include "Views/Window/SidePanes/PaneBottomRail.h"
#include "Views/Window/SidePanes/PaneBubbleButton.h"
#include "Views/Window/SceneIdentifiers.h"
#include "Views/QuickSettings/PaneQuickSettingsPanel.h"
#include "Views/QuickSettings/ToolbarQuickSettingsBubble.h"
#include "Views/Settings/SettingsColorWell.h"
#include "State/QuickSettings/QuickSettingsController.h"
#include "Views/Window/WindowColorScheme.h"
#include "Views/Settings/SettingsPane.h"
#include "Views/Settings/SettingsView.h"
#include "Views/Teleprompter/TeleprompterScrollingTextView.h"
#include "Views/Teleprompter/TeleprompterView.h"
#include "State/Teleprompter/TeleprompterController.h"
#include "Views/Window/PaneFileLauncher/PaneReadOnlyNoteView.h"
#include "Views/Window/Inspector/InspectorViewState.h"
#include "Views/Window/MainToolbar/MainToolbarCustomizationView.h"
#include "Views/Window/MainToolbar/ToolbarPaletteTile.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QStyleOptionButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScopeGuard>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>

#include <optional>
#include <utility>

namespace {

// The colour most of an area shows, and the colour drawn on it that stands
// out from it most: for an area holding a line of text or an icon, what it is
// drawn on and the ink it is drawn in.
struct Measured {
    // The colour with the highest pixel count in the area. It stays an invalid QColor when the
    // area holds no pixels, for example when the rectangle lies outside the picture.
    QColor ground;
    // Stays invalid on a flat area, because no colour there beats the starting ratio of 1. An
    // invalid QColor prints as #000000, so "#000000 ... 1.00:1" in a failure can mean that nothing
    // was drawn rather than that black was.
    QColor ink;
    // Starts at 1, the ratio of a colour to itself, so an empty or flat area fails any minimum
    // above 1 instead of passing unnoticed.
    double ratio = 1;
};

// The pixels are counted a run of one colour at a time, row by row: what is
// measured is mostly flat, and a whole window at 200 % holds millions.
Measured measure(const QImage &picture, const QRect &area)
{
    // The rows are read below as 32-bit QRgb values, so any other pixel format has to be converted
    // first. A picture that is already RGB32 is shared rather than copied.
    const QImage image = picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
    // Clipping keeps the scan line reads inside the image. A rectangle wholly outside becomes
    // empty, the loops do nothing, and the result keeps its ratio of 1.
    const QRect inside = area.intersected(image.rect());
    QHash<QRgb, qsizetype> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = inside.left(); x <= inside.right();) {
            // The first pixel of a run always equals itself, so the inner loop moves x on by at
            // least one and the outer loop ends. A row of 200 page pixels, 3 glyph pixels and 37
            // page pixels costs three hash updates, of 200, 3 and 37, instead of 240.
            const int start = x;
            while (x <= inside.right() && row[x] == row[start])
                ++x;
            counts[row[start]] += x - start;
        }
    }
    Measured measured;
    // First pass: the ground has to be settled before any ratio is taken, since every ratio is
    // measured against it. With two colours tied for the highest count, the one the hash happens
    // to yield first wins, so areas should be chosen where the background clearly outnumbers the
    // ink.
    qsizetype most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            measured.ground = QColor::fromRgb(it.key());
        }
    }
    // Second pass: the ink is the single strongest colour, however few pixels it has. Smoothed
    // glyph edges lie between ink and ground and lose to the glyph's core. The same rule means
    // that a border or a neighbour's pixel inside the area can be taken for the ink, which is why
    // callers inset their rectangles.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double ratio = ColorContrast::ratio(QColor::fromRgb(it.key()), measured.ground);
        if (ratio > measured.ratio) {
            measured.ratio = ratio;
            measured.ink = QColor::fromRgb(it.key());
        }
    }
    return measured;
}

QString describe(const QString &what, const Measured &measured)
{
    // The four values go into one arg() call, which fills the places in a single pass: a "%1"
    // inside a label's own text is left as it is. A ratio of 4.478 prints as "4.48:1".
    return QStringLiteral("%1: %2 on %3 is %4:1")
        .arg(what, measured.ink.name(), measured.ground.name(), QString::number(measured.ratio, 'f', 2));
}

QRect inWindow(QWidget *widget, const QRect &rect)
{
    // The top left corner is moved to window coordinates and the size is kept. The result is in
    // logical pixels and fits a picture of this widget's own window; for a picture at another
    // scale it still has to go through scaledBy().
    return QRect(widget->mapTo(widget->window(), rect.topLeft()), rect.size());
}

// The value firstLaunch stands for applying nothing, so it tests the look the application starts
// with after its defaults are reset. The other three go through the theme library.
enum class Theme { firstLaunch, signatureLight, workspaceLight, workspaceDark };

// Applies the theme as Settings does; whether it is a dark one.
bool applyTheme(Theme theme)
{
    // The library is a shared object, so the theme applied here reaches windows that are already
    // open as well as those opened later. The tests of a live switch rely on that by calling
    // applyTheme() a second time.
    AppearanceThemeLibrary &library = AppearanceThemeLibrary::shared();
    const QUuid signature(BundledAppearanceThemes::quillsteadSignatureBundleID);
    const QUuid workspace(BundledAppearanceThemes::googleWorkspaceBundleID);
    switch (theme) {
    case Theme::firstLaunch: break;
    case Theme::signatureLight: library.applyTheme(signature, AppearanceThemeMode::light); break;
    case Theme::workspaceLight: library.applyTheme(workspace, AppearanceThemeMode::light); break;
    case Theme::workspaceDark: library.applyTheme(workspace, AppearanceThemeMode::dark); break;
    }
    // Answers for the theme asked for, not for what is on screen. The first launch counts as dark
    // although nothing was applied; callers compare this answer with
    // WindowColorScheme::applicationScheme() to find out whether the look really followed.
    return theme == Theme::firstLaunch || theme == Theme::workspaceDark;
}

// Shared by the data functions that loop over the themes. The names go into the row tags, and the
// tests turn the tags into picture file names by replacing runs of anything but lower-case letters
// with a hyphen, so two names must differ in their letters.
const std::pair<const char *, Theme> allThemes[] = {{"first launch", Theme::firstLaunch},
                                                    {"signature light", Theme::signatureLight},
                                                    {"workspace light", Theme::workspaceLight},
                                                    {"workspace dark", Theme::workspaceDark}};

// The windows and panes whose every region is measured.
enum class Surface { settings, sidePane, inspectorText, welcome, teleprompter, quickSettings };

// Panels and sheets that stay open across a theme switch.
enum class OpenSurface {
    // Four panels in a window of its own. It is left out of the check that a separate window is as
    // dark or as light as the theme.
    brainMap,
    welcome,
    newProject,
    templates,
    pdfSearch,
    // Has rows for the live switch alone; the other surfaces also get rows where they are opened
    // and measured in one theme.
    settings,
    findStrip,
    clipboardPad,
    iconsAndTitles,
    objectInspector,
    // Two surfaces in one row: the chart editor and, over the main window, the sheet for
    // customizing the toolbar.
    dialogs,
    binderTrash
};

// The widget of `name` under `root`, a button or a label.
template <typename Widget>
Widget *named(QWidget *root, const QString &name)
{
    // Takes the first descendant of the given type whose accessible name matches exactly, hidden
    // ones included, so callers that need it on screen test isVisible() themselves. The root is
    // not looked at. With no match the result is null, which lets callers poll until the widget
    // has been built.
    for (Widget *widget : root->findChildren<Widget *>()) {
        if (widget->accessibleName() == name)
            return widget;
    }
    return nullptr;
}

// The desktop's palette for a test row, put back when the row ends.
class DesktopPalette {
public:
    // The old palette is saved in the initializer list, before the body replaces it. The tests
    // declare this object ahead of the application object: the desktop's palette is then in place
    // when the application is built, and it is put back after the application is gone, since
    // locals are destroyed in reverse order.
    explicit DesktopPalette(bool dark) : m_saved(QApplication::palette())
    {
        QApplication::setPalette(dark ? WindowColorScheme::palette(WindowColorScheme::Scheme::dark)
                                      : WindowColorScheme::palette(WindowColorScheme::Scheme::light));
    }
    // Runs on an early return from a failed check as well, so one row's desktop does not leak into
    // the next.
    ~DesktopPalette() { QApplication::setPalette(m_saved); }

private:
    QPalette m_saved;
};

// The regions of one surface, read from one picture of its window: each
// label's text, each button's text or symbol, each tick box's box, the
// chosen segment of a segmented row.
// Every failing region on a line of its own, then one failure for the row.
void reportEach(const QStringList &failures)
{
    for (const QString &failure : failures)
        qInfo().noquote() << "illegible:" << failure;
    // QVERIFY2 returns from this helper and not from the test that called it. Callers therefore
    // make it their last step, or return straight after it as the welcome sheet's branch does.
    QVERIFY2(failures.isEmpty(), qPrintable(u"%1 illegible regions"_qs.arg(failures.size())));
}

// The window's picture at `scale`: 2 is as it shows at 200 %.
QImage pictureAt(QWidget *window, qreal scale)
{
    // At scale 1 the widget's own grab is enough. Other scales need the painting itself done at
    // the larger size, since enlarging a finished picture would invent blended colours that the
    // window never shows.
    if (scale == 1)
        return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // A 700 by 500 window at scale 2 gets 1400 by 1000 pixels. With the device pixel ratio set to
    // 2, render() still paints in the window's logical coordinates and fills the whole image. A
    // new QImage holds undefined pixels, hence the fill before painting.
    QImage image(window->size() * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(window->palette().color(QPalette::Window));
    window->render(&image);
    // From here on the picture is treated as plain pixels. Rectangles are multiplied by scaledBy()
    // before they are looked up, so the ratio must not be applied a second time.
    image.setDevicePixelRatio(1);
    return image;
}

QRect scaledBy(const QRect &rect, qreal scale)
{
    // Works from the corner and the size, not from QRect's right and bottom, which are one less
    // than left plus width and top plus height and would scale wrongly. A 120 by 20 rectangle at
    // (10, 4) becomes 240 by 40 at (20, 8) at scale 2.
    return QRectF(QPointF(rect.topLeft()) * scale, QSizeF(rect.size()) * scale).toRect();
}

// Holds one picture of one window, taken when the object is made, and reads regions from it on
// request. Widget positions are looked up at the time of each check, so the window must not
// scroll, resize or change page between construction and the last check; make a new object after
// such a change.
class RegionChecks {
public:
    // The scale is both the size at which the picture is painted and the factor for every
    // rectangle looked up in it, so checks keep passing logical widget coordinates whatever the
    // scale.
    explicit RegionChecks(QWidget *window, qreal scale = 1)
        : m_window(window), m_scale(scale), m_image(pictureAt(window, scale))
    {
    }
    // From a picture of `window` at 1× already taken.
    RegionChecks(QWidget *window, const QImage &picture) : m_window(window), m_scale(1), m_image(picture) {}

    // `withSegments`: rows of choices (the settings panes' segmented rows)
    // must show the chosen one.
    QStringList checkAll(QWidget *root, const QString &surface, bool withSegments = false)
    {
        // Walks the widgets below the root and picks a region and a minimum by kind of widget:
        // text against textMinimum, symbols and outlines against iconMinimum. Kinds that match no
        // branch are passed over, so text that a view paints itself needs textAt().
        QStringList failures;
        int checked = 0;
        // Maps the widget's rectangle to the window, scales it to the picture and measures it. The
        // count goes up whether the region passes or not, because it serves to prove that
        // something was looked at.
        const auto check = [&](const QString &what, QWidget *widget, const QRect &rect, double minimum) {
            const Measured measured = measure(m_image, scaledBy(inWindow(widget, rect), m_scale));
            ++checked;
            if (measured.ratio < minimum)
                failures.append(surface + u": "_qs + describe(what, measured));
        };
        // findChildren() leaves out the widget it is called on, so the root is added by hand;
        // without that, a root that is itself a label or a button would go unmeasured.
        QList<QWidget *> widgets = root->findChildren<QWidget *>();
        widgets.append(root);
        for (QWidget *widget : widgets) {
            if (!wholeOnScreen(widget))
                continue;
            // The order of the casts matters from here on: QCheckBox is also a QAbstractButton, so
            // it has to be tried before the button branch, or its box would never be measured
            // apart from its text.
            if (auto *label = qobject_cast<QLabel *>(widget)) {
                if (!label->text().trimmed().isEmpty() && label->pixmap().isNull()) {
                    // The whole contents rectangle is measured, so a long or wrapped text is
                    // judged as one area. The name in the message is cut to 40 characters to keep
                    // the line readable.
                    check(u"label \"%1\""_qs.arg(label->text().left(40)), label, label->contentsRect(), ColorContrast::textMinimum);
                } else if (const QPixmap pixmap = label->pixmap(); !pixmap.isNull()) {
                    // A symbol shown as a picture, where the label places it.
                    const QRect drawn = QStyle::alignedRect(label->layoutDirection(), label->alignment(),
                                                            pixmap.deviceIndependentSize().toSize(), label->contentsRect());
                    check(u"symbol \"%1\""_qs.arg(label->accessibleName()), label, drawn, ColorContrast::iconMinimum);
                }
            } else if (auto *box = qobject_cast<QCheckBox *>(widget)) {
                // The style decides where the box and the text of a tick box lie, so both places
                // are asked of it through an option filled in from the widget, rather than assumed
                // from the left edge.
                QStyleOptionButton option;
                option.initFrom(box);
                const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
                // The box against the row around it, so an unticked box shows.
                check(u"tick box of \"%1\""_qs.arg(box->text()), box, indicator.adjusted(-3, -3, 3, 3), ColorContrast::iconMinimum);
                // The text is measured apart from the box: together, a strongly drawn tick could
                // hide a text that is too faint.
                const QRect text = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
                if (!box->text().isEmpty())
                    check(u"tick box text \"%1\""_qs.arg(box->text()), box, text, ColorContrast::textMinimum);
            } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
                // A field's clear button shows only once it holds text.
                if (auto *field = qobject_cast<QLineEdit *>(button->parentWidget()); field && field->text().isEmpty()
                    && qobject_cast<QToolButton *>(button) && static_cast<QToolButton *>(button)->defaultAction()
                    && static_cast<QToolButton *>(button)->defaultAction()->objectName() == u"_q_qlineeditclearaction"_qs)
                    continue;
                // Buttons that show a symbol usually have no text, so the accessible name comes
                // first in messages and the text is the fallback.
                const QString what = button->accessibleName().isEmpty() ? button->text() : button->accessibleName();
                // A well's swatch shows the user's colour, which reads as it
                // may; an emoji is a picture in the font's own colours.
                if (button->objectName() == u"colorWell"_qs || EmojiPresentation::isEmojiPresentationText(button->text()))
                    continue;
                if (!button->icon().isNull()) {
                    // The area is the smallest of the icon size, 16 by 16 and the button itself.
                    // An icon size of 24 on a 20 by 20 button gives 16 by 16 around the centre.
                    // Keeping to the middle leaves the button's border out, which could otherwise
                    // pass for the symbol. A button with an icon is judged by its icon, even if it
                    // has text too.
                    const QSize icon = button->iconSize().boundedTo(QSize(16, 16)).boundedTo(button->size());
                    check(u"symbol of \"%1\""_qs.arg(what), button, QRect(button->rect().center() - QPoint(icon.width() / 2, icon.height() / 2), icon),
                          ColorContrast::iconMinimum);
                } else if (!button->text().trimmed().isEmpty()) {
                    // Two pixels are taken off each side so that the button's frame is not
                    // mistaken for the ink of its text.
                    check(u"button \"%1\""_qs.arg(what), button, button->rect().adjusted(2, 2, -2, -2), ColorContrast::textMinimum);
                } else if (qobject_cast<SettingsColorWell *>(button)) {
                    // The well's top edge against what lies above it (its
                    // colour fills the middle).
                    check(u"edge of colour well \"%1\""_qs.arg(what), button, QRect(-3, -3, button->width() + 6, 6),
                          ColorContrast::iconMinimum);
                } else if (qobject_cast<InspectorControls::TileButton *>(button) || qobject_cast<BrainMapSymbolButton *>(button)) {
                    // A tile without a title, or a symbol button, paints its symbol in its middle.
                    const QSize symbol = QSize(16, 16).boundedTo(button->size() - QSize(6, 6));
                    // Neither type hands its symbol over as an icon or a text, so the place is
                    // worked out from the size: at most 16 by 16, and at least 3 pixels clear of
                    // each edge. A button of 20 by 18 gives 14 by 12.
                    check(u"symbol of \"%1\""_qs.arg(what), button,
                          QRect(button->rect().center() - QPoint(symbol.width() / 2, symbol.height() / 2), symbol),
                          ColorContrast::iconMinimum);
                }
            }
        }
        // Comparing segments is left to the caller to ask for, since a button group elsewhere need
        // not mark its chosen button by its fill. These comparisons do not add to the count tested
        // next.
        if (withSegments)
            failures += checkSegments(root, surface);
        // Without this, a surface that was hidden, clipped or still empty would pass with no
        // failures at all.
        if (checked == 0)
            failures.append(surface + u": nothing measured"_qs);
        return failures;
    }

private:
    // Shown whole and usable: a control that is off may read fainter.
    bool wholeOnScreen(QWidget *widget) const
    {
        // A widget must belong to the pictured window, be shown and enabled, and be at least 8 by
        // 6 pixels. The last test compares what is visible with the full rectangle, so a label
        // half scrolled out of its area is skipped rather than measured on pixels that belong to
        // something else. forEachScreenful() gives such a widget another chance further down.
        return widget->window() == m_window && widget->isVisibleTo(m_window) && widget->isEnabled() && widget->width() >= 8
               && widget->height() >= 6
               && widget->visibleRegion().boundingRect() == widget->rect();
    }

    // A row of checkable segments: the chosen one's fill stands out from the others'.
public:
    // Text drawn in a view without labels (a note preview, the script): its
    // line at `rect` of `widget`.
    Measured textAt(QWidget *widget, const QRect &rect) const
    {
        // The rectangle is in the given widget's coordinates. For a scrolling view that means
        // passing the viewport, because cursor and item rectangles are relative to it and not to
        // the frame around it.
        return measure(m_image, scaledBy(inWindow(widget, rect), m_scale));
    }

private:
    // Compares the chosen button of each group with every other button of that group that is whole
    // on screen. Groups without a checked button are skipped, as there is no choice to show.
    QStringList checkSegments(QWidget *root, const QString &surface)
    {
        QStringList failures;
        for (QButtonGroup *group : root->findChildren<QButtonGroup *>()) {
            QAbstractButton *chosen = group->checkedButton();
            if (!chosen || !wholeOnScreen(chosen))
                continue;
            for (QAbstractButton *other : group->buttons()) {
                if (other == chosen || !wholeOnScreen(other))
                    continue;
                // The ground of a segment is its fill, as the fill covers more pixels than the
                // label does. Insetting by 2 keeps the outline out. The two fills are then
                // compared with each other, so both labels may read well and the pair still fail
                // because the choice cannot be seen.
                const QColor chosenFill = textAt(chosen, chosen->rect().adjusted(2, 2, -2, -2)).ground;
                const QColor otherFill = textAt(other, other->rect().adjusted(2, 2, -2, -2)).ground;
                const double ratio = ColorContrast::ratio(chosenFill, otherFill);
                if (ratio < ColorContrast::iconMinimum)
                    failures.append(surface + u": chosen segment \"%1\" %2 beside \"%3\" %4 is %5:1"_qs.arg(
                                        chosen->text(), chosenFill.name(), other->text(), otherFill.name(), QString::number(ratio, 'f', 2)));
            }
        }
        return failures;
    }

    // Not owned: the window has to outlive this object. It is also compared with each widget's own
    // window, so that a dialog parented to the window is not looked up in a picture that does not
    // show it.
    QWidget *m_window;
    qreal m_scale;
    // Never taken anew. Each further look at a changed window needs another RegionChecks.
    QImage m_image;
};

// Runs `check` on `part` as it first shows, then on each further screenful
// where it lies in a scroll area, scrolled back to the top first.
void forEachScreenful(QWidget *part, const std::function<void(int screenful)> &check)
{
    // A scroll area inside the part is preferred. Failing that, the search climbs from the part
    // itself through its parents, which lets a caller pass a page or a single tile and still have
    // the area around it scrolled.
    QScrollArea *scroller = part->findChild<QScrollArea *>();
    for (QWidget *around = part; around && !scroller; around = around->parentWidget())
        scroller = qobject_cast<QScrollArea *>(around);
    QScrollBar *bar = scroller ? scroller->verticalScrollBar() : nullptr;
    if (bar)
        bar->setValue(0);
    // With a maximum of 500 and a page step of 300 the bar stands at 0, 300 and 500, as setValue()
    // stops at the maximum, and the check runs three times with 0, 1 and 2. Without a bar, or with
    // nothing to scroll, it runs once.
    for (int screenful = 0;; ++screenful) {
        // Lets the scroll take effect and the widgets lay themselves out before the check takes
        // its picture.
        QTest::qWait(0);
        check(screenful);
        // Read after the check on purpose: laying out the content while it is measured can change
        // the bar's maximum.
        if (!bar || bar->value() >= bar->maximum())
            break;
        bar->setValue(bar->value() + bar->pageStep());
    }
}

// Renders the window of `control` with the focus nowhere in it, then with
// the focus given by `give` (a Tab onto the control unless given), and says
// what is wrong when the focus does not show at `place` of the control (where
// the focus has gone: a list's current row): too few of its pixels change by
// 3:1.
QString focusUnseen(QWidget *control, const std::function<QRect()> &place, const QString &what,
                    const std::function<void()> &give = {})
{
    // Returns an empty string when the focus shows and a message otherwise, so callers test for
    // emptiness. The control's window has to be able to become active, since a widget gets the
    // focus only in an active window.
    QWidget *window = control->window();
    // As after a Tab; a command given instead (a key of the menus) does not
    // count on an earlier one.
    window->setAttribute(Qt::WA_KeyboardFocusChange, !give);
    // Takes the focus away from whatever holds it, which may be the control itself. Otherwise both
    // pictures would show it focused and no change would be found.
    if (QWidget *focused = window->focusWidget())
        focused->clearFocus();
    QTest::qWait(0);
    const QImage unfocused = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (give)
        give();
    else
        control->setFocus(Qt::TabFocusReason);
    // The focus may arrive later than the call, above all when it comes by way of a command. A
    // control that never gets it is reported as such instead of being measured without it.
    if (!QTest::qWaitFor([control] { return control->hasFocus(); }))
        return what + u": never took the focus"_qs;
    QTest::qWait(0);
    const QImage focused = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The place is asked for only now because giving the focus can itself choose the current row;
    // a rectangle worked out earlier could be that of another row or empty. It is in the control's
    // coordinates, so rectangles taken from a viewport must be shifted first.
    const RenderChecks::FocusChange change = RenderChecks::focusChange(unfocused, focused, inWindow(control, place()));
    if (change.shows())
        return {};
    // The picture is written for failures alone, with the description made fit for a file name by
    // turning each run of non-letters into one hyphen.
    renderToPng(window, u"focus-unseen-"_qs + QString(what).replace(QRegularExpression(u"[^A-Za-z]+"_qs), u"-"_qs));
    return u"%1: %2 pixels change by 3:1 with the focus, %3 needed"_qs.arg(what).arg(change.changed).arg(change.needed);
}

} // namespace

// Each test builds its own application in local variables, and their order matters: the
// interaction recorder first, then the application, then a guard that closes the windows.
// Destruction runs the other way, so the windows are gone before the application they belong to,
// also when a check returns early. Qt Test pairs each test with the function of the same name
// ending in _data.
class ThemeLegibilityTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before every data row, not just once per test, so a theme or editor mode stored by one
    // row is cleared before the next builds its application.
    void init() { TestEnvironment::instance().resetDefaults(); }
    // Runs after a failed row too, and catches windows left open by a row that ended before its
    // own guard was set up.
    void cleanup() { closeAllWindows(); }

    // Four themes, two desktops and glass on or off make sixteen rows. The desktop varies on its
    // own because a control that takes its colours from the desktop instead of the theme shows up
    // when the two disagree, such as a light theme on a dark desktop.
    void everySurfaceReadsInEveryTheme_data()
    {
        QTest::addColumn<Theme>("theme");
        QTest::addColumn<bool>("darkDesktop");
        QTest::addColumn<bool>("glass");
        for (const auto &[name, theme] : allThemes) {
            for (const bool darkDesktop : {false, true}) {
                for (const bool glass : {false, true}) {
                    QTest::addRow("%s, %s desktop, glass %s", name, darkDesktop ? "dark" : "light", glass ? "on" : "off")
                        << theme << darkDesktop << glass;
                }
            }
        }
    }

    // The starter project as a new user first sees it, with a shape added to
    // its note: every text reads at 4.5:1 on what it is drawn on, every
    // toolbar icon at 3:1, and the window is as dark or light as the theme.
    void everySurfaceReadsInEveryTheme()
    {
        QFETCH(Theme, theme);
        QFETCH(bool, darkDesktop);
        QFETCH(bool, glass);
        // Set before the application is created, so that it starts up on this palette as it would
        // on a real desktop of that kind.
        const DesktopPalette desktop(darkDesktop);
        RecordingUserInteraction interaction;
        QuillsteadApp app;
        // Applied after the application exists and before its first window does, so the window is
        // built in the theme rather than switched to it.
        const bool darkTheme = applyTheme(theme);
        SceneWindow *window = app.showInitialWindows();
        const auto closeFirst = qScopeGuard(closeAllWindows);
        QVERIFY(openStarterProjectNote(app, window));
        // After the project's own pane settings are in place, as a user would.
        UserDefaults &defaults = UserDefaults::standard();
        // The overall switch and the three per-pane switches are set together, and the opacity is
        // written in both cases, so rows with glass on and off differ in the switches alone.
        defaults.setBool(u"settings.appearance.quill.enabled"_qs, glass);
        for (const QString &pane : {u"binder"_qs, u"editor"_qs, u"inspector"_qs}) {
            defaults.setBool(u"settings.appearance.quill."_qs + pane, glass);
            defaults.setDouble(u"settings.appearance.quill.opacity."_qs + pane, 0.92);
        }
        auto *root = window->findChild<RootContentView *>();
        auto *pane = root->workspace()->findChild<EditorPaneView *>();
        QuillsteadTextView *text = pane->editor()->textView();
        QTRY_VERIFY(!text->toPlainText().isEmpty());
        // The application's scheme has to follow the theme and not the desktop. It is polled
        // because the change may arrive with a later event; measuring before that would catch the
        // old colours.
        QTRY_COMPARE(WindowColorScheme::applicationScheme(),
                     darkTheme ? WindowColorScheme::Scheme::dark : WindowColorScheme::Scheme::light);

        // Shapes live beside rich text only.
        defaults.setString(u"settings.editor.mode"_qs, u"Rich Text"_qs);
        QTRY_COMPARE(text->editorMode(), u"Rich Text"_qs);
        const QUuid noteID = app.environment().appState->selectedNote()->id;
        // Sent the way a command reaches the editor, by notification. The note's id travels along,
        // so the shape is added to this note.
        NotificationCenter::defaultCenter().post(AppCommandEvents::insertShape, nullptr,
                                                 {{AppCommandEvents::UserInfoKey::targetNoteID, noteID},
                                                  {AppCommandEvents::UserInfoKey::shapeType, u"rectangle"_qs}});
        NoteShapesLayer *shapes = text->shapesLayer();
        QCOMPARE(shapes->shapes().size(), 1);
        // The words are written straight into the shape's record, past the editor, so
        // shapesDidChange() has to follow for the layer to take them up.
        shapes->shapes().first().text = u"Shape words"_qs;
        shapes->shapesDidChange();
        QTest::qWait(0);

        // The tag "first launch, dark desktop, glass on" becomes
        // "first-launch-dark-desktop-glass-on": a comma and the space after it are one run and
        // give one hyphen.
        const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression(u"[^a-z]+"_qs), u"-"_qs);
        renderToPng(window, u"theme-"_qs + name);
        // One picture serves the checks of the chrome, the binder, the note, the labels and the
        // toolbar. Nothing may change the window until these are done; the tag library and the
        // empty title further down take pictures of their own.
        const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QStringList failures;
        const auto check = [&](const QString &what, QWidget *widget, const QRect &rect, double minimum) {
            const Measured measured = measure(image, inWindow(widget, rect));
            if (measured.ratio < minimum)
                failures.append(describe(what, measured));
        };

        // The window's chrome takes the theme's mode: the toolbar and the binder.
        auto *toolbar = window->findChild<QToolBar *>();
        QVERIFY(toolbar);
        auto *binder = root->workspace()->findChild<BinderListView *>();
        QVERIFY(binder);
        for (QWidget *chrome : std::initializer_list<QWidget *>{toolbar, binder->viewport()}) {
            // Only the ground is used here. A luminance below 0.2 counts as dark, and that must
            // agree with the theme in both directions: a light toolbar in a dark theme fails just
            // as a dark one in a light theme does.
            const Measured surface = measure(image, inWindow(chrome, chrome->rect()));
            QVERIFY2((ColorContrast::relativeLuminance(surface.ground) < 0.2) == darkTheme,
                     qPrintable(chrome->objectName() + u" "_qs + surface.ground.name()));
        }

        // Binder rows: the title after the icon.
        QVERIFY(binder->model()->rowCount() >= 2);
        for (int row = 0; row < binder->model()->rowCount(); ++row) {
            const QRect rowRect = binder->visualRect(binder->model()->index(row, 0));
            if (rowRect.isEmpty())
                continue;
            // Forty pixels are skipped to get past the icon, and the width stops 4 pixels short of
            // the row's right edge. A row 150 wide gives min(120, 106), so 106 pixels; a row 300
            // wide gives 120. An icon left in the area could lend its colour to a title that is
            // too faint.
            check(u"binder row %1"_qs.arg(row), binder->viewport(),
                  QRect(rowRect.left() + 40, rowRect.top() + 2, std::min(120, rowRect.width() - 44), rowRect.height() - 4),
                  ColorContrast::textMinimum);
        }

        // The note's first line and the shape's text.
        const QRect firstLine = text->cursorRect(QTextCursor(text->document()));
        // The cursor's rectangle at the start of the document gives the line's place and height,
        // but it is only as wide as a caret. The strip is therefore widened to 240 pixels to take
        // in the first words.
        check(u"note body"_qs, text->viewport(), QRect(firstLine.left(), firstLine.top(), 240, firstLine.height()),
              ColorContrast::textMinimum);
        const QRectF frame = shapes->shapes().first().frame();
        // The frame is in document coordinates and the measuring needs viewport ones, so the
        // document point at the viewport's corner is taken off. With the text scrolled down by
        // 100, a shape at 160 lies at 60 in the viewport.
        const QPointF origin = frame.topLeft() - text->documentPoint(QPointF());
        // Inset by 10 at the sides and 4 at the top, and 22 high: the first line of the shape's
        // text without its outline, which could otherwise count as the ink.
        check(u"shape text"_qs, text->viewport(),
              QRectF(origin + QPointF(10, 4), QSizeF(frame.width() - 20, 22)).toRect(),
              ColorContrast::textMinimum);

        // Every label of the inspector and the status bar.
        QList<QLabel *> labels = root->workspace()->findChild<InspectorView *>()->findChildren<QLabel *>();
        labels += root->workspace()->findChild<EditorStatusBar *>()->findChildren<QLabel *>();
        int labelsChecked = 0;
        for (QLabel *label : labels) {
            if (!label->isVisibleTo(window) || label->text().trimmed().isEmpty() || label->width() < 8)
                continue;
            check(u"label \"%1\""_qs.arg(label->text().left(30)), label, label->contentsRect(), ColorContrast::textMinimum);
            ++labelsChecked;
        }
        // The loops above skip what is hidden, empty or too narrow, so a minimum count proves that
        // the inspector and the status bar were really on show.
        QVERIFY(labelsChecked >= 2);

        // The main toolbar's icons.
        int iconsChecked = 0;
        for (QToolButton *button : toolbar->findChildren<QToolButton *>()) {
            if (!button->isVisibleTo(window) || button->icon().isNull() || !button->isEnabled())
                continue;
            // The middle 18 by 18 pixels of the button, 9 to each side of its centre, which leaves
            // a hover or pressed outline near the edge out of the measurement.
            const QRect icon(button->rect().center() - QPoint(9, 9), QSize(18, 18));
            check(u"toolbar icon \"%1\""_qs.arg(button->toolTip()), button, icon, ColorContrast::iconMinimum);
            ++iconsChecked;
        }
        QVERIFY(iconsChecked > 3);

        // The tag library, open on a tag of the note: the row's filter,
        // rename and delete symbols read at 3:1, delete in red.
        app.environment().appState->updateNoteTags(noteID, {u"Draft"_qs});
        defaults.setBool(u"settings.inspector.documentTagLibraryExpanded"_qs, true);
        auto *inspector = root->workspace()->findChild<InspectorView *>();
        inspector->setPrimaryTab(InspectorPrimaryTab::document);
        InspectorTagsSection *tags = inspector->documentTab()->tags();
        // The row is built after the library is opened through its stored setting, so it is looked
        // up anew on each try. The pointer is kept only once the row exists and is shown.
        QTRY_VERIFY(tags->libraryRow(u"Draft"_qs) && tags->libraryRow(u"Draft"_qs)->isVisibleTo(window));
        QWidget *tagRow = tags->libraryRow(u"Draft"_qs);
        inspector->findChild<QScrollArea *>()->ensureWidgetVisible(tagRow);
        QTest::qWait(0);
        renderToPng(window, u"theme-tags-"_qs + name);
        // Needed afresh: the earlier picture was taken before the tag was added, the tab changed
        // and the inspector scrolled.
        const QImage withTags = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (const QString &symbol : {u"filterButton"_qs, u"renameButton"_qs, u"deleteButton"_qs}) {
            auto *button = tagRow->findChild<QToolButton *>(symbol);
            const QRect icon(button->rect().center() - QPoint(7, 7), QSize(14, 14));
            const Measured measured = measure(withTags, inWindow(button, icon));
            if (measured.ratio < ColorContrast::iconMinimum)
                failures.append(describe(u"tag library "_qs + symbol, measured));
            // Red has to be more than twice the stronger of green and blue. For #d03030 that is
            // 208 against 96, which passes; for #c07060 it is 192 against 224, which is reported.
            // This is separate from the contrast check, as a symbol can read well and still have
            // lost its colour.
            if (symbol == u"deleteButton"_qs && measured.ink.red() <= 2 * std::max(measured.ink.green(), measured.ink.blue()))
                failures.append(u"tag library delete is not red: "_qs + measured.ink.name());
        }
        // The tag's name and its count on the count's capsule.
        for (const QString &part : {u"nameButton"_qs, u"countBadge"_qs}) {
            auto *widget = tagRow->findChild<QWidget *>(part);
            const Measured measured = measure(withTags, inWindow(widget, widget->rect().adjusted(2, 2, -2, -2)));
            if (measured.ratio < ColorContrast::textMinimum)
                failures.append(describe(u"tag library "_qs + part, measured));
        }
        // The note's tag chip: its remove symbol on the chip's tinted capsule.
        QWidget *chip = tags->findChild<QWidget *>(u"tagChip:Draft"_qs);
        QVERIFY(chip && chip->isVisibleTo(window));
        QToolButton *remove = nullptr;
        // Found by accessible name, since the chip can hold other buttons, and the name carries
        // the tag it removes.
        for (QToolButton *button : chip->findChildren<QToolButton *>()) {
            if (button->accessibleName() == u"Remove Draft"_qs)
                remove = button;
        }
        QVERIFY(remove);
        const Measured removeSymbol = measure(withTags, inWindow(remove, remove->rect()));
        if (removeSymbol.ratio < ColorContrast::iconMinimum)
            failures.append(describe(u"tag chip remove"_qs, removeSymbol));

        // A new note's empty title shows its placeholder, "Title", on the page.
        app.environment().appState->createNote(QString(), std::nullopt);
        QTextEdit *title = root->workspace()->findChild<EditorTitleLine *>()->editor()->textView();
        QTRY_VERIFY(title->isVisible() && title->toPlainText().isEmpty());
        QCOMPARE(title->placeholderText(), u"Title"_qs);
        QTest::qWait(0);
        // As wide as the word itself plus 12 pixels, so the sample holds the placeholder and a
        // little page around it. The title has the editor's own font, which is why the width is
        // computed from it.
        const QRect placeholder(0, 0, QFontMetrics(title->font()).horizontalAdvance(u"Title"_qs) + 12, title->viewport()->height());
        // Grabs just this strip, so the picture's own rectangle is the area to measure and no
        // mapping is needed afterwards.
        const QImage untitled = window->grab(inWindow(title->viewport(), placeholder)).toImage().convertToFormat(QImage::Format_RGB32);
        const Measured titlePlaceholder = measure(untitled, untitled.rect());
        if (titlePlaceholder.ratio < ColorContrast::textMinimum)
            failures.append(describe(u"title placeholder"_qs, titlePlaceholder));
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u"\n"_qs)));
    }

    // Four themes, two desktops and six surfaces make 48 rows, one surface to each, so a failure
    // names the window it belongs to and a surface that cannot be opened does not hide the others.
    void everyWindowReadsInEveryTheme_data()
    {
        QTest::addColumn<Theme>("theme");
        QTest::addColumn<bool>("darkDesktop");
        QTest::addColumn<Surface>("surface");
        const std::pair<const char *, Surface> surfaces[] = {{"settings", Surface::settings},
                                                             {"side pane", Surface::sidePane},
                                                             {"inspector text tab", Surface::inspectorText},
                                                             {"welcome sheet", Surface::welcome},
                                                             {"teleprompter", Surface::teleprompter},
                                                             {"quick settings", Surface::quickSettings}};
        for (const auto &[themeName, theme] : allThemes) {
            for (const bool darkDesktop : {false, true}) {
                for (const auto &[surfaceName, surface] : surfaces)
                    QTest::addRow("%s, %s desktop, %s", themeName, darkDesktop ? "dark" : "light", surfaceName)
                        << theme << darkDesktop << surface;
            }
        }
    }

    // Each window a new user meets, in each theme on each desktop palette,
    // measured from its pixels region by region: every text at 4.5:1 on what
    // it is drawn on, every symbol and every control's outline at 3:1, an
    // unticked box as a box, the chosen segment told from the others.
    void everyWindowReadsInEveryTheme()
    {
        QFETCH(Theme, theme);
        QFETCH(bool, darkDesktop);
        QFETCH(Surface, surface);
        const DesktopPalette desktop(darkDesktop);
        RecordingUserInteraction interaction;
        QuillsteadApp app;
        applyTheme(theme);
        SceneWindow *window = app.showInitialWindows();
        const auto closeFirst = qScopeGuard(closeAllWindows);
        auto *root = window->findChild<RootContentView *>();
        const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression(u"[^a-z]+"_qs), u"-"_qs);
        QStringList failures;
        // Takes a new picture on every call, so it can be used again after a change of page. The
        // chosen segment is compared for Settings alone, where the rows of choices are.
        const auto checkSurface = [&](QWidget *top, const QString &what) {
            QTest::qWait(0);
            renderToPng(top->window(), u"legibility-"_qs + name + u"-"_qs + what);
            failures += RegionChecks(top->window()).checkAll(top, what, surface == Surface::settings);
        };
        const auto checkText = [&](QWidget *view, const QRect &line, const QString &what) {
            const Measured measured = RegionChecks(view->window()).textAt(view, line);
            if (measured.ratio < ColorContrast::textMinimum)
                failures.append(describe(what, measured));
        };

        // The welcome sheet belongs to the projects browser, which is on show before a project is
        // opened. It therefore has to be measured ahead of the starter project, and the test ends
        // here for this surface.
        if (surface == Surface::welcome) {
            QTRY_VERIFY(root->projectsBrowser() && root->projectsBrowser()->welcomeSheet());
            WelcomeToQuillsteadSheet *sheet = root->projectsBrowser()->welcomeSheet();
            QTRY_VERIFY(sheet->isVisible());
            checkSurface(sheet, u"welcome"_qs);
            reportEach(failures);
            return;
        }
        QVERIFY(openStarterProjectNote(app, window));
        AppState *appState = app.environment().appState;
        switch (surface) {
        case Surface::settings: {
            SceneWindow *settings = app.windows().open(SceneIdentifiers::settings);
            QVERIFY(settings && QTest::qWaitForWindowExposed(settings));
            // Tall enough to show each pane whole, every row measured.
            settings->resize(960, 2600);
            auto *view = settings->findChild<SettingsView *>();
            // Each pane is selected before it is measured, because a page that is not the current
            // one is hidden and would give nothing to measure. The raw value becomes part of a
            // file name, hence the hyphens for spaces.
            for (const SettingsPane pane : {SettingsPane::appearance, SettingsPane::editor, SettingsPane::binder, SettingsPane::tags}) {
                view->selectPane(pane);
                checkSurface(view->page(pane), SettingsPanes::rawValue(pane).replace(u' ', u'-'));
            }
            // Each pane's symbol in the list beside them, the chosen one's too.
            QListWidget *sidebar = view->sidebar();
            const RegionChecks shown(settings);
            for (int row = 0; row < sidebar->count(); ++row) {
                const QRect item = sidebar->visualItemRect(sidebar->item(row));
                // The first 26 pixels of the row, which hold the symbol. The pane's name lies to
                // the right and is left out, or its text would be taken for the symbol's ink.
                const Measured symbol = shown.textAt(sidebar->viewport(), QRect(item.left(), item.top(), 26, item.height()));
                if (symbol.ratio < ColorContrast::iconMinimum)
                    failures.append(describe(u"Settings pane symbol "_qs + sidebar->item(row)->text(), symbol));
            }
            break;
        }
        case Surface::sidePane: {
            // A note with a link, opened in the binder's side pane.
            appState->createNote(u"A link to example"_qs,
                                 QByteArray("{\\rtf1\\ansi A link to {\\field{\\*\\fldinst HYPERLINK \"https://example.com\"}"
                                            "{\\fldrslt example}}}"));
            const QUuid linked = appState->selectedNote()->id;
            NotificationCenter::defaultCenter().post(AppCommandEvents::openNoteInBinderPane, nullptr,
                                                     {{AppCommandEvents::UserInfoKey::paneNoteID, linked}});
            PaneReadOnlyNoteView *preview = nullptr;
            QTRY_VERIFY((preview = root->workspace()->findChild<PaneReadOnlyNoteView *>()) && preview->isVisible());
            QTest::qWait(50);
            checkSurface(preview->parentWidget(), u"side-pane"_qs);
            auto *text = preview->findChild<QTextEdit *>();
            QVERIFY(text);
            // The cursor returned by find() has its position at the end of the match and its
            // anchor at the start. The check after it makes sure that the word really came through
            // as a link and not as plain text.
            const QTextCursor link = text->document()->find(u"example"_qs);
            QVERIFY(!link.isNull() && link.charFormat().isAnchor());
            const QRect start = text->cursorRect(QTextCursor(text->document()->findBlock(link.selectionStart())));
            // Covers the end of the link: from 40 pixels left of the caret after the word to 4
            // pixels right of it. With the caret at 150 that is 110 to 154. The top and the height
            // come from the start of the paragraph, which holds this one line.
            checkText(text->viewport(), QRect(text->cursorRect(link).right() - 40, start.top(), 44, start.height()),
                      u"side pane link"_qs);
            break;
        }
        case Surface::inspectorText: {
            // The formatting controls are for rich text.
            UserDefaults::standard().setString(u"settings.editor.mode"_qs, u"Rich Text"_qs);
            auto *inspector = root->workspace()->findChild<InspectorView *>();
            inspector->setPrimaryTab(InspectorPrimaryTab::text);
            // The tab's controls may not exist yet when it is chosen, so the wait looks for one
            // known button, by object name or by accessible name. The search is repeated on each
            // try because the buttons can be created in between.
            QTRY_VERIFY(inspector->findChild<QAbstractButton *>(u"Align Left"_qs) || [inspector] {
                for (QAbstractButton *button : inspector->findChildren<QAbstractButton *>()) {
                    if (button->accessibleName() == u"Align Left"_qs && button->isVisible())
                        return true;
                }
                return false;
            }());
            QTest::qWait(50);
            checkSurface(inspector, u"inspector-text"_qs);
            break;
        }
        case Surface::teleprompter: {
            TeleprompterController *teleprompter = app.environment().teleprompter;
            teleprompter->addFile(appState->selectedNote()->id, 100);
            // The file is opened by the id it got in the teleprompter's library, not by the note's
            // id, so it has to be added there first.
            NotificationCenter::defaultCenter().post(AppCommandEvents::openTeleprompterFile, nullptr,
                                                     {{AppCommandEvents::UserInfoKey::teleprompterFileID,
                                                       teleprompter->library().files.first().id}});
            TeleprompterView *prompter = nullptr;
            QTRY_VERIFY((prompter = root->workspace()->findChild<TeleprompterView *>()) && prompter->isVisible());
            QTest::qWait(50);
            checkSurface(prompter, u"teleprompter"_qs);
            // The script's first line, at the reading height.
            TeleprompterScrollingTextView *script = prompter->scrollingView();
            const QRect first = script->characterRect(0).toAlignedRect();
            QVERIFY(first.isValid());
            // The strip is 300 wide but is cut to the viewport: in a narrow pane it would
            // otherwise reach into a neighbour and pick up colours that are not the script's.
            checkText(script->viewport(), QRect(first.left(), first.top(), 300, first.height()).intersected(script->viewport()->rect()),
                      u"teleprompter script"_qs);
            break;
        }
        case Surface::quickSettings: {
            app.environment().quickSettings->togglePane(QuickSettingsPane::editor);
            PaneQuickSettingsPanel *panel = nullptr;
            QTRY_VERIFY((panel = window->findChild<PaneQuickSettingsPanel *>()) && panel->isVisible());
            QTest::qWait(50);
            checkSurface(panel, u"quick-settings"_qs);
            break;
        }
        // Handled before the switch, which is never reached for this surface. The case keeps the
        // list of values complete.
        case Surface::welcome:
            break;
        }
        reportEach(failures);
    }

    // Eight rows: four themes on two desktops.
    void keyboardFocusRingShowsInEveryTheme_data()
    {
        QTest::addColumn<Theme>("theme");
        QTest::addColumn<bool>("darkDesktop");
        for (const auto &[name, theme] : allThemes) {
            for (const bool darkDesktop : {false, true})
                QTest::addRow("%s, %s desktop", name, darkDesktop ? "dark" : "light") << theme << darkDesktop;
        }
    }

    // Tabbing onto the main window's round and painted buttons, every button
    // of the panes' bottom rails among them, rings them in a colour that
    // stands 3:1 from what lies behind the ring (the same pixels with the
    // focus elsewhere: a rail painted in a colour of the theme's) and from its
    // halo, on each of its four sides.
    void keyboardFocusRingShowsInEveryTheme()
    {
        QFETCH(Theme, theme);
        QFETCH(bool, darkDesktop);
        const DesktopPalette desktop(darkDesktop);
        RecordingUserInteraction interaction;
        QuillsteadApp app;
        applyTheme(theme);
        SceneWindow *window = app.showInitialWindows();
        const auto closeFirst = qScopeGuard(closeAllWindows);
        QVERIFY(openStarterProjectNote(app, window));
        // Keyboard focus exists only in the active window, so every check below depends on this.
        QVERIFY(QTest::qWaitForWindowActive(window));

        // The list starts with one control of each painted kind. The rails' buttons and a single
        // toolbar button are added below; one stands for the toolbar, as the loop stops at the
        // first that can be used.
        QList<QWidget *> controls{window->findChild<ToolbarQuickSettingsBubble *>(),
                                  window->findChild<InspectorTabPicker *>()->button(1)};
        int railButtons = 0;
        for (PaneBottomRail *rail : window->findChildren<PaneBottomRail *>()) {
            for (QAbstractButton *button : rail->findChildren<QAbstractButton *>()) {
                if (button->isVisibleTo(window)) {
                    controls.append(button);
                    ++railButtons;
                }
            }
        }
        // Guards against rails that are hidden or not yet filled, where the loop would add nothing
        // and the test would still pass.
        QVERIFY(railButtons >= 6);
        for (QToolButton *button : window->findChild<QToolBar *>()->findChildren<QToolButton *>()) {
            if (button->isVisibleTo(window) && button->isEnabled()) {
                controls.append(button);
                break;
            }
        }
        QStringList failures;
        const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression(u"[^a-z]+"_qs), u"-"_qs);
        const auto inWindow = [window](const QWidget *widget) { return QRect(widget->mapTo(window, QPoint()), widget->size()); };
        for (QWidget *control : std::as_const(controls)) {
            QVERIFY2(control && control->isVisibleTo(window), control ? control->metaObject()->className() : "none");
            // A control that cannot take the focus by Tab has no ring to show, so this is checked
            // first and stops the row with a plain cause.
            QVERIFY(control->focusPolicy() & Qt::TabFocus);
            const QString what = control->accessibleName().isEmpty() ? QString::fromLatin1(control->metaObject()->className())
                                                                      : control->accessibleName();
            if (QWidget *focused = window->focusWidget())
                focused->clearFocus();
            QTest::qWait(0);
            // The control and what lies around it, ring and halo included.
            const QRect read = inWindow(control).adjusted(-8, -8, 8, 8).intersected(window->rect());
            // Renders just this part of the window, with its top left corner at (0, 0) of the
            // image. The "before" and "after" pictures are made by the same call, so their pixels
            // can be compared one to one.
            const auto pixelsAt = [window, read] {
                QImage image(read.size(), QImage::Format_RGB32);
                window->render(&image, QPoint(), QRegion(read));
                return image;
            };
            const QImage behind = pixelsAt();
            // As after a Tab in the window.
            window->setAttribute(Qt::WA_KeyboardFocusChange);
            control->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(control->hasFocus());
            QWidget *ring = window->findChild<QWidget *>(u"KeyboardFocusRing"_qs);
            // One ring may be moved from control to control, so being visible is not enough: it
            // has to surround this control. Without that condition the picture could be taken
            // while the ring is still at the previous one.
            QTRY_VERIFY(ring && ring->isVisible() && inWindow(ring).contains(inWindow(control)));
            QTest::qWait(0);
            const QImage image = pixelsAt();
            // Moves the ring's rectangle from window to picture coordinates. With the picture
            // starting at (92, 42) in the window, a ring at (96, 46) lies at (4, 4) in it.
            const QRect around = inWindow(ring).translated(-read.topLeft());
            for (const QString &fault : RenderChecks::ringFaults(image, behind, around, read.topLeft()))
                failures.append(what + u" ring "_qs + fault);
        }
        renderToPng(window, u"focus-ring-"_qs + name);
        reportEach(failures);
    }

    // Three rows: the first launch's look is skipped, which leaves the themes applied through the
    // library.
    void focusShowsOnEveryControl_data()
    {
        QTest::addColumn<Theme>("theme");
        for (const auto &[name, theme] : allThemes) {
            if (theme != Theme::firstLaunch)
                QTest::addRow("%s", name) << theme;
        }
    }

    // Each control a user reaches by keyboard shows it has the focus: the
    // focused render differs from the unfocused one by 3:1 over at least a
    // two-point outline of it, text fields and list rows included, and the
    // binder's current row from the moment Jump to Binder gives it the focus.
    void focusShowsOnEveryControl()
    {
        QFETCH(Theme, theme);
        RecordingUserInteraction interaction;
        QuillsteadApp app;
        applyTheme(theme);
        SceneWindow *window = app.showInitialWindows();
        const auto closeFirst = qScopeGuard(closeAllWindows);
        QVERIFY(openStarterProjectNote(app, window));
        QVERIFY(QTest::qWaitForWindowActive(window));
        auto *root = window->findChild<RootContentView *>();
        QStringList failures;
        const auto note = [&failures](const QString &failure) {
            if (!failure.isEmpty())
                failures.append(failure);
        };

        auto *binder = root->workspace()->findChild<BinderListView *>();
        QVERIFY(binder && binder->currentIndex().isValid());
        // Returns a function rather than a rectangle, because the current row can change when the
        // focus arrives. Item rectangles are relative to the viewport, so the viewport's offset in
        // the view is added to suit focusUnseen(), which maps from the view itself.
        const auto currentRow = [](QAbstractItemView *view) {
            return [view] { return view->visualRect(view->currentIndex()).translated(view->viewport()->mapTo(view, QPoint())); };
        };
        note(focusUnseen(binder, currentRow(binder), u"binder row after Jump to Binder"_qs,
                         [] { NotificationCenter::defaultCenter().post(AppCommandEvents::focusBinder); }));
        // The list clicked first, which rings nothing: Jump to Binder rings its row.
        {
            QTest::mouseClick(binder->viewport(), Qt::LeftButton, {}, binder->visualRect(binder->currentIndex()).center());
            // The click leaves the list focused by mouse, without the window counting as driven by
            // keyboard. Clearing the attribute makes this certain, so that a ring seen afterwards
            // must come from the command and not from an earlier Tab.
            window->setAttribute(Qt::WA_KeyboardFocusChange, false);
            QTRY_VERIFY(binder->hasFocus());
            QTest::qWait(0);
            const QImage clicked = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
            NotificationCenter::defaultCenter().post(AppCommandEvents::focusBinder);
            QTest::qWait(0);
            // Here the list has the focus in both pictures, so focusUnseen() cannot be used: what
            // must change is the ring alone, between the click and the command.
            const RenderChecks::FocusChange change = RenderChecks::focusChange(
                clicked, window->grab().toImage().convertToFormat(QImage::Format_RGB32), inWindow(binder, currentRow(binder)()));
            if (!change.shows())
                failures.append(u"binder row clicked, then Jump to Binder: %1 pixels change by 3:1, %2 needed"_qs.arg(change.changed).arg(change.needed));
        }

        // The title, edited in place without a frame, is ringed like a field.
        QTextEdit *title = root->workspace()->findChild<EditorTitleLine *>()->editor()->textView();
        note(focusUnseen(title, [title] { return title->rect(); }, u"note title"_qs));
        // Its ring, along the bottom, against the page beside it.
        if (QWidget *ring = window->findChild<QWidget *>(u"KeyboardFocusRing"_qs); ring && ring->isVisible()) {
            const QImage shown = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QRect frame(ring->mapTo(window, QPoint()), ring->size());
            // Two points on one vertical line, 1 and 4 pixels above the frame's last row. A frame
            // with its top at 100 and a height of 40 ends at 139, so rows 138 and 135 are
            // compared: the ring's stroke and the page just inside it.
            const QColor drawn = shown.pixelColor(frame.center().x(), frame.bottom() - 1);
            const QColor page = shown.pixelColor(frame.center().x(), frame.bottom() - 4);
            if (ColorContrast::ratio(drawn, page) < ColorContrast::iconMinimum)
                failures.append(u"note title ring: %1 on %2 is %3:1"_qs.arg(drawn.name(), page.name())
                                    .arg(ColorContrast::ratio(drawn, page), 0, 'f', 2));
        } else {
            failures.append(u"note title: no ring"_qs);
        }

        UserDefaults::standard().setString(u"settings.editor.mode"_qs, u"Rich Text"_qs);
        auto *inspector = root->workspace()->findChild<InspectorView *>();
        inspector->setPrimaryTab(InspectorPrimaryTab::text);
        InspectorControls::EditableStepperRow *size = nullptr;
        QTRY_VERIFY((size = inspector->findChild<InspectorControls::EditableStepperRow *>(u"editableStepperRow:Size"_qs))
                    && size->isVisibleTo(window));
        inspector->findChild<QScrollArea *>()->ensureWidgetVisible(size);
        note(focusUnseen(size->field(), [size] { return size->field()->rect(); }, u"inspector Size"_qs));

        // The binder's search field, drawn by a style sheet of its own.
        BinderSearchControl *searchControl = root->workspace()->findChild<BinderSearchControl *>();
        QVERIFY(searchControl);
        searchControl->expandAndFocus();
        QTRY_VERIFY(searchControl->field()->hasFocus());
        note(focusUnseen(searchControl->field(), [searchControl] { return searchControl->field()->rect(); },
                         u"Search binder"_qs));
        // Folds the search field away again, and waits for it, so that the changed binder header
        // does not carry over into the later checks.
        QTest::keyClick(searchControl->field(), Qt::Key_Escape);
        QTRY_VERIFY(!searchControl->isExpanded());

        // A PDF's pages, in the editor ("PDF pages") and in the binder pane ("PDF").
        const QString source = QDir(TestEnvironment::instance().documents()).filePath(u"focus.pdf"_qs);
        QVERIFY(PdfFixtures::writePdf(source, 3));
        AppState *appState = app.environment().appState;
        const Result<NoteRecord> imported = appState->importPDFFileIntoCurrentProject(source, std::nullopt);
        QVERIFY(imported);
        appState->openNote(imported->id);
        QuillPDFEditorView *pdf = nullptr;
        // The editor pane hands its PDF view out as a general widget that can be null, so it is
        // cast and tried again until the document is loaded and its pages are on show.
        QTRY_VERIFY((pdf = qobject_cast<QuillPDFEditorView *>(root->workspace()->findChild<EditorPaneView *>()->pdfView()))
                    && pdf->document() && pdf->pageView()->isVisible());
        PdfPageView *pages = pdf->pageView();
        note(focusUnseen(pages, [pages] { return pages->rect(); }, u"PDF pages"_qs));
        auto *binderPane = root->workspace()->findChild<BinderPaneRoot *>();
        binderPane->navigation()->push(PaneNavigationEntry::file(*imported, u"Current Project"_qs));
        PdfPageView *paneView = nullptr;
        // The pane builds its own page view for the same file. Waiting for a page count above zero
        // keeps the pictures from being taken of an empty view.
        QTRY_VERIFY((paneView = binderPane->readOnlyView()->findChild<PdfPageView *>()) && paneView->isVisible()
                    && paneView->pageCount() > 0);
        note(focusUnseen(paneView, [paneView] { return paneView->rect(); }, u"PDF in the binder pane"_qs));

        SceneWindow *clipboard = app.windows().open(SceneIdentifiers::quillClipboard);
        // Each further window must become active before its controls can take the focus. The
        // clipboard is closed again before Settings is opened, so the two do not compete.
        QVERIFY(clipboard && QTest::qWaitForWindowActive(clipboard));
        QLineEdit *clipboardName = clipboard->findChild<QuillClipboardView *>()->titleField();
        note(focusUnseen(clipboardName, [clipboardName] { return clipboardName->rect(); }, u"clipboard name"_qs));
        clipboard->close();

        SceneWindow *settings = app.windows().open(SceneIdentifiers::settings);
        QVERIFY(settings && QTest::qWaitForWindowActive(settings));
        auto *view = settings->findChild<SettingsView *>();
        view->selectPane(SettingsPane::appearance);
        auto *search = settings->findChild<QLineEdit *>();
        // The first line edit is only a starting value; the field with the expected accessible
        // name replaces it, wherever it comes in the order of children.
        for (QLineEdit *field : settings->findChildren<QLineEdit *>()) {
            if (field->accessibleName() == u"Search settings"_qs)
                search = field;
        }
        note(focusUnseen(search, [search] { return search->rect(); }, u"Settings search"_qs));
        QListWidget *panes = nullptr;
        for (QListWidget *list : settings->findChildren<QListWidget *>()) {
            if (list->accessibleName() == u"Settings panes"_qs)
                panes = list;
        }
        QVERIFY(panes && panes->currentItem());
        note(focusUnseen(panes, currentRow(panes), u"Settings pane row"_qs));
        auto *overrides = settings->findChild<QToolButton *>(u"railOverridesToggle"_qs);
        QVERIFY(overrides);
        // The button lies on a page that scrolls. A picture of the window shows what is in view,
        // so an unscrolled button would seem not to change with the focus.
        view->currentScrollArea()->ensureWidgetVisible(overrides);
        note(focusUnseen(overrides, [overrides] { return overrides->rect(); }, u"Show rail overrides"_qs));
        reportEach(failures);
    }

    // Seven rows: four opened in the theme and three switched to it while everything is already
    // open.
    void keyboardSurfacesReadInEveryTheme_data()
    {
        QTest::addColumn<Theme>("theme");
        QTest::addColumn<bool>("switched");
        for (const auto &[name, theme] : allThemes) {
            for (const bool switched : {false, true}) {
                // The first launch's look is no theme to switch to.
                if (!switched || theme != Theme::firstLaunch)
                    QTest::addRow("%s, %s", name, switched ? "switched to live" : "at opening") << theme << switched;
            }
        }
    }

    // What the keyboard reaches from the binder, in each theme as the window
    // opens in it and right after a live switch from the other mode, at 100 %
    // and 200 %: the binder header's symbols at 3:1 and the search field's
    // text; the search results' title, texts and "No matching…" at 4.5:1,
    // the result the keyboard is on ringed; the Open PDF panel's texts; and
    // the version history row Tab lands on, current but not selected.
    void keyboardSurfacesReadInEveryTheme()
    {
        QFETCH(Theme, theme);
        QFETCH(bool, switched);
        RecordingUserInteraction interaction;
        QuillsteadApp app;
        // The theme under test is applied first in either case, to learn whether it is dark. For a
        // switched row, one of the opposite mode is put over it before the windows open, and the
        // theme comes back once everything is on show.
        const bool dark = applyTheme(theme);
        if (switched)
            applyTheme(dark ? Theme::workspaceLight : Theme::workspaceDark);
        SceneWindow *window = app.showInitialWindows();
        const auto closeFirst = qScopeGuard(closeAllWindows);
        QVERIFY(openStarterProjectNote(app, window));
        window->move(-1, 0);
        window->resize(1400, 900);
        AppState *appState = app.environment().appState;
        // The note and the folder made below both have "Harbour" in their names, so the later
        // search gives exactly two results, one of each kind.
        appState->createNote(u"Harbour lights at dusk"_qs, std::nullopt);
        // A tag: the binder's Tags section with its eye, the card's count.
        appState->updateNoteTags(appState->selectedNote()->id, {u"Draft"_qs});
        appState->createFolder(u"Harbour charts"_qs);
        auto *root = window->findChild<RootContentView *>();
        auto *inspector = root->workspace()->findChild<InspectorView *>();
        inspector->setPrimaryTab(InspectorPrimaryTab::document);
        InspectorVersionHistorySection *history = inspector->documentTab()->versionHistory();
        // The second click makes a second save point, so the history has a list to move through.
        // Browsing is then waited for, as its button is enabled only after the points are there.
        history->savePointButton()->click();
        history->savePointButton()->click();
        QTRY_VERIFY(history->browseButton()->isEnabled());

        // Everything opened in the first look: the Open PDF panel, a search.
        auto *binderPane = root->workspace()->findChild<BinderPaneRoot *>();
        binderPane->openPDFChooserFromRail();
        PanePDFChooserView *chooser = nullptr;
        QTRY_VERIFY((chooser = binderPane->findChild<PanePDFChooserView *>()) && chooser->isVisible());
        BinderChromeHeader *header = binderPane->binder()->chromeHeader();
        QLineEdit *field = header->searchControl()->field();
        NotificationCenter::defaultCenter().post(AppCommandEvents::projectSearch);
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClicks(field, u"Harbour"_qs);
        auto *panel = window->findChild<ProjectSearchResultsPanel *>();
        QTRY_VERIFY(panel->isVisible() && panel->shownResults().size() == 2);
        history->browseButton()->click();
        VersionHistoryTimeline *timeline = history->timeline();
        QVERIFY(timeline && QTest::qWaitForWindowExposed(timeline));
        // The live switch comes after the panel, the search and the history are all open. Anything
        // that took its colours when it was created and does not take them again shows the old
        // mode below.
        if (switched)
            applyTheme(theme);
        QTRY_COMPARE(WindowColorScheme::applicationScheme(), dark ? WindowColorScheme::Scheme::dark : WindowColorScheme::Scheme::light);
        QTest::qWait(0);

        const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression(u"[^a-z]+"_qs), u"-"_qs);
        QStringList failures;
        // Tab lands on the first snapshot without selecting it: ringed, and
        // its texts read on the list.
        QListWidget *snapshots = timeline->list();
        // Presses Tab until the list has the focus, at most six times, so a missing stop in the
        // order ends in a failed check rather than an endless loop. It also ends if nothing has
        // the focus, as there is then no widget to send the key to.
        for (int presses = 0; presses < 6 && !snapshots->hasFocus() && QApplication::focusWidget(); ++presses)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY(snapshots->hasFocus() && snapshots->currentRow() == 0);
        // Being current and being selected are different states with different colours. The row
        // must read on the plain list, so a selection here would mean that the wrong state was
        // measured.
        QVERIFY(snapshots->selectedItems().isEmpty());
        QTest::qWait(0);
        renderToPng(timeline, u"keyboard-surfaces-history-"_qs + name);
        for (const qreal scale : {1.0, 2.0})
            failures += RegionChecks(timeline, scale).checkAll(timeline, u"version history at %1x"_qs.arg(scale));
        const QString rowRing = focusUnseen(snapshots, [snapshots] {
            return snapshots->visualItemRect(snapshots->item(0)).translated(snapshots->viewport()->mapTo(snapshots, QPoint()));
        }, u"snapshot row "_qs + name);
        if (!rowRing.isEmpty())
            failures.append(rowRing);
        // Closed before the main window is used again: the checks that follow need that window
        // active and in possession of the focus.
        timeline->reject();
        QTRY_VERIFY(!timeline->isVisible());

        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTRY_VERIFY(QApplication::focusWidget());
        // Gives the two text lines of a result, in the panel's coordinates. For a row at 100 that
        // is 48 high, the title is read from 106 and the subtitle from 123, each 18 high. The left
        // inset of 12 keeps the row's ring out of both.
        const auto resultLines = [panel](int row) {
            QListView *results = panel->resultsView();
            const QRect item = results->visualRect(results->model()->index(row, 0));
            const QRect inPanel(results->viewport()->mapTo(panel, item.topLeft()), item.size());
            return std::pair{QRect(inPanel.left() + 12, inPanel.top() + 6, 200, inPanel.height() / 2 - 6),
                             QRect(inPanel.left() + 12, inPanel.center().y(), 200, inPanel.height() / 2 - 6)};
        };
        // The keyboard's result is ringed, and its texts still read.
        const QString ring = focusUnseen(panel->resultsView(), [panel] {
            QListView *results = panel->resultsView();
            return results->visualRect(results->currentIndex()).translated(results->viewport()->mapTo(results, QPoint()));
        }, u"search result "_qs + name, [field] {
            // The list is reached as a user would reach it, from the search field with the Down
            // key. focusUnseen() then waits for the list itself to have the focus, so the test
            // also fails if the key does not lead there.
            field->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(field, Qt::Key_Down);
        });
        if (!ring.isEmpty())
            failures.append(ring);
        renderToPng(window, u"keyboard-surfaces-window-"_qs + name);
        for (const qreal scale : {1.0, 2.0}) {
            const QString at = u" at %1x"_qs.arg(scale);
            // One picture for each scale, shared by the header, the PDF panel, the field and the
            // results, which are all open in the same window at once.
            RegionChecks shown(window, scale);
            failures += shown.checkAll(header, u"binder header"_qs + at);
            failures += shown.checkAll(chooser, u"Open PDF panel"_qs + at);
            const auto text = [&](const QString &what, QWidget *widget, const QRect &rect) {
                const Measured measured = shown.textAt(widget, rect);
                if (measured.ratio < ColorContrast::textMinimum)
                    failures.append(describe(what + at, measured));
            };
            text(u"search field"_qs, field, field->rect().adjusted(8, 4, -8, -4));
            // The panel's heading is painted and not a label, so its place is given by hand, near
            // the panel's top left corner.
            text(u"\"Binder Search\""_qs, panel, QRect(12, 8, 140, 20));
            for (int row = 0; row < panel->shownResults().size(); ++row) {
                const auto [title, subtitle] = resultLines(row);
                text(u"result %1 title"_qs.arg(row), panel, title);
                text(u"result %1 subtitle"_qs.arg(row), panel, subtitle);
            }
        }
        // The Document tab's labels, screenful by screenful, and the binder
        // with its Tags section.
        forEachScreenful(inspector->documentTab(), [&](int screenful) {
            if (screenful == 0)
                renderToPng(window, u"keyboard-surfaces-document-"_qs + name);
            for (const qreal scale : {1.0, 2.0}) {
                // Made inside the callback, because each screenful needs a new picture. The binder
                // does not move with the inspector, so it is measured on the first screenful and
                // not again.
                RegionChecks shown(window, scale);
                failures += shown.checkAll(inspector->documentTab(), u"Document tab %1 at %2x"_qs.arg(screenful).arg(scale));
                if (screenful == 0)
                    failures += shown.checkAll(binderPane->binder(), u"binder at %1x"_qs.arg(scale));
            }
        });
        field->setFocus(Qt::OtherFocusReason);
        field->setText(QString());
        // A string that matches neither the note nor the folder, typed as keys so that the search
        // runs as it does for a user.
        QTest::keyClicks(field, u"zzqqxx"_qs);
        QTRY_VERIFY(panel->emptyNote()->isVisible());
        QTest::qWait(0);
        for (const qreal scale : {1.0, 2.0})
            failures += RegionChecks(window, scale).checkAll(panel, u"no results at %1x"_qs.arg(scale));
        reportEach(failures);
    }

    // Twelve surfaces. Eleven get two rows opened and measured in one theme, and all twelve get
    // two with a switch, which makes 46. Where "opened" and "shown" are equal the test applies no
    // second theme.
    void openSurfacesFollowALiveSwitch_data()
    {
        QTest::addColumn<OpenSurface>("surface");
        QTest::addColumn<Theme>("opened");
        QTest::addColumn<Theme>("shown");
        const std::pair<const char *, OpenSurface> surfaces[] = {{"brain map", OpenSurface::brainMap},
                                                                 {"welcome sheet", OpenSurface::welcome},
                                                                 {"new project sheet", OpenSurface::newProject},
                                                                 {"templates sheet", OpenSurface::templates},
                                                                 {"pdf search", OpenSurface::pdfSearch},
                                                                 {"settings", OpenSurface::settings},
                                                                 {"find strip", OpenSurface::findStrip},
                                                                 {"clipboard pad", OpenSurface::clipboardPad},
                                                                 {"icons and titles", OpenSurface::iconsAndTitles},
                                                                 {"object inspector", OpenSurface::objectInspector},
                                                                 {"chart editor and customize toolbar", OpenSurface::dialogs},
                                                                 {"binder trash", OpenSurface::binderTrash}};
        for (const auto &[name, surface] : surfaces) {
            // Settings as it opens is measured by everyWindowReadsInEveryTheme.
            if (surface != OpenSurface::settings) {
                QTest::addRow("%s, light", name) << surface << Theme::signatureLight << Theme::signatureLight;
                QTest::addRow("%s, dark", name) << surface << Theme::workspaceDark << Theme::workspaceDark;
            }
            QTest::addRow("%s, light to dark", name) << surface << Theme::workspaceLight << Theme::workspaceDark;
            // Goes to a different theme as well as to the other mode, while the row before it
            // stays within one theme and changes its mode alone.
            QTest::addRow("%s, dark to light", name) << surface << Theme::workspaceDark << Theme::signatureLight;
        }
    }

    // Panels, sheets and windows opened in one theme and left open across a
    // switch to the other mode, and the same opened in a theme: every text at
    // 4.5:1, every symbol and control at 3:1, at 100 % and 200 %, scrolled
    // through where they scroll; a window of its own as dark or light as the
    // theme. The brain map shows a highlighted tag and a chosen node, the PDF
    // counter a match and then none, Settings every pane, the inspector a
    // picture's card and a shape's tab, the chart editor a value refused and
    // its "Clear" ringed, Customize Toolbar the items already placed (dimmed,
    // still legible) and the field's remove marks, the binder its open Trash.
    // What is drawn in red ("Remove Image", the shape's "Delete", the chart's
    // error, "Empty Trash…") stays red.
    void openSurfacesFollowALiveSwitch()
    {
        QFETCH(OpenSurface, surface);
        QFETCH(Theme, opened);
        QFETCH(Theme, shown);
        RecordingUserInteraction interaction;
        QuillsteadApp app;
        applyTheme(opened);
        SceneWindow *window = app.showInitialWindows();
        const auto closeFirst = qScopeGuard(closeAllWindows);
        auto *root = window->findChild<RootContentView *>();
        AppState *appState = app.environment().appState;
        // What is measured: a part of a window by name, and what brings it
        // into view first.
        struct Part {
            // Not owned, and it must survive the theme switch, since it is stored before the
            // switch and measured after it.
            QWidget *widget;
            // Names the part in failures and in picture files. Parts that share a widget, such as
            // the tabs of one view, are told apart by this alone.
            QString what;
            // Left empty where the part is already in view. Otherwise it runs just before the part
            // is measured, so that several parts can share one window and take turns.
            std::function<void()> show;
        };
        QList<Part> parts;
        // Lines a view paints without labels: the view and the line's place in it.
        QList<std::tuple<QWidget *, QRect, QString>> lines;
        // Texts in red, found anew (rows are rebuilt in a new look), and what
        // brings each into view.
        QList<std::tuple<std::function<QWidget *()>, std::function<void()>, QString>> reds;
        // Checks of their own, run last in the order given, each adding its failures.
        QList<std::function<QStringList()>> ownChecks;
        // Set in the PDF row alone. A value here is what asks for the second round at the end,
        // where the search finds nothing.
        QLineEdit *pdfSearch = nullptr;

        switch (surface) {
        case OpenSurface::welcome:
        case OpenSurface::newProject: {
            QTRY_VERIFY(root->projectsBrowser() && root->projectsBrowser()->welcomeSheet());
            WelcomeToQuillsteadSheet *welcome = root->projectsBrowser()->welcomeSheet();
            QTRY_VERIFY(welcome->isVisible());
            if (surface == OpenSurface::welcome) {
                parts.append({welcome, u"welcome"_qs, {}});
                break;
            }
            QTest::mouseClick(welcome->blankProjectButton(), Qt::LeftButton);
            NewProjectSheet *sheet = nullptr;
            QTRY_VERIFY((sheet = root->projectsBrowser()->createSheet()) && sheet->isVisible());
            parts.append({sheet, u"new project"_qs, {}});
            break;
        }
        case OpenSurface::brainMap: {
            QVERIFY(openStarterProjectNote(app, window));
            appState->updateNoteTags(appState->selectedNote()->id, {u"Draft"_qs, u"Harbour"_qs});
            SceneWindow *brainWindow = app.windows().open(SceneIdentifiers::brainMap);
            QVERIFY(brainWindow && QTest::qWaitForWindowExposed(brainWindow));
            auto *brainMap = brainWindow->findChild<BrainMapWindowView *>();
            BrainMapViewModel *vm = brainMap->viewModel();
            // Waits for both tags to be counted, since the highlight and the choice of a node
            // below need the map to be filled.
            QTRY_COMPARE(vm->tagSummary().size(), 2);
            // Every panel out, a tag highlighted and a node chosen: the accent shows.
            vm->setShowTagIndex(true);
            vm->setShowSettings(true);
            vm->setHighlight(u"Draft"_qs);
            vm->setSelectedNodeID(vm->nodes().first().id);
            // Ends the panels' movement at once, so they are measured at rest and in their final
            // places.
            brainMap->finishPanelTransitions();
            parts.append({brainMap->toolbarPanel(), u"brain map toolbar"_qs, {}});
            parts.append({brainMap->tagIndexPanel(), u"brain map tags"_qs, {}});
            parts.append({brainMap->settingsPanel(), u"brain map settings"_qs, {}});
            parts.append({brainMap->nodeInfoBar(), u"brain map node"_qs, {}});
            break;
        }
        case OpenSurface::templates: {
            QVERIFY(openStarterProjectNote(app, window));
            // Clears templates left by an earlier row, so that the list holds exactly the one
            // saved next.
            QDir(NoteTemplateStore::templatesDirectoryURL()).removeRecursively();
            QVERIFY(NoteTemplateStore::saveTemplate(u"Harbour log"_qs, *appState->selectedNote()));
            NotificationCenter::defaultCenter().post(AppCommandEvents::newNoteFromTemplate);
            TemplatesSheet *sheet = nullptr;
            QTRY_VERIFY((sheet = window->findChild<TemplatesSheet *>()) && sheet->isVisible());
            auto *list = sheet->findChild<QListWidget *>();
            QTRY_COMPARE(list->count(), 1);
            parts.append({sheet, u"templates"_qs, {}});
            // The row's name, then its note's title under it.
            const QRect row = list->visualItemRect(list->item(0));
            // The upper half of the row for the name and the lower half for the title, both as
            // painted by the list. These places are noted before the theme switch and read after
            // it, so they count on the rows keeping their size.
            lines.append({list->viewport(), QRect(row.left() + 8, row.top() + 4, 160, row.height() / 2 - 4), u"template name"_qs});
            lines.append({list->viewport(), QRect(row.left() + 8, row.center().y() + 2, 160, row.height() / 2 - 4),
                          u"template title"_qs});
            break;
        }
        case OpenSurface::pdfSearch: {
            QVERIFY(openStarterProject(window));
            const QString source = QDir(TestEnvironment::instance().documents()).filePath(u"harbour.pdf"_qs);
            QVERIFY(PdfFixtures::writePdf(source, 3));
            const Result<NoteRecord> imported = appState->importPDFFileIntoCurrentProject(source, std::nullopt);
            QVERIFY(imported);
            appState->openNote(imported->id);
            auto *pane = root->workspace()->findChild<EditorPaneView *>();
            QuillPDFEditorView *pdf = nullptr;
            QTRY_VERIFY((pdf = qobject_cast<QuillPDFEditorView *>(pane->pdfView())) && pdf->document());
            QTRY_VERIFY(!pdf->isRestoringPDF());
            // Wide enough for the whole row of tools.
            window->resize(QuillPDFEditorView::toolbarMinimumWidth + 700, 800);
            // A match: the counter in the secondary colour.
            pdfSearch = pdf->toolbar()->findChildren<QLineEdit *>().at(1);
            QTest::keyClicks(pdfSearch, u"Page"_qs);
            QTest::keyClick(pdfSearch, Qt::Key_Return);
            QTRY_COMPARE(pdf->searchStatusText(), u"1/3"_qs);
            parts.append({pdf->toolbar(), u"pdf tools"_qs, {}});
            break;
        }
        case OpenSurface::settings: {
            QVERIFY(openStarterProjectNote(app, window));
            // A tag in the library: its row's red delete symbol.
            appState->updateNoteTags(appState->selectedNote()->id, {u"Draft"_qs});
            SceneWindow *settings = app.windows().open(SceneIdentifiers::settings);
            QVERIFY(settings && QTest::qWaitForWindowExposed(settings));
            auto *view = settings->findChild<SettingsView *>();
            for (const SettingsPane pane : SettingsPanes::orderedCases()) {
                // Each pane built before the switch.
                view->selectPane(pane);
                QTest::qWait(0);
                // The page is stored now and chosen again later through its function. The function
                // holds the view and the pane by value, as it runs after this loop is over.
                parts.append({view->page(pane), SettingsPanes::rawValue(pane), [view, pane] { view->selectPane(pane); }});
            }
            break;
        }
        case OpenSurface::findStrip: {
            QVERIFY(openStarterProjectNote(app, window));
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window));
            NotificationCenter::defaultCenter().post(AppCommandEvents::toggleDocumentFind);
            EditorFindStrip *strip = nullptr;
            QTRY_VERIFY((strip = window->findChild<EditorFindStrip *>()) && strip->isVisible());
            // A query shows the field's "Clear Search" symbol, its only
            // label, once it has faded in.
            QTest::keyClicks(strip->findField(), u"the"_qs);
            QToolButton *clear = nullptr;
            for (QToolButton *button : strip->findField()->findChildren<QToolButton *>()) {
                if (button->text() == u"Clear Search"_qs)
                    clear = button;
            }
            QVERIFY(clear);
            // While it fades in, the symbol is blended with the field and would measure fainter
            // than it ends up, so full opacity is waited for.
            QTRY_COMPARE(clear->property("opacity").toDouble(), 1.0);
            parts.append({strip, u"find strip"_qs, {}});
            break;
        }
        case OpenSurface::iconsAndTitles: {
            QVERIFY(openStarterProjectNote(app, window));
            // A character in the second favourite slot; the rest are empty.
            IconSlotLibrary::updateSlot(IconSlotLibrary::favoriteIconsKey, 1, BinderIconValue{BinderIconValue::Kind::text, u"Ab"_qs});
            // The one the new project opened is gone first.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            SceneWindow *icons = app.windows().open(SceneIdentifiers::iconsAndTitles);
            QVERIFY(icons && QTest::qWaitForWindowExposed(icons));
            auto *view = icons->findChild<IconsAndTitlesView *>();
            // The character palette, opened from the first slot.
            view->favoriteGrid()->slotPreview(0)->click();
            CharacterPalette *palette = nullptr;
            QTRY_VERIFY((palette = view->characterPalette()) && palette->isVisible());
            // First in the list, so the palette is measured while it is open. Its own check closes
            // it afterwards, and those checks run after all the parts.
            parts.append({palette, u"character palette"_qs, {}});
            // Builds the function that brings a tab into view. It keeps its captures by value,
            // because it is called long after this block has ended.
            const auto tab = [view](IconsTitlesTab shown) { return [view, shown] { view->setTab(shown); }; };
            parts.append({view, u"icons"_qs, tab(IconsTitlesTab::icons)});
            parts.append({view, u"custom icons"_qs, tab(IconsTitlesTab::customIcons)});
            // The palette's emoji ringed with the keyboard on it (a round
            // ring on a square button: its top against what was there), then
            // the slots of each grid: each "+" and character read on its
            // tile, the slot the keyboard is on ringed.
            ownChecks.append([palette] {
                palette->activateWindow();
                if (!QTest::qWaitForWindowActive(palette))
                    return QStringList{u"character palette never active"_qs};
                // The emoji that holds the palette's place. It loses the focus first so that the
                // "before" picture has no ring, even if the palette gave it the focus on opening.
                QWidget *emoji = palette->currentEmoji();
                palette->setAttribute(Qt::WA_KeyboardFocusChange);
                emoji->clearFocus();
                QTest::qWait(0);
                const QImage before = palette->grab().toImage();
                emoji->setFocus(Qt::TabFocusReason);
                QWidget *ring = palette->findChild<QWidget *>(u"KeyboardFocusRing"_qs);
                // The ring is looked up again on each try, as it may be created only when the
                // focus arrives.
                if (!QTest::qWaitFor([&] { return emoji->hasFocus() && (ring = palette->findChild<QWidget *>(u"KeyboardFocusRing"_qs)) && ring->isVisible(); }))
                    return QStringList{u"palette emoji: no ring"_qs};
                QTest::qWait(0);
                const QImage after = palette->grab().toImage();
                // The middle of the ring's upper edge, 2 pixels down, where the stroke runs even
                // if the ring is round. The same point is read in both pictures, so the ring is
                // judged against what it covers.
                const QPoint top(ring->geometry().center().x(), ring->geometry().top() + 2);
                const double ratio = ColorContrast::ratio(before.pixelColor(top), after.pixelColor(top));
                // Closed before the result is returned, so that the checks of the slots can make
                // the icons window active.
                palette->close();
                if (ratio >= ColorContrast::iconMinimum)
                    return QStringList();
                return QStringList{u"palette emoji ring: %1 where %2 was is %3:1"_qs.arg(after.pixelColor(top).name(), before.pixelColor(top).name())
                                       .arg(ratio, 0, 'f', 2)};
            });
            for (const IconsTitlesTab shown : {IconsTitlesTab::icons, IconsTitlesTab::customIcons}) {
                ownChecks.append([view, shown] {
                    view->setTab(shown);
                    view->window()->activateWindow();
                    if (!QTest::qWaitForWindowActive(view->window()))
                        return QStringList{u"icons window never active"_qs};
                    IconSlotGrid *grid = shown == IconsTitlesTab::icons ? view->favoriteGrid() : view->customGrid();
                    QStringList failures;
                    for (const qreal scale : {1.0, 2.0}) {
                        const RegionChecks drawn(view->window(), scale);
                        // Goes through the slots whether filled or not. A filled one is held to
                        // the minimum for text and an empty one, which shows a "+", to that for
                        // symbols.
                        for (int index = 0; index < IconSlotLibrary::slotCount; ++index) {
                            SlotPreview *slot = grid->slotPreview(index);
                            const bool text = slot->value().has_value();
                            const Measured measured = drawn.textAt(slot, QRect(slot->rect().center() - QPoint(12, 12), QSize(24, 24)));
                            if (measured.ratio < (text ? ColorContrast::textMinimum : ColorContrast::iconMinimum))
                                failures.append(describe(u"%1 at %2x"_qs.arg(slot->accessibleDescription()).arg(scale), measured));
                        }
                    }
                    SlotPreview *first = grid->slotPreview(0);
                    if (const QString unseen = focusUnseen(first, [first] { return first->rect(); }, u"slot"_qs); !unseen.isEmpty())
                        failures.append(unseen);
                    return failures;
                });
            }
            view->setTab(IconsTitlesTab::titles);
            BinderTitleRichTextEditor *editor = nullptr;
            QTRY_VERIFY((editor = view->titlesPane()->findChild<BinderTitleRichTextEditor *>()) && editor->isVisible());
            // Last of the parts, and it has to stay so: the line noted below is read once the
            // parts are done, and it is on show only while this tab is the current one.
            parts.append({view, u"rich titles"_qs, tab(IconsTitlesTab::titles)});
            // The selected note's title in the field.
            QTextEdit *field = editor->textView();
            QTRY_VERIFY(!field->toPlainText().isEmpty());
            const QRect line = field->cursorRect(QTextCursor(field->document()));
            lines.append({field->viewport(), QRect(line.left(), line.top(), 60, line.height()), u"rich title"_qs});
            break;
        }
        case OpenSurface::clipboardPad: {
            QVERIFY(openStarterProjectNote(app, window));
            SceneWindow *pad = app.windows().open(SceneIdentifiers::quillClipboard);
            QVERIFY(pad && QTest::qWaitForWindowExposed(pad));
            parts.append({pad->findChild<QuillClipboardView *>(), u"clipboard pad"_qs, {}});
            break;
        }
        case OpenSurface::objectInspector: {
            QVERIFY(openStarterProjectNote(app, window));
            UserDefaults::standard().setString(u"settings.editor.mode"_qs, u"Rich Text"_qs);
            QuillsteadTextView *text = root->workspace()->findChild<EditorPaneView *>()->editor()->textView();
            QTRY_COMPARE(text->editorMode(), u"Rich Text"_qs);
            // A picture with the caret after it, and a shape chosen.
            text->moveCursor(QTextCursor::End);
            text->insertImageAttachment(TestImages::encoded(QSize(40, 30), Qt::darkCyan));
            NotificationCenter::defaultCenter().post(AppCommandEvents::insertShape, nullptr,
                                                     {{AppCommandEvents::UserInfoKey::targetNoteID, appState->selectedNote()->id},
                                                      {AppCommandEvents::UserInfoKey::shapeType, u"rectangle"_qs}});
            auto *inspector = root->workspace()->findChild<InspectorView *>();
            const auto tab = [inspector](InspectorPrimaryTab shown) { return [inspector, shown] { inspector->setPrimaryTab(shown); }; };
            QAbstractButton *removeImage = nullptr;
            QAbstractButton *deleteShape = nullptr;
            QTRY_VERIFY((removeImage = named<QAbstractButton>(inspector->textPage(), u"Remove Image"_qs)));
            QTRY_VERIFY((deleteShape = named<QAbstractButton>(inspector->shapeTab(), u"Delete"_qs)));
            // Two parts on one widget: the inspector is measured once on its text tab and once on
            // its shape tab, each brought up by its own function.
            parts.append({inspector, u"image inspector"_qs, tab(InspectorPrimaryTab::text)});
            parts.append({inspector, u"shape inspector"_qs, tab(InspectorPrimaryTab::shape)});
            reds.append({[removeImage] { return removeImage; }, tab(InspectorPrimaryTab::text), u"\"Remove Image\""_qs});
            reds.append({[deleteShape] { return deleteShape; }, tab(InspectorPrimaryTab::shape), u"shape \"Delete\""_qs});
            break;
        }
        case OpenSurface::binderTrash: {
            QVERIFY(openStarterProjectNote(app, window));
            appState->createNote(u"Old harbour notes"_qs, std::nullopt);
            // The note just made is the selected one, so this puts it in the Trash and leaves the
            // starter note alone.
            appState->moveNoteToTrash(appState->selectedNote()->id);
            auto *binder = root->workspace()->findChild<BinderView *>();
            binder->setTrashExpanded(true);
            QAbstractButton *emptyTrash = nullptr;
            QTRY_VERIFY((emptyTrash = named<QAbstractButton>(binder, u"Empty Trash…"_qs)) && emptyTrash->isVisible());
            QVERIFY(named<QAbstractButton>(binder, u"Put Back Old harbour notes"_qs));
            parts.append({binder, u"binder trash"_qs, {}});
            // Looks the button up at the time of the check instead of keeping a pointer, because
            // the switch can rebuild the rows and delete the old button.
            reds.append({[binder] { return named<QAbstractButton>(binder, u"Empty Trash…"_qs); }, {}, u"\"Empty Trash…\""_qs});
            break;
        }
        case OpenSurface::dialogs: {
            QVERIFY(openStarterProjectNote(app, window));
            auto *editor = new QXChartEditorDialog(QXChartKind::bar, std::nullopt, window);
            editor->show();
            QVERIFY(QTest::qWaitForWindowExposed(editor));
            QLineEdit *value = named<QLineEdit>(editor, u"Value 2"_qs);
            // Selecting first makes the typed letters replace the value instead of being added to
            // it. Insert is then refused, and the dialog stays open with its message.
            value->selectAll();
            QTest::keyClicks(value, u"abc"_qs);
            QPushButton *insert = nullptr;
            for (QPushButton *button : editor->findChildren<QPushButton *>()) {
                if (button->text() == u"Insert"_qs)
                    insert = button;
            }
            QTest::mouseClick(insert, Qt::LeftButton);
            QLabel *error = nullptr;
            QTRY_VERIFY((error = named<QLabel>(editor, u"Row 2 needs a numeric value."_qs)) && error->isVisible());
            parts.append({editor, u"chart editor"_qs, {}});
            reds.append({[error] { return error; }, {}, u"chart error"_qs});

            // Over the main window: the items already on its toolbar. Only one
            // window answers a request per claim window: the last row's claim lapses first.
            QTest::qWait(int(WindowCommandDeduplicator::claimWindowMs) + 50);
            NotificationCenter::defaultCenter().post(AppCommandEvents::customizeMainToolbar);
            MainToolbarCustomizationView *sheet = nullptr;
            QTRY_VERIFY((sheet = window->findChild<MainToolbarCustomizationView *>()) && sheet->isVisible());
            QList<ToolbarPaletteTile *> placed;
            // The dimmed tiles are those already on the toolbar. They have the faintest colours on
            // the sheet and are painted rather than made of labels, so checkAll() does not reach
            // their names.
            for (ToolbarPaletteTile *tile : sheet->paletteTiles()) {
                if (tile->isDimmed())
                    placed.append(tile);
            }
            QVERIFY(!placed.isEmpty());
            parts.append({sheet, u"customize toolbar"_qs, {}});
            // A tile paints its picture over its name, in the faded colours
            // of a placed item: each read where it lies, a screenful of the
            // grid at a time.
            ownChecks.append([placed] {
                QStringList failures;
                // Given one tile, the scrolling helper climbs to the area around it, and so moves
                // the whole grid.
                forEachScreenful(placed.first(), [&](int) {
                    for (const qreal scale : {1.0, 2.0}) {
                        const RegionChecks shown(placed.first()->window(), scale);
                        for (ToolbarPaletteTile *tile : placed) {
                            if (tile->visibleRegion().boundingRect() != tile->rect())
                                continue;
                            // Two thirds of the height for the symbol and the rest for the name. A
                            // tile 90 high is read from 0 to 59 and from 60 to 89. Read as one
                            // area, the stronger of the two would hide the other.
                            const int split = tile->height() * 2 / 3;
                            const QString what = u"placed \"%1\" at %2x"_qs.arg(tile->definition().label).arg(scale);
                            const Measured symbol = shown.textAt(tile, QRect(0, 0, tile->width(), split));
                            if (symbol.ratio < ColorContrast::iconMinimum)
                                failures.append(describe(what + u" symbol"_qs, symbol));
                            const Measured name = shown.textAt(tile, QRect(2, split, tile->width() - 4, tile->height() - split));
                            if (name.ratio < ColorContrast::textMinimum)
                                failures.append(describe(what + u" name"_qs, name));
                        }
                    }
                });
                return failures;
            });
            // Measures nothing and adds no failures. It closes the sheet between the check of its
            // tiles and the check of the chart editor, which needs to become the active window.
            ownChecks.append([sheet] {
                sheet->reject();
                return QStringList();
            });
            // The background's "Clear", the keyboard on it.
            QPushButton *clear = named<QPushButton>(editor, u"Clear"_qs);
            QVERIFY(clear);
            ownChecks.append([editor, clear] {
                editor->activateWindow();
                if (!QTest::qWaitForWindowActive(editor))
                    return QStringList{u"chart editor never active"_qs};
                const QString unseen = focusUnseen(clear, [clear] { return clear->rect(); }, u"chart \"Clear\""_qs);
                return unseen.isEmpty() ? QStringList() : QStringList{unseen};
            });
            break;
        }
        }
        if (opened != shown)
            applyTheme(shown);
        // Of the themes these rows show, workspaceDark is the one dark theme, so the comparison is
        // enough here; firstLaunch does not occur.
        const bool dark = shown == Theme::workspaceDark;
        QTRY_COMPARE(WindowColorScheme::applicationScheme(), dark ? WindowColorScheme::Scheme::dark : WindowColorScheme::Scheme::light);

        const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression(u"[^a-z]+"_qs), u"-"_qs);
        QStringList failures;
        const auto checkPart = [&](QWidget *part, const QString &what) {
            // Once the window draws the same twice running: its layouts and
            // the rows rebuilt for the new look are in place.
            QImage last;
            // Each try grabs the window, stores the picture in "last" and compares it with the one
            // stored before. The first try compares with a null image and fails, so at least two
            // pictures are taken. On success "last" is the settled picture, which the checks below
            // use again.
            QTRY_VERIFY([&] {
                const QImage now = pictureAt(part->window(), 1);
                return std::exchange(last, now) == now;
            }());
            const QString file = u"open-surface-"_qs + name + u"-"_qs + QString(what).replace(QRegularExpression(u"[^A-Za-z0-9]+"_qs), u"-"_qs);
            renderToPng(part->window(), file);
            // A window of its own takes the theme's mode (the brain map is
            // dark in every theme; the main window's panes take the
            // project's colours).
            if (part->window() != window && surface != OpenSurface::brainMap) {
                // The part's most frequent colour, taken as the window's surface. Its luminance
                // must fall on the theme's side of 0.2.
                const QColor ground = measure(last, inWindow(part, part->rect())).ground;
                if ((ColorContrast::relativeLuminance(ground) < 0.2) != dark)
                    failures.append(u"%1 is drawn on %2"_qs.arg(what, ground.name()));
            }
            // The settled picture is used for scale 1. Scale 2 is painted anew, as thin strokes
            // and smoothed edges come out differently there.
            failures += RegionChecks(part->window(), last).checkAll(part, u"%1 at 1x"_qs.arg(what));
            failures += RegionChecks(part->window(), 2).checkAll(part, u"%1 at 2x"_qs.arg(what));
        };
        for (const Part &part : parts) {
            if (part.show)
                part.show();
            // The first screenful keeps the part's plain name and later ones get a number, so
            // "editor" is followed by "editor 1". File names and failures stay distinct that way.
            forEachScreenful(part.widget, [&](int screenful) {
                checkPart(part.widget, screenful == 0 ? part.what : u"%1 %2"_qs.arg(part.what).arg(screenful));
            });
        }
        for (const auto &[view, place, what] : lines) {
            for (const qreal scale : {1.0, 2.0}) {
                const Measured measured = RegionChecks(view->window(), scale).textAt(view, place);
                if (measured.ratio < ColorContrast::textMinimum)
                    failures.append(describe(u"%1 at %2x"_qs.arg(what).arg(scale), measured));
            }
        }
        for (const auto &[find, show, what] : reds) {
            if (show)
                show();
            // Looked up after the part is shown and after the switch, so it is the widget now on
            // screen. A missing one ends the row here, before it would be used.
            QWidget *widget = find();
            QVERIFY2(widget, qPrintable(what));
            // Goes up through all the parents because scroll areas can be nested, and the widget
            // has to be in view in each of them.
            for (QWidget *around = widget; around; around = around->parentWidget()) {
                if (auto *scroller = qobject_cast<QScrollArea *>(around))
                    scroller->ensureWidgetVisible(widget);
            }
            QTest::qWait(0);
            const Measured measured = RegionChecks(widget->window()).textAt(widget, widget->rect().adjusted(2, 2, -2, -2));
            // Deepened or lightened to read, it is still a red.
            const int hue = measured.ink.hsvHue();
            // Hues run round a circle, so red lies at both ends: 350 and 10 both pass, 30 does
            // not. A grey has no hue and reports -1, which would slip through the first
            // comparison, so a saturation of at least 80 out of 255 is asked for as well.
            if (measured.ratio < ColorContrast::textMinimum || !(hue <= 15 || hue >= 345) || measured.ink.hsvSaturation() < 80)
                failures.append(describe(what + u" in red"_qs, measured));
        }
        // Run in the order they were added, because some of them close a window or change the tab
        // that a later one depends on.
        for (const auto &check : std::as_const(ownChecks))
            failures += check();
        if (pdfSearch) {
            // No match, in the theme now shown: the counter in red.
            pdfSearch->selectAll();
            QTest::keyClicks(pdfSearch, u"zzqqxx"_qs);
            QTest::keyClick(pdfSearch, Qt::Key_Return);
            // The one beep tells that the search has run and found nothing, so the counter is
            // measured in its "no match" state.
            QTRY_COMPARE(interaction.beeps, 1);
            checkPart(pdfSearch->parentWidget(), u"pdf tools without a match"_qs);
        }
        reportEach(failures);
    }

    // One row for each direction, as colours left over from a dark look and from a light one fail
    // in different places.
    void aThemeSwitchRepaintsOpenWindows_data()
    {
        QTest::addColumn<Theme>("from");
        QTest::addColumn<Theme>("to");
        QTest::newRow("dark to light") << Theme::workspaceDark << Theme::signatureLight;
        QTest::newRow("light to dark") << Theme::workspaceLight << Theme::workspaceDark;
    }

    // A theme applied while Settings is open repaints at once what every
    // open window shows: the theme rows' names in Settings, the tag
    // library's names and counts, a note shown in the side pane.
    void aThemeSwitchRepaintsOpenWindows()
    {
        QFETCH(Theme, from);
        QFETCH(Theme, to);
        RecordingUserInteraction interaction;
        QuillsteadApp app;
        applyTheme(from);
        SceneWindow *window = app.showInitialWindows();
        const auto closeFirst = qScopeGuard(closeAllWindows);
        QVERIFY(openStarterProjectNote(app, window));
        auto *root = window->findChild<RootContentView *>();
        AppState *appState = app.environment().appState;
        const QUuid shown = appState->selectedNote()->id;
        appState->updateNoteTags(shown, {u"Draft"_qs});
        UserDefaults::standard().setBool(u"settings.inspector.documentTagLibraryExpanded"_qs, true);
        auto *inspector = root->workspace()->findChild<InspectorView *>();
        inspector->setPrimaryTab(InspectorPrimaryTab::document);
        InspectorTagsSection *tags = inspector->documentTab()->tags();
        QTRY_VERIFY(tags->libraryRow(u"Draft"_qs) && tags->libraryRow(u"Draft"_qs)->isVisibleTo(window));
        inspector->findChild<QScrollArea *>()->ensureWidgetVisible(tags->libraryRow(u"Draft"_qs));
        // The new note becomes the selected one and is then opened in the side pane. The tag stays
        // on the earlier note, so the library still has its row.
        appState->createNote(u"Plain words to preview"_qs, QByteArray());
        NotificationCenter::defaultCenter().post(AppCommandEvents::openNoteInBinderPane, nullptr,
                                                 {{AppCommandEvents::UserInfoKey::paneNoteID, appState->selectedNote()->id}});
        PaneReadOnlyNoteView *preview = nullptr;
        QTRY_VERIFY((preview = root->workspace()->findChild<PaneReadOnlyNoteView *>()) && preview->isVisible());
        SceneWindow *settings = app.windows().open(SceneIdentifiers::settings);
        QVERIFY(settings && QTest::qWaitForWindowExposed(settings));
        // Tall enough for the page to fit without scrolling, since clipped widgets are not
        // measured.
        settings->resize(960, 2600);
        auto *view = settings->findChild<SettingsView *>();
        view->selectPane(SettingsPane::appearance);
        QTest::qWait(0);

        // All the windows are open by now. What follows measures the same widgets, without
        // reopening any, so a colour kept from the old theme is found.
        const bool dark = applyTheme(to);
        QTRY_COMPARE(WindowColorScheme::applicationScheme(), dark ? WindowColorScheme::Scheme::dark : WindowColorScheme::Scheme::light);
        QTest::qWait(0);
        const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression(u"[^a-z]+"_qs), u"-"_qs);
        renderToPng(settings, u"theme-switch-settings-"_qs + name);
        renderToPng(window, u"theme-switch-window-"_qs + name);
        QStringList failures = RegionChecks(settings).checkAll(view->page(SettingsPane::appearance), u"Settings"_qs, true);
        // The tag library's name and count (its colour well shows the tag's own colour).
        QWidget *tagRow = tags->libraryRow(u"Draft"_qs);
        for (QWidget *part : std::initializer_list<QWidget *>{tagRow->findChild<QWidget *>(u"nameButton"_qs),
                                                            tagRow->findChild<QWidget *>(u"countBadge"_qs)}) {
            QVERIFY(part);
            // Pictures the main window, not Settings, which is open too. Each region is looked up
            // in a picture of the window that its widget belongs to.
            const Measured measured = RegionChecks(window).textAt(part, part->rect().adjusted(2, 2, -2, -2));
            if (measured.ratio < ColorContrast::textMinimum)
                failures.append(describe(u"tag library "_qs + part->objectName(), measured));
        }
        failures += RegionChecks(window).checkAll(preview, u"side pane"_qs);
        auto *text = preview->findChild<QTextEdit *>();
        QVERIFY(text);
        const QRect firstLine = text->cursorRect(QTextCursor(text->document()));
        // The note's body is painted by a text view and has no labels, so its first line is
        // measured by its place, 160 pixels wide.
        const Measured body = RegionChecks(window).textAt(text->viewport(), QRect(firstLine.left(), firstLine.top(), 160, firstLine.height()));
        if (body.ratio < ColorContrast::textMinimum)
            failures.append(describe(u"side pane text"_qs, body));
        reportEach(failures);
    }

    // The file dialog in the dark theme: each symbol of its toolbar a user
    // can press reads at 3:1 on the dialog.
    void fileDialogSymbolsReadInTheDarkTheme()
    {
        RecordingUserInteraction interaction;
        QuillsteadApp app;
        applyTheme(Theme::workspaceDark);
        app.showInitialWindows();
        const auto closeFirst = qScopeGuard(closeAllWindows);
        QTRY_COMPARE(WindowColorScheme::applicationScheme(), WindowColorScheme::Scheme::dark);
        // The real dialogs, in place of the recorder that answers elsewhere in these tests,
        // because here the dialog itself is what is measured.
        DialogUserInteraction dialogs;
        QStringList failures;
        int checked = 0;
        // Queued before the dialog is opened: the call below waits in the dialog's own event loop,
        // and the timer fires inside it. The captures by reference hold because this function has
        // not returned by then. Faults are added to the list, since a QVERIFY in here would return
        // from the lambda alone.
        QTimer::singleShot(0, qApp, [&] {
            // The welcome sheet is up too: the dialog is found by its kind.
            QFileDialog *dialog = nullptr;
            const bool shown = QTest::qWaitFor([&dialog] {
                for (QWidget *top : QApplication::topLevelWidgets()) {
                    if ((dialog = qobject_cast<QFileDialog *>(top)) && dialog->isVisible())
                        return true;
                }
                return false;
            });
            if (!shown) {
                failures.append(u"no file dialog"_qs);
                return;
            }
            QTest::qWait(0);
            renderToPng(dialog, u"file-dialog-dark"_qs);
            const QImage image = dialog->grab().toImage().convertToFormat(QImage::Format_RGB32);
            for (QToolButton *button : dialog->findChildren<QToolButton *>()) {
                if (!button->isVisible() || !button->isEnabled() || button->icon().isNull())
                    continue;
                // The button's icon size, but never more than the button, set around its centre.
                // The dialog is a window of its own, so places are mapped to it and looked up in
                // its own picture.
                const QSize icon = button->iconSize().boundedTo(button->size());
                const QRect place(button->mapTo(dialog, button->rect().center() - QPoint(icon.width() / 2, icon.height() / 2)), icon);
                const Measured measured = measure(image, place);
                ++checked;
                if (measured.ratio < ColorContrast::iconMinimum)
                    failures.append(describe(u"file dialog symbol \"%1\""_qs.arg(button->toolTip()), measured));
            }
            // Ends the dialog's event loop, which lets chooseOpenFiles() return and the test go
            // on.
            dialog->reject();
        });
        dialogs.chooseOpenFiles({u"Open"_qs, QString(), QString(), {}}, false);
        // Proves that the timer ran, found the dialog and met enough symbols. Without it, a dialog
        // that never showed its toolbar would pass.
        QVERIFY(checked >= 3);
        reportEach(failures);
    }

    // Two buttons for each mode the application knows. The list of modes comes from the
    // application, so a mode added there is tested here without a change.
    void clearedCanvasTakesTheThemeSurface_data()
    {
        QTest::addColumn<AppearanceThemeMode>("mode");
        QTest::addColumn<QString>("action");
        for (const auto mode : AppearanceThemeModes::allCases) {
            for (const QString &action : {u"Clear"_qs, u"Reset Document Surface"_qs})
                QTest::addRow("%s, %s", qPrintable(AppearanceThemeModes::rawValue(mode)), qPrintable(action)) << mode << action;
        }
    }

    // With a built-in theme (its editor glass off), the canvas colour's
    // "Clear" and "Reset Document Surface" in Settings leave the canvas in the
    // theme's surface colour, never black, and the note's text reads on it.
    void clearedCanvasTakesTheThemeSurface()
    {
        QFETCH(AppearanceThemeMode, mode);
        QFETCH(QString, action);
        RecordingUserInteraction interaction;
        QuillsteadApp app;
        AppearanceThemeLibrary::shared().applyTheme(QUuid(BundledAppearanceThemes::quillsteadSignatureBundleID), mode);
        SceneWindow *window = app.showInitialWindows();
        const auto closeFirst = qScopeGuard(closeAllWindows);
        QVERIFY(openStarterProjectNote(app, window));
        auto *root = window->findChild<RootContentView *>();
        auto *pane = root->workspace()->findChild<EditorPaneView *>();
        QuillsteadTextView *text = pane->editor()->textView();
        QTRY_VERIFY(!text->toPlainText().isEmpty());
        // The editor without glass, as the built-in themes have it (the new
        // project's own pane settings turned it on).
        UserDefaults::standard().setBool(u"settings.appearance.quill.editor"_qs, false);

        SceneWindow *settings = app.windows().open(SceneIdentifiers::settings);
        QVERIFY(settings);
        QAbstractButton *button = nullptr;
        if (action == u"Clear"_qs) {
            // Several rows can have a "Clear" button, so the one wanted is reached through its
            // row: the label "Canvas", then the buttons under the same parent.
            for (QLabel *label : settings->findChildren<QLabel *>()) {
                if (label->text() != u"Canvas"_qs)
                    continue;
                for (QAbstractButton *candidate : label->parentWidget()->findChildren<QAbstractButton *>()) {
                    if (candidate->text() == u"Clear"_qs)
                        button = candidate;
                }
            }
        } else {
            for (QAbstractButton *candidate : settings->findChildren<QAbstractButton *>()) {
                if (candidate->text() == action)
                    button = candidate;
            }
        }
        QVERIFY(button);
        button->click();
        // Shows that the button did its work before any pixels are judged: the canvas's own
        // background has to be off, or the comparison with the theme's surface would prove
        // nothing.
        QVERIFY(!UserDefaults::standard().boolValue(u"settings.appearance.editor.background.enabled"_qs, true));
        settings->close();

        const QColor surface = QApplication::palette().color(QPalette::Base);
        // Read from the application's palette, so the expected colour is whatever the theme has
        // set. The editor is polled until it has taken that colour over.
        QTRY_COMPARE(text->palette().color(QPalette::Base), surface);
        QCOMPARE(ColorContrast::relativeLuminance(surface) < 0.2, mode == AppearanceThemeMode::dark);
        const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        renderToPng(window, u"cleared-canvas-"_qs + QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression(u"[^A-Za-z]+"_qs), u"-"_qs));
        const QRect firstLine = text->cursorRect(QTextCursor(text->document()));
        const Measured line = measure(image, inWindow(text->viewport(), QRect(firstLine.left(), firstLine.top(), 240, firstLine.height())));
        // An exact match, not a contrast: the pixels most seen behind the first line must be the
        // surface itself. QColor also compares how a colour is specified, so the palette's colour
        // is turned into RGB to match the one read from the picture.
        QCOMPARE(line.ground, surface.toRgb());
        QVERIFY2(line.ratio >= ColorContrast::textMinimum, qPrintable(describe(u"note body"_qs, line)));
    }
};

QUILLSTEAD_TEST_MAIN(ThemeLegibilityTest)
#include "tst_ThemeLegibility.moc"
