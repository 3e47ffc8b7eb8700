#include "support/RecordingUserInteraction.h"
#include "support/PdfFixtures.h"
#include "support/RenderChecks.h"
#include "support/StarterProject.h"
#include "support/TestEnvironment.h"

#include "App/QuillsteadApp.h"
#include "App/SceneWindow.h"
#include "App/WindowRegistry.h"
#include "Models/Records/QXChartAttachment.h"
#include "Models/ShapeEngine/QuillNoteShapeType.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "Platform/Widgets/DialogUserInteraction.h"
#include "Platform/Widgets/PopupAccessibility.h"
#include "State/Appearance/AppearanceThemeLibrary.h"
#include "State/Appearance/BundledAppearanceThemes.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Workspace/AppState.h"
#include "Utilities/Formatting/TextRuns.h"
#include "Views/Binder/BinderChromeHeader.h"
#include "Views/Binder/BinderSearchControl.h"
#include "Views/Binder/BinderView.h"
#include "Views/Binder/Rows/BinderListModel.h"
#include "Views/Binder/Rows/BinderListView.h"
#include "Views/Binder/TemplatesSheet.h"
#include "Views/Editor/Formatting/FormattingToolbar.h"
#include "Views/Editor/Pane/EditorTitleLine.h"
#include "Views/Editor/Objects/ShapePickerPanelView.h"
#include "Views/Editor/TextView/EditorFindStrip.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Views/Projects/NewProjectSheet.h"
#include "Views/Projects/ProjectsBrowserView.h"
#include "Views/Projects/WelcomeToQuillsteadSheet.h"
#include "Views/Projects/ProjectSearchResultsPanel.h"
#include "Views/Projects/ProjectTileGrid.h"
#include "Views/Projects/RootContentView.h"
#include "Views/Settings/SettingsView.h"
#include "Views/Window/IconsAndTitles/CharacterPalette.h"
#include "Views/Window/IconsAndTitles/IconSlotGrid.h"
#include "Views/Window/IconsAndTitles/IconsAndTitlesView.h"
#include "Views/Window/Inspector/InspectorView.h"
#include "Views/Window/Inspector/InspectorVersionHistorySection.h"
#include "Views/Window/Inspector/InspectorViewState.h"
#include "Views/Window/Inspector/VersionHistoryTimeline.h"
#include "Views/Window/MainToolbar/ToolbarPaletteTile.h"
#include "Views/Window/QuillClipboard/QuillClipboardView.h"
// Complete before the pane's header, whose getters hand it out.
#include "Views/Editor/TextView/RichTextViewRepresentable.h"
#include "Views/Editor/Pane/EditorPaneView.h"
#include "Views/Editor/Pdf/PdfNoteView.h"
#include "Views/Editor/Pdf/PdfPageView.h"
#include "Views/Settings/SettingsPane.h"
#include "Views/Window/SidePanes/PaneGlowControlButton.h"
#include "Views/Window/SidePanes/PaneTopRail.h"
#include "Views/Window/PaneFileLauncher/PaneReadOnlyNoteView.h"
#include "Views/QuickSettings/PaneQuickSettingsPanel.h"
#include "Views/QuickSettings/QuickSettingsOverlay.h"
#include "Views/QuickSettings/ToolbarQuickSettingsBubble.h"
#include "Views/Window/SidePanes/BinderPaneRoot.h"
#include "Views/Window/SidePanes/InspectorPaneRoot.h"
#include "Views/Window/SceneIdentifiers.h"
#include "Views/Teleprompter/TeleprompterScrollingTextView.h"
#include "Views/Teleprompter/TeleprompterView.h"
#include "State/Teleprompter/TeleprompterController.h"
#include "State/QuickSettings/QuickSettingsController.h"
#include "State/Workspace/Search/QuillsteadProjectSearchModel.h"

#include <QAccessible>
#include <QAction>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QAbstractSlider>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QBuffer>
#include <QImage>
#include <QMimeData>
#include <QLabel>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QListWidget>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QToolButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeView>

namespace {

// The first control below `node` with this name that offers actions, as an
// assistive technology finds it by walking the tree.
QAccessibleInterface *findControl(QAccessibleInterface *node, const QString &name, int depth = 0)
{
    if (!node || depth > 40)
        return nullptr;
    if (node->text(QAccessible::Name) == name && node->actionInterface() && !node->state().invisible)
        return node;
    for (int i = 0; i < node->childCount(); ++i) {
        if (QAccessibleInterface *found = findControl(node->child(i), name, depth + 1))
            return found;
    }
    return nullptr;
}

// What a screen reader would announce below `node` without a name: anything
// that takes the focus or offers an action, and every frame (the desktop is
// handed a frame as a window-like thing to announce); panels and other plain
// layout containers are passed over unnamed.
void collectUnnamed(QAccessibleInterface *node, QStringList &unnamed, int &controls, int depth = 0)
{
    if (!node || depth > 60 || node->state().invisible)
        return;
    const QAccessible::Role role = node->role();
    const bool control = node->state().focusable || (node->actionInterface() && !node->actionInterface()->actionNames().isEmpty());
    const bool container = role == QAccessible::Window || role == QAccessible::Client || role == QAccessible::Pane
                           || role == QAccessible::Grouping || role == QAccessible::Separator
                           || role == QAccessible::ScrollBar || role == QAccessible::Application;
    if (control && !container)
        ++controls;
    if (((control && !container) || role == QAccessible::Border) && node->text(QAccessible::Name).trimmed().isEmpty()) {
        QObject *object = node->object();
        const auto describe = [](const QObject *object) {
            return object ? QString::fromLatin1(object->metaObject()->className()) + u' ' + object->objectName() : QString();
        };
        unnamed << QStringLiteral("%1 %2 (in %3) in %4")
                       .arg(QString::number(int(role), 16), describe(object), describe(object ? object->parent() : nullptr),
                            object && object->isWidgetType() ? static_cast<QWidget *>(object)->window()->objectName() : QString());
    }
    for (int i = 0; i < node->childCount(); ++i)
        collectUnnamed(node->child(i), unnamed, controls, depth + 1);
}

// The first node below `node` with this name.
QAccessibleInterface *findNamed(QAccessibleInterface *node, const QString &name, int depth = 0)
{
    if (!node || depth > 60)
        return nullptr;
    if (node->text(QAccessible::Name) == name && !node->state().invisible)
        return node;
    for (int i = 0; i < node->childCount(); ++i) {
        if (QAccessibleInterface *found = findNamed(node->child(i), name, depth + 1))
            return found;
    }
    return nullptr;
}

template<typename T>
T *shownWidget(const QString &objectName = {})
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        if (auto *found = qobject_cast<T *>(top); found && (objectName.isEmpty() || top->objectName() == objectName))
            return found;
        if (auto *found = top->findChild<T *>(objectName); found && found->isVisible())
            return found;
    }
    return nullptr;
}

// The kinds of the charts in a document, in order.
QList<QXChartKind> chartKinds(const QTextDocument *document)
{
    QList<QXChartKind> kinds;
    for (const TextRuns::Run &run : TextRuns::inRange(document, 0, document->characterCount() - 1)) {
        if (auto chart = std::dynamic_pointer_cast<QXChartAttachment>(TextAttachment::fromFormat(run.format)))
            kinds.append(chart->chartBlock().kind);
    }
    return kinds;
}

// The nodes below `node` that report the keyboard focus, as a screen reader
// reads the state of each.
void collectFocused(QAccessibleInterface *node, QStringList &focused, QSet<QAccessible::Id> &seen, int depth = 0)
{
    if (!node || depth > 60 || node->state().invisible)
        return;
    // An open menu is reached from its item and among the popups too.
    const QAccessible::Id id = QAccessible::uniqueId(node);
    if (seen.contains(id))
        return;
    seen.insert(id);
    if (node->state().focused) {
        QObject *object = node->object();
        focused << QStringLiteral("%1 \"%2\" (%3)")
                       .arg(QString::number(int(node->role()), 16), node->text(QAccessible::Name),
                            object ? QString::fromLatin1(object->metaObject()->className()) : QString());
    }
    for (int i = 0; i < node->childCount(); ++i)
        collectFocused(node->child(i), focused, seen, depth + 1);
}

QStringList focusedNodes()
{
    QStringList focused;
    QSet<QAccessible::Id> seen;
    collectFocused(QAccessible::queryAccessibleInterface(qApp), focused, seen);
    return focused;
}

// Whether Tab types in `widget`, so Ctrl+Tab is what leaves it.
bool typesTabs(const QWidget *widget)
{
    if (const auto *text = qobject_cast<const QTextEdit *>(widget))
        return !text->tabChangesFocus() && !text->isReadOnly();
    const auto *plain = qobject_cast<const QPlainTextEdit *>(widget);
    return plain && !plain->tabChangesFocus() && !plain->isReadOnly();
}

// The controls Tab (or Shift+Tab) visits from the focus round to it again,
// pressed as the user does; empty, with `stuck` set, when a key leaves the
// focus where it was or nowhere.
QList<QWidget *> tabRound(bool forward, QString &stuck)
{
    QList<QWidget *> stops;
    QWidget *start = QApplication::focusWidget();
    QWidget *at = start;
    while (at && stops.size() < 400) {
        stops.append(at);
        const Qt::KeyboardModifiers leave = typesTabs(at) ? Qt::ControlModifier : Qt::NoModifier;
        QTest::keyClick(at, forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? leave : leave | Qt::ShiftModifier);
        QWidget *next = QApplication::focusWidget();
        if (!next || next == at) {
            stuck = QStringLiteral("%1 keeps %2").arg(forward ? u"Tab" : u"Shift+Tab",
                                                      at->metaObject()->className() + (u' ' + at->objectName()));
            return {};
        }
        if (next == start)
            return stops;
        at = next;
    }
    stuck = QStringLiteral("no round");
    return {};
}

QString describe(const QWidget *widget)
{
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(const_cast<QWidget *>(widget));
    return QStringLiteral("%1 %2 \"%3\"")
        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(),
             node ? node->text(QAccessible::Name) : QString());
}

// Empty when Shift+Tab visits the stops of Tab's round from the focus
// (`forward`) in the opposite order, each named and none a filler; else
// what is wrong.
QString tabRoundFault(QList<QWidget *> &forward)
{
    QString stuck;
    forward = tabRound(true, stuck);
    const QList<QWidget *> backward = stuck.isEmpty() ? tabRound(false, stuck) : QList<QWidget *>();
    if (!stuck.isEmpty())
        return stuck;
    QList<QWidget *> reversed{backward.first()};
    for (qsizetype i = backward.size() - 1; i > 0; --i)
        reversed << backward.at(i);
    QStringList forwardNames, reversedNames, unnamed;
    for (QWidget *stop : std::as_const(forward)) {
        forwardNames << describe(stop);
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(stop);
        if (!node || node->text(QAccessible::Name).trimmed().isEmpty() || node->role() == QAccessible::Client)
            unnamed << describe(stop);
    }
    for (QWidget *stop : std::as_const(reversed))
        reversedNames << describe(stop);
    if (reversed != forward)
        return QStringLiteral("Tab: %1\nShift+Tab, reversed: %2").arg(forwardNames.join(u", "), reversedNames.join(u", "));
    return unnamed.isEmpty() ? QString() : QStringLiteral("unnamed: ") + unnamed.join(u", ");
}

// Where a stop shows that it has the keyboard: a list its current row, any
// other control itself; nowhere to look for a text area, which shows its caret.
std::optional<QRect> focusShownAt(QWidget *stop)
{
    if (typesTabs(stop))
        return std::nullopt;
    QWidget *window = stop->window();
    if (auto *view = qobject_cast<QAbstractItemView *>(stop); view && view->currentIndex().isValid()) {
        const QRect row = view->visualRect(view->currentIndex()).intersected(view->viewport()->rect());
        return QRect(view->viewport()->mapTo(window, row.topLeft()), row.size());
    }
    return QRect(stop->mapTo(window, QPoint()), stop->size());
}

// Empty when, with each stop of a round given the keyboard, a screen reader
// finds that one node focused and, with `shown`, the window shows it: a
// two-point outline's worth of pixels where it shows change by 3:1 from the
// window with the keyboard nowhere. Else the first stop where either fails.
QString focusFaultAlong(const QList<QWidget *> &round, bool shown = false)
{
    for (QWidget *stop : round) {
        QWidget *window = stop->window();
        QImage unfocused;
        if (shown) {
            if (QWidget *focus = window->focusWidget())
                focus->clearFocus();
            QTest::qWait(0);
            unfocused = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
            // As after a Tab.
            window->setAttribute(Qt::WA_KeyboardFocusChange);
        }
        stop->setFocus(Qt::TabFocusReason);
        if (const QStringList focused = focusedNodes(); focused.size() != 1)
            return describe(stop) + QStringLiteral(": ") + focused.join(u", ");
        const std::optional<QRect> place = shown ? focusShownAt(stop) : std::nullopt;
        if (!place)
            continue;
        QTest::qWait(0);
        const QImage focused = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (const RenderChecks::FocusChange change = RenderChecks::focusChange(unfocused, focused, *place); !change.shows())
            return describe(stop) + QStringLiteral(": no focus shown, %1 pixels change by 3:1, %2 needed")
                                        .arg(change.changed).arg(change.needed);
    }
    return {};
}

template<typename T>
bool anyIn(const QList<QWidget *> &stops)
{
    return std::any_of(stops.begin(), stops.end(), [](QWidget *stop) {
        for (QWidget *widget = stop; widget; widget = widget->parentWidget()) {
            if (qobject_cast<T *>(widget))
                return true;
        }
        return false;
    });
}

// The part of the main window a control lies in, numbered in the order the
// window reads (toolbar, binder, note title, note, formatting bar,
// inspector); -1 for none.
int regionOf(const QWidget *stop)
{
    // Inside out: the title line lies in the editor pane.
    for (const QWidget *widget = stop; widget; widget = widget->parentWidget()) {
        if (qobject_cast<const QToolBar *>(widget))
            return 0;
        if (qobject_cast<const BinderPaneRoot *>(widget) || qobject_cast<const ProjectSearchResultsPanel *>(widget))
            return 1;
        if (qobject_cast<const EditorTitleLine *>(widget))
            return 2;
        if (qobject_cast<const EditorPaneView *>(widget))
            return 3;
        if (qobject_cast<const FormattingToolbar *>(widget))
            return 4;
        if (qobject_cast<const InspectorPaneRoot *>(widget))
            return 5;
    }
    return -1;
}

// The controls below `root` a user acts on, shown and enabled.
QList<QWidget *> shownControls(QWidget *root)
{
    QList<QWidget *> controls;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        const bool control = qobject_cast<QAbstractButton *>(widget) || qobject_cast<QAbstractSlider *>(widget)
                             || qobject_cast<QLineEdit *>(widget) || qobject_cast<QComboBox *>(widget);
        if (control && widget->isVisible() && widget->isEnabled() && !widget->focusProxy())
            controls.append(widget);
    }
    return controls;
}

// The control named `name` Tab reaches from the focus, within `limit` presses.
QWidget *tabTo(const QString &name, int limit = 60)
{
    for (int press = 0; press < limit; ++press) {
        QWidget *focus = QApplication::focusWidget();
        if (!focus)
            return nullptr;
        if (focus->accessibleName() == name)
            return focus;
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    return nullptr;
}

} // namespace

// Each picker, tab strip and list acts on its accessible action as on a click:
// the page turns, the preference is stored, the sheet opens. The highlight
// alone moved before.
class AccessibleActionsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QuillsteadApp> m_app;
    QPointer<SceneWindow> m_window;
    RecordingUserInteraction m_interaction;
    QStringList m_unnamedAtLaunch;
    int m_controlsAtLaunch = 0;

    // Brings up the window a row acts in; the widget its outcome is read from.
    QWidget *open(const QString &window)
    {
        WindowRegistry &windows = m_app->windows();
        if (window == u"inspectorText" || window == u"shapePicker") {
            // The text tab and the shape picker serve the text being written.
            m_window->activateWindow();
            auto *text = m_window->findChild<QuillsteadTextView *>();
            text->setFocus();
            if (!QTest::qWaitFor([text] { return text->hasFocus(); }))
                return nullptr;
        }
        if (window == u"inspector" || window == u"inspectorText")
            return m_window->findChild<InspectorView *>();
        if (window == u"settings")
            return windows.open(SceneIdentifiers::settings, std::nullopt)->findChild<SettingsView *>();
        if (window == u"iconsAndTitles")
            return windows.open(SceneIdentifiers::iconsAndTitles, std::nullopt)->findChild<IconsAndTitlesView *>();
        if (window == u"clipboard")
            return windows.open(SceneIdentifiers::quillClipboard, std::nullopt)->findChild<QuillClipboardView *>();
        if (window == u"shapePicker") {
            NotificationCenter::defaultCenter().post(AppCommandEvents::openShapePicker);
            return QTest::qWaitFor([] { return shownWidget<ShapePickerPanelView>() != nullptr; })
                       ? shownWidget<ShapePickerPanelView>()
                       : nullptr;
        }
        return nullptr;
    }

    // What the row's action changed: the page, the stored value, the sheet.
    static QString outcome(const QString &window, QWidget *widget)
    {
        if (window == u"inspector")
            return InspectorTabs::rawValue(static_cast<InspectorView *>(widget)->state().primaryTab);
        if (window == u"inspectorText")
            return InspectorTabs::rawValue(static_cast<InspectorView *>(widget)->state().textTab);
        if (window == u"settings")
            return SettingsPanes::rawValue(static_cast<SettingsView *>(widget)->selectedPane());
        if (window == u"iconsAndTitles")
            return IconsAndTitlesView::tabTitle(static_cast<IconsAndTitlesView *>(widget)->tab());
        if (window == u"clipboard")
            return UserDefaults::standard().stringValue(QuillClipboardView::appearanceModeKey).value_or(QString());
        if (window == u"shapePicker") {
            const std::optional<ShapeCategory> category = static_cast<ShapePickerPanelView *>(widget)->selectedCategory();
            return category ? ShapeCategories::rawValue(*category) : QStringLiteral("All");
        }
        return {};
    }

    // Presses the editor toolbar's control named `name`, through its "More
    // formatting" menu when the bar has no room for it, as a screen reader
    // user would.
    void pressFormattingControl(const QString &name)
    {
        const QString press = QAccessibleActionInterface::pressAction();
        QAccessibleInterface *window = QAccessible::queryAccessibleInterface(m_window);
        if (QAccessibleInterface *control = findControl(window, name)) {
            control->actionInterface()->doAction(press);
            return;
        }
        // The button runs its menu until it closes: the item is pressed from inside.
        QTimer presser;
        presser.setInterval(10);
        connect(&presser, &QTimer::timeout, this, [&presser, &name, &press] {
            QWidget *popup = QApplication::activePopupWidget();
            if (QAccessibleInterface *item = popup ? findControl(QAccessible::queryAccessibleInterface(popup), name) : nullptr) {
                presser.stop();
                item->actionInterface()->doAction(press);
            }
        });
        presser.start();
        QAccessibleInterface *more = findControl(window, QStringLiteral("More formatting"));
        QVERIFY2(more, qPrintable(name));
        more->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
        QTRY_VERIFY2(!presser.isActive(), qPrintable(name));
    }

private slots:
    void initTestCase()
    {
        PopupAccessibility::install();
        // The text tab serves rich text.
        TestEnvironment::instance().resetDefaults().setString(InspectorPreferences::editorMode, QStringLiteral("Rich Text"));
        m_app = std::make_unique<QuillsteadApp>();
        m_window = m_app->showInitialWindows();
        // Room for the binder and the inspector beside the note, more than the
        // offscreen screen has: a window the user left partly off screen is
        // not held inside it.
        m_window->move(-1, 0);
        m_window->resize(1400, 900);
        // The first launch's welcome shows only now.
        auto *root = m_window->findChild<RootContentView *>();
        QTRY_VERIFY(root->projectsBrowser() && root->projectsBrowser()->welcomeSheet());
        QVERIFY(QTest::qWaitForWindowExposed(root->projectsBrowser()->welcomeSheet()));
        collectUnnamed(QAccessible::queryAccessibleInterface(qApp), m_unnamedAtLaunch, m_controlsAtLaunch);
        QVERIFY(openStarterProjectNote(*m_app, m_window));
    }

    void cleanupTestCase()
    {
        closeAllWindows();
        m_app.reset();
    }

    void actionActsAsAClick_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("expected");
        const QString toggle = QAccessibleActionInterface::toggleAction();
        const QString press = QAccessibleActionInterface::pressAction();
        QTest::newRow("inspector tab") << "inspector" << "Document" << toggle << "Document";
        QTest::newRow("inspector tab pressed") << "inspector" << "Text" << press << "Text";
        QTest::newRow("text sub-tab") << "inspectorText" << "Layout" << toggle << "Layout";
        QTest::newRow("settings sidebar row") << "settings" << "Toolbar" << toggle << "Toolbar";
        QTest::newRow("settings sidebar row again") << "settings" << "Shortcuts" << toggle << "Shortcuts";
        QTest::newRow("icons and titles tab") << "iconsAndTitles" << "Titles" << toggle << "Titles";
        QTest::newRow("icons and titles tab pressed") << "iconsAndTitles" << "Custom Icons" << press << "Custom Icons";
        QTest::newRow("shape category") << "shapePicker" << "Arrows" << toggle << "Arrows";
        QTest::newRow("clipboard appearance") << "clipboard" << "Dark" << toggle << "Dark";
        QTest::newRow("clipboard appearance pressed") << "clipboard" << "Light" << press << "Light";
    }

    void actionActsAsAClick()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(QString, action);
        QFETCH(QString, expected);
        QWidget *widget = open(window);
        QVERIFY(widget);
        QVERIFY(QTest::qWaitForWindowExposed(widget->window()));
        QVERIFY(outcome(window, widget) != expected);
        QAccessibleInterface *node = findControl(QAccessible::queryAccessibleInterface(widget->window()), control);
        QVERIFY2(node, qPrintable(control));
        QVERIFY(node->actionInterface()->actionNames().contains(action));
        node->actionInterface()->doAction(action);
        QTRY_COMPARE(outcome(window, widget), expected);
    }

    // Escape closes Settings, Icons and Titles and the brain map as their
    // Done or close button does; Return presses the focused button, else the
    // window's default one.
    void escapeAndReturnInWindows_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("closes");
        QTest::newRow("settings, Escape") << SceneIdentifiers::settings << int(Qt::Key_Escape) << true;
        QTest::newRow("icons and titles, Escape") << SceneIdentifiers::iconsAndTitles << int(Qt::Key_Escape) << true;
        QTest::newRow("icons and titles, Return presses Done") << SceneIdentifiers::iconsAndTitles << int(Qt::Key_Return) << true;
        QTest::newRow("brain map, Escape") << SceneIdentifiers::brainMap << int(Qt::Key_Escape) << true;
        QTest::newRow("clipboard pad, Escape") << SceneIdentifiers::quillClipboard << int(Qt::Key_Escape) << true;
    }

    void escapeAndReturnInWindows()
    {
        QFETCH(QString, scene);
        QFETCH(int, key);
        QFETCH(bool, closes);
        const QPointer<SceneWindow> window = m_app->windows().open(scene, std::nullopt);
        QVERIFY(QTest::qWaitForWindowActive(window));
        // Return with no button focused goes to the default one.
        if (QWidget *focus = QApplication::focusWidget(); key == Qt::Key_Return && focus)
            focus->clearFocus();
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : window.data();
        QTest::keyClick(target, Qt::Key(key));
        if (closes) {
            QTRY_VERIFY(!window || !window->isVisible());
        } else {
            QTest::qWait(50);
            QVERIFY(window && window->isVisible());
            window->close();
        }
    }

    // Return in the settings window presses the button it is on (the key
    // monitor left it to the main window's binder before).
    void returnPressesTheFocusedButton()
    {
        SettingsView *settings = m_app->windows().open(SceneIdentifiers::settings, std::nullopt)->findChild<SettingsView *>();
        QVERIFY(QTest::qWaitForWindowActive(settings->window()));
        settings->selectPane(SettingsPane::toolbar);
        QPushButton *customize = nullptr;
        for (QPushButton *button : settings->page(SettingsPane::toolbar)->findChildren<QPushButton *>()) {
            if (button->isVisible() && button->isEnabled())
                customize = button;
        }
        QVERIFY(customize);
        QSignalSpy clicked(customize, &QPushButton::clicked);
        customize->setFocus(Qt::TabFocusReason);
        QTest::keyClick(customize, Qt::Key_Return);
        QTRY_COMPARE(clicked.count(), 1);
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *sheet = qobject_cast<QDialog *>(top); sheet && sheet->isVisible())
                sheet->reject();
        }
        settings->window()->close();
    }

    // The templates sheet blocks its window's menu bar; Ctrl+Q still quits.
    void quitKeyWorksOverTheTemplatesSheet()
    {
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        NotificationCenter::defaultCenter().post(AppCommandEvents::newNoteFromTemplate);
        QTRY_VERIFY(shownWidget<TemplatesSheet>());
        TemplatesSheet *sheet = shownWidget<TemplatesSheet>();
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        QAction *quit = sheet->findChild<QAction *>(QStringLiteral("quit"));
        QVERIFY(quit);
        // Counted, not run: quitting would end the test.
        QObject::disconnect(quit, &QAction::triggered, nullptr, nullptr);
        QSignalSpy quitting(quit, &QAction::triggered);
        QTest::keyClick(sheet->searchField(), Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(quitting.count(), 1);
        sheet->reject();
        QTRY_VERIFY(!shownWidget<TemplatesSheet>());
    }

    // In every window, with the keyboard alone: one node reports the focus
    // (in each secondary window at every stop), Tab and Shift+Tab visit the
    // same named controls in opposite orders (Ctrl+Tab leaves a text that
    // takes tabs), and the main window's round takes in the binder, the
    // title, the text, the formatting bar, the inspector and the toolbar,
    // whether the project has tags or not.
    void keyboardRoundInEveryWindow_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<bool>("tagged");
        QTest::newRow("main window, no tags") << SceneIdentifiers::mainDocument << false;
        QTest::newRow("main window, tags") << SceneIdentifiers::mainDocument << true;
        QTest::newRow("settings") << SceneIdentifiers::settings << false;
        QTest::newRow("icons and titles") << SceneIdentifiers::iconsAndTitles << false;
        QTest::newRow("clipboard pad") << SceneIdentifiers::quillClipboard << false;
        QTest::newRow("brain map") << SceneIdentifiers::brainMap << true;
        QTest::newRow("floating editor") << SceneIdentifiers::rogueEditor << false;
    }

    void keyboardRoundInEveryWindow()
    {
        QFETCH(QString, scene);
        QFETCH(bool, tagged);
        AppState *appState = m_app->environment().appState;
        const QUuid shown = *appState->selectedNoteID();
        appState->updateNoteTags(shown, tagged ? QStringList{QStringLiteral("draft")} : QStringList());
        const bool main = scene == SceneIdentifiers::mainDocument;
        QPointer<QWidget> window = main ? static_cast<QWidget *>(m_window) : m_app->windows().open(scene, std::nullopt);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        if (main) {
            auto *text = m_window->findChild<QuillsteadTextView *>();
            text->setFocus();
        }
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == window);
        QTRY_COMPARE(focusedNodes().size(), 1);

        QList<QWidget *> forward;
        const QString fault = tabRoundFault(forward);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        const QString focusFault = focusFaultAlong(forward);
        QVERIFY2(focusFault.isEmpty(), qPrintable(focusFault));
        if (main) {
            QVERIFY(anyIn<BinderListView>(forward));
            QVERIFY(anyIn<EditorTitleLine>(forward));
            QVERIFY(anyIn<QuillsteadTextView>(forward));
            QVERIFY(anyIn<FormattingToolbar>(forward));
            QVERIFY(anyIn<InspectorView>(forward));
            QVERIFY(anyIn<QToolBar>(forward));
        } else {
            if (scene == SceneIdentifiers::iconsAndTitles) {
                // The favourite slots are one stop; the character palette,
                // opened from a slot, takes the keyboard round its own
                // controls and gives it back to the slot on Escape.
                QList<QWidget *> slotStops;
                for (QWidget *stop : std::as_const(forward)) {
                    if (anyIn<IconSlotGrid>({stop}))
                        slotStops.append(stop);
                }
                QCOMPARE(slotStops.size(), 1);
                QWidget *slot = slotStops.first();
                slot->setFocus(Qt::TabFocusReason);
                QTest::keyClick(slot, Qt::Key_Space);
                CharacterPalette *palette = nullptr;
                QTRY_VERIFY((palette = window->findChild<CharacterPalette *>()) && palette->isActiveWindow());
                QTRY_COMPARE(QApplication::focusWidget(), palette->currentEmoji());
                QList<QWidget *> paletteRound;
                const QString paletteFault = tabRoundFault(paletteRound);
                QVERIFY2(paletteFault.isEmpty(), qPrintable(paletteFault));
                QCOMPARE(paletteRound.size(), 3);
                const QString paletteFocusFault = focusFaultAlong(paletteRound);
                QVERIFY2(paletteFocusFault.isEmpty(), qPrintable(paletteFocusFault));
                palette->currentEmoji()->setFocus(Qt::TabFocusReason);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                QTRY_COMPARE(QApplication::focusWidget(), slot);
                QTRY_COMPARE(focusedNodes().size(), 1);
            }
            window->close();
            QTRY_VERIFY(!window || !window->isVisible());
            // The keyboard is back in the window the user is in.
            QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == m_window);
            QTRY_COMPARE(focusedNodes().size(), 1);
        }
        appState->updateNoteTags(shown, {});
    }

    // An alert, a question and an open menu: the node with the keyboard is
    // the one focused node, not the control under the menu too.
    void oneFocusedNodeInAlertsAndMenus()
    {
        DialogUserInteraction dialogs;
        dialogs.setFallbackParent(m_window);
        const QList<std::pair<const char *, std::function<void()>>> asks{
            {"alert", [&] { dialogs.showAlert({QStringLiteral("Alert"), QStringLiteral("Message")}); }},
            {"confirmation", [&] {
                 dialogs.confirmSuppressible({QStringLiteral("Confirm"), QStringLiteral("Message"), QStringLiteral("OK"),
                                              QStringLiteral("Cancel")});
             }},
        };
        for (const auto &[what, ask] : asks) {
            QStringList focused;
            QTimer::singleShot(0, this, [&focused] {
                QWidget *dialog = nullptr;
                QVERIFY(QTest::qWaitFor([&dialog] { return (dialog = QApplication::activeModalWidget()) != nullptr; }));
                QVERIFY(QTest::qWaitForWindowActive(dialog));
                QVERIFY(QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }));
                focused = focusedNodes();
                QTest::keyClick(dialog, Qt::Key_Escape);
            });
            ask();
            QVERIFY2(focused.size() == 1, qPrintable(QString::fromLatin1(what) + QStringLiteral(": ") + focused.join(QStringLiteral(", "))));
        }

        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        auto *text = m_window->findChild<QuillsteadTextView *>();
        text->setFocus();
        QTRY_VERIFY(text->hasFocus());
        QStringList focused;
        QTimer::singleShot(0, this, [&focused] {
            QVERIFY(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            QTest::keyClick(menu, Qt::Key_Down);
            QVERIFY(QTest::qWaitFor([menu] { return menu->activeAction() != nullptr; }));
            focused = focusedNodes();
            menu->close();
        });
        auto *insertMenu = m_window->findChild<QMenu *>(QStringLiteral("menu.Insert"));
        QVERIFY(insertMenu);
        insertMenu->exec(m_window->mapToGlobal(QPoint(100, 100)));
        QVERIFY2(focused.size() == 1, qPrintable(focused.join(u", ")));
        // The offscreen platform leaves a closed popup the active window.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        QTRY_VERIFY(text->hasFocus());
        QTRY_COMPARE(focusedNodes().size(), 1);

        // A menu of the bar opened with Alt and its letter, a move in it, and
        // back on the bar's title with Escape: the bar, which keeps the
        // keyboard meanwhile, is not a second focused node.
        QTest::keyClick(text, Qt::Key_I, Qt::AltModifier);
        QTRY_VERIFY(insertMenu->isVisible() && insertMenu->activeAction());
        QTRY_VERIFY2(focusedNodes().size() == 1, qPrintable(focusedNodes().join(u", ")));
        QTest::keyClick(insertMenu, Qt::Key_Down);
        QTRY_VERIFY2(focusedNodes().size() == 1, qPrintable(focusedNodes().join(u", ")));
        QTest::keyClick(insertMenu, Qt::Key_Escape);
        QTRY_VERIFY(!insertMenu->isVisible());
        QTRY_VERIFY2(focusedNodes() == QStringList{QStringLiteral("%1 \"Insert\" (QAction)").arg(int(QAccessible::MenuItem), 0, 16)},
                     qPrintable(focusedNodes().join(u", ")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        m_window->activateWindow();
        QTRY_VERIFY(text->hasFocus());
        QTRY_COMPARE(focusedNodes().size(), 1);
    }

    // The teleprompter's script reads as text to a screen reader from the
    // first time it opens in a run, takes the keyboard, and Escape leaves it
    // as the toolbar's button does, the note's text taking the keyboard back.
    void teleprompterScriptReadsAndEscapeLeaves()
    {
        AppState *appState = m_app->environment().appState;
        TeleprompterController *teleprompter = m_app->environment().teleprompter;
        const QUuid shown = *appState->selectedNoteID();
        teleprompter->addFile(shown, 100);
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        auto *text = m_window->findChild<QuillsteadTextView *>();
        text->setFocus();
        QTRY_VERIFY(text->hasFocus());
        NotificationCenter::defaultCenter().post(AppCommandEvents::toggleTeleprompter);
        QTRY_VERIFY(shownWidget<TeleprompterView>());
        TeleprompterScrollingTextView *script = shownWidget<TeleprompterView>()->scrollingView();
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(script);
        QVERIFY(node && node->textInterface());
        QCOMPARE(node->text(QAccessible::Name), QStringLiteral("Teleprompter script"));
        QVERIFY(node->textInterface()->characterCount() > 0);
        QCOMPARE(node->textInterface()->text(0, node->textInterface()->characterCount()), script->plainText());
        QTRY_VERIFY(script->hasFocus());
        QTRY_COMPARE(focusedNodes().size(), 1);

        QTest::keyClick(script, Qt::Key_Escape);
        QTRY_VERIFY(!teleprompter->isActive());
        QTRY_VERIFY(!shownWidget<TeleprompterView>());
        QTRY_VERIFY(qobject_cast<QuillsteadTextView *>(QApplication::focusWidget()));
        QTRY_COMPARE(focusedNodes().size(), 1);
        teleprompter->removeFile(teleprompter->library().files.first().id);
    }

    // Escape closes the binder's quick-settings popover and the keyboard is
    // back where it was when it opened.
    void escapeClosesAPopoverAndGivesTheKeyboardBack()
    {
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        auto *binder = m_window->findChild<BinderListView *>();
        binder->setFocus();
        QTRY_VERIFY(binder->hasFocus());
        QuickSettingsController *quickSettings = m_app->environment().quickSettings;
        quickSettings->togglePane(QuickSettingsPane::binder);
        QTRY_VERIFY(quickSettings->openPane());
        // The user tabs into the popover.
        QWidget *panel = m_window->findChild<QWidget *>(QStringLiteral("QuickSettingsOverlay"));
        QWidget *inside = nullptr;
        for (QWidget *child : panel->findChildren<QWidget *>()) {
            if (!inside && child->isVisible() && child->focusPolicy() & Qt::TabFocus)
                inside = child;
        }
        QVERIFY(inside);
        inside->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(inside->hasFocus());
        QTest::keyClick(inside, Qt::Key_Escape);
        QTRY_VERIFY(!quickSettings->openPane());
        QTRY_VERIFY(binder->hasFocus());
        QTRY_COMPARE(focusedNodes().size(), 1);
    }

    // From the toolbar round to it again, Tab reads the main window as it is
    // laid out: toolbar, binder, title, note, formatting bar, inspector, each
    // from the top, also after a tag chip and a binder tag row are built
    // while the window is open. Shift+Tab is its reverse (tabRoundFault).
    void mainWindowTabFollowsReadingOrder()
    {
        AppState *appState = m_app->environment().appState;
        const QUuid shown = *appState->selectedNoteID();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        auto *inspector = m_window->findChild<InspectorView *>();
        inspector->setPrimaryTab(InspectorPrimaryTab::document);
        appState->updateNoteTags(shown, {QStringLiteral("harbour")});
        QTRY_VERIFY(inspector->findChild<QWidget *>(QStringLiteral("tagChip:harbour")));
        QTRY_VERIFY(inspector->findChild<QWidget *>(QStringLiteral("tagChip:harbour"))->isVisible());
        auto *text = m_window->findChild<QuillsteadTextView *>();
        text->setFocus();
        QTRY_VERIFY(text->hasFocus());

        QList<QWidget *> round;
        const QString fault = tabRoundFault(round);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        qsizetype start = 0;
        while (start < round.size() && !(regionOf(round.at(start)) == 0 && regionOf(round.value(start - 1, round.last())) != 0))
            ++start;
        QVERIFY(start < round.size());
        std::rotate(round.begin(), round.begin() + start, round.end());
        QStringList read;
        QSet<int> regions;
        for (qsizetype i = 0; i < round.size(); ++i) {
            const int region = regionOf(round.at(i));
            const QRect place(round.at(i)->mapTo(m_window, QPoint()), round.at(i)->size());
            read << QStringLiteral("%1 %2 @%3,%4").arg(region).arg(describe(round.at(i))).arg(place.x()).arg(place.y());
            regions.insert(region);
            if (i == 0)
                continue;
            const int before = regionOf(round.at(i - 1));
            const QRect previous(round.at(i - 1)->mapTo(m_window, QPoint()), round.at(i - 1)->size());
            // Never back to a part read already, nor up above the control before.
            const bool back = region < before || (region == before && place.center().y() < previous.top());
            QVERIFY2(region >= 0 && !back, qPrintable(read.join(u'\n')));
        }
        QCOMPARE(regions, (QSet<int>{0, 1, 2, 3, 4, 5}));
        QVERIFY(anyIn<BinderListView>(round));
        appState->updateNoteTags(shown, {});
        inspector->setPrimaryTab(InspectorPrimaryTab::text);
    }

    // A quick-settings popover opened from its toolbar bubble by the keyboard
    // takes the keyboard, Tab and Shift+Tab go round every control in it
    // (Background Opacity too, once the glass is off), and Escape closes it
    // with the keyboard back on the bubble.
    void quickSettingsPopoverTakesTheKeyboard_data()
    {
        QTest::addColumn<QString>("bubble");
        QTest::addColumn<QString>("glassKey");
        QTest::newRow("binder") << "Binder Quick Settings" << "settings.appearance.quill.binder";
        QTest::newRow("editor") << "Main Editor Quick Settings" << "settings.appearance.quill.editor";
        QTest::newRow("inspector") << "Inspector Quick Settings" << "settings.appearance.quill.inspector";
    }

    void quickSettingsPopoverTakesTheKeyboard()
    {
        QFETCH(QString, bubble);
        QFETCH(QString, glassKey);
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        QWidget *opener = nullptr;
        for (auto *button : m_window->findChildren<ToolbarQuickSettingsBubble *>()) {
            if (button->accessibleName() == bubble && button->isVisible())
                opener = button;
        }
        QVERIFY(opener);
        opener->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(opener->hasFocus());
        QTest::keyClick(opener, Qt::Key_Space);
        QuickSettingsOverlay *overlay = m_window->findChild<QuickSettingsOverlay *>();
        QTRY_VERIFY(overlay->panel());
        PaneQuickSettingsPanel *panel = overlay->panel();
        QTRY_VERIFY(QApplication::focusWidget() && panel->isAncestorOf(QApplication::focusWidget()));
        QTRY_COMPARE(focusedNodes().size(), 1);

        QWidget *glass = tabTo(QStringLiteral("Quill Glass"));
        QVERIFY(glass && panel->isAncestorOf(glass));
        QTest::keyClick(glass, Qt::Key_Space);
        QTRY_VERIFY(!UserDefaults::standard().boolValue(glassKey).value_or(true));
        QList<QWidget *> round;
        const QString fault = tabRoundFault(round);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QStringList names;
        for (QWidget *stop : std::as_const(round)) {
            QVERIFY2(panel->isAncestorOf(stop), qPrintable(describe(stop)));
            names << stop->accessibleName();
        }
        for (QWidget *control : shownControls(panel))
            QVERIFY2(round.contains(control), qPrintable(describe(control) + QStringLiteral(" not in ") + names.join(u", ")));
        QVERIFY2(names.contains(QStringLiteral("Background Opacity")), qPrintable(names.join(u", ")));
        QVERIFY2(names.contains(QStringLiteral("Lock pane width")), qPrintable(names.join(u", ")));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!overlay->panel());
        QTRY_VERIFY(opener->hasFocus());
        QTRY_COMPARE(focusedNodes().size(), 1);
        UserDefaults::standard().setBool(glassKey, true);
    }

    // Leaving the brain map with Escape gives the keyboard back to the
    // control that had it in the main window.
    void brainMapEscapeGivesTheKeyboardBack()
    {
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        auto *binder = m_window->findChild<BinderListView *>();
        binder->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(binder->hasFocus());
        QTest::keyClick(binder, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
        QWidget *brainMap = nullptr;
        QTRY_VERIFY((brainMap = QApplication::activeWindow()) != m_window && brainMap);
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == brainMap);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!brainMap->isVisible());
        QTRY_VERIFY(binder->hasFocus());
        QTRY_COMPARE(focusedNodes().size(), 1);
    }

    // The teleprompter, opened by the keyboard or an assistive technology's
    // press of its toolbar button, takes the keyboard, so Space plays and
    // Escape leaves; leaving, also with "Exit" while it plays, gives the
    // keyboard back to what had it.
    void teleprompterTakesTheKeyboardAndGivesItBack_data()
    {
        QTest::addColumn<QString>("opened");
        QTest::addColumn<bool>("playing");
        QTest::newRow("Space on its button") << "space" << false;
        QTest::newRow("Space on its button, Exit while playing") << "space" << true;
        QTest::newRow("pressed through accessibility, from the note") << "press" << false;
        QTest::newRow("pressed through accessibility, Exit while playing") << "press" << true;
    }

    void teleprompterTakesTheKeyboardAndGivesItBack()
    {
        QFETCH(QString, opened);
        QFETCH(bool, playing);
        AppState *appState = m_app->environment().appState;
        TeleprompterController *teleprompter = m_app->environment().teleprompter;
        teleprompter->addFile(*appState->selectedNoteID(), 100);
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        QToolButton *button = nullptr;
        for (auto *candidate : m_window->findChild<QToolBar *>(QStringLiteral("Quillstead.MainToolbar"))->findChildren<QToolButton *>()) {
            if (QAccessible::queryAccessibleInterface(candidate)->text(QAccessible::Name) == QStringLiteral("Teleprompter")
                && candidate->isVisible())
                button = candidate;
        }
        QVERIFY(button);
        if (opened == u"space") {
            button->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(button->hasFocus());
            QTest::keyClick(button, Qt::Key_Space);
        } else {
            auto *text = m_window->findChild<QuillsteadTextView *>();
            text->setFocus();
            QTRY_VERIFY(text->hasFocus());
            QAccessible::queryAccessibleInterface(button)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        }
        QTRY_VERIFY(shownWidget<TeleprompterView>());
        TeleprompterScrollingTextView *script = shownWidget<TeleprompterView>()->scrollingView();
        QTRY_VERIFY(script->hasFocus());
        QTRY_COMPARE(focusedNodes().size(), 1);
        // The prompt as the app shows it, a window-modal box.
        DialogUserInteraction dialogs;
        dialogs.setFallbackParent(m_window);
        UserInteraction::setCurrent(&dialogs);
        const auto restore = qScopeGuard([this] { UserInteraction::setCurrent(&m_interaction); });
        if (playing) {
            QTest::keyClick(script, Qt::Key_Space);
            QTRY_VERIFY(teleprompter->isPlaying());
            // "Exit" pressed in the prompt, as a screen reader user does.
            QTimer answer;
            answer.setInterval(10);
            connect(&answer, &QTimer::timeout, this, [&answer] {
                QWidget *prompt = QApplication::activeModalWidget();
                QAccessibleInterface *exit = prompt ? findControl(QAccessible::queryAccessibleInterface(prompt), QStringLiteral("Exit")) : nullptr;
                if (exit) {
                    answer.stop();
                    exit->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
                }
            });
            answer.start();
            QTest::keyClick(script, Qt::Key_Escape);
            QTRY_VERIFY(!answer.isActive());
        } else {
            QTest::keyClick(script, Qt::Key_Escape);
        }
        QTRY_VERIFY(!teleprompter->isActive());
        QTRY_VERIFY(!shownWidget<TeleprompterView>());
        QTRY_VERIFY(!QApplication::activeModalWidget());
        // No window manager here hands the window back its activation once the prompt goes.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        if (opened == u"space")
            QTRY_VERIFY(button->hasFocus());
        else
            QTRY_VERIFY(qobject_cast<QuillsteadTextView *>(QApplication::focusWidget()));
        QTRY_COMPARE(focusedNodes().size(), 1);
        teleprompter->removeFile(teleprompter->library().files.first().id);
    }

    // The chart dialog, Customize Toolbar and the file panel: the keyboard
    // goes in with them, Tab and Shift+Tab go round named controls in
    // opposite orders with one node focused at each (the file list's row
    // stayed focused once visited) and each showing it has the keyboard (the
    // file panel's sidebar showed nothing), Escape closes them and the
    // keyboard is back in the note.
    void keyboardRoundInDialogs_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("chart") << AppCommandEvents::insertChart;
        QTest::newRow("customize toolbar") << AppCommandEvents::customizeMainToolbar;
        QTest::newRow("file panel") << QString();
    }

    void keyboardRoundInDialogs()
    {
        QFETCH(QString, command);
        QTemporaryDir folder;
        for (const QString &name : {QStringLiteral("Chapter.pdf"), QStringLiteral("Notes.pdf")}) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        auto *text = m_window->findChild<QuillsteadTextView *>();
        text->setFocus();
        QTRY_VERIFY(text->hasFocus());
        QString fault;
        int stops = 0;
        int placed = 0;
        bool walked = false;
        // Runs inside the dialog's own loop, or after the post for one that opens apart.
        QTimer walk;
        walk.setInterval(10);
        connect(&walk, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isActiveWindow() || !QApplication::focusWidget()
                || QApplication::focusWidget()->window() != dialog)
                return;
            walk.stop();
            QList<QWidget *> round;
            fault = tabRoundFault(round);
            stops = int(round.size());
            if (fault.isEmpty())
                fault = focusFaultAlong(round, true);
            // An item already on the toolbar, shown dimmed, is passed by
            // and says why.
            for (ToolbarPaletteTile *tile : dialog->findChildren<ToolbarPaletteTile *>()) {
                if (!tile->isDimmed())
                    continue;
                ++placed;
                if (round.contains(tile) || tile->accessibleDescription() != u"On the toolbar")
                    fault += u"placed \"%1\" is a Tab stop or unexplained; "_qs.arg(tile->definition().label);
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            walked = true;
        });
        walk.start();
        if (command.isEmpty()) {
            DialogUserInteraction dialogs;
            dialogs.setFallbackParent(m_window);
            dialogs.chooseOpenFiles({QStringLiteral("Open"), folder.path(), QString(), {QStringLiteral("PDF (*.pdf)")}}, true);
        } else {
            NotificationCenter::defaultCenter().post(command, nullptr,
                                                     {{AppCommandEvents::UserInfoKey::chartKind, QStringLiteral("bar")}});
        }
        QTRY_VERIFY(walked);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QVERIFY(stops > 3);
        QCOMPARE(placed > 0, command == AppCommandEvents::customizeMainToolbar);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        // No window manager here hands the window back its activation once the dialog goes.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        QTRY_VERIFY(text->hasFocus());
        QTRY_COMPARE(focusedNodes().size(), 1);
    }

    // A binder search that finds nothing says so in a node of its own.
    void binderSearchSaysNothingMatches()
    {
        QuillsteadProjectSearchModel *search = m_app->environment().projectSearch;
        search->setQuery(QStringLiteral("zzqqxx nothing like it"));
        QTRY_VERIFY(shownWidget<ProjectSearchResultsPanel>());
        QLabel *note = shownWidget<ProjectSearchResultsPanel>()->emptyNote();
        QTRY_VERIFY(note->isVisible());
        QAccessibleInterface *node = findNamed(QAccessible::queryAccessibleInterface(m_window),
                                               QStringLiteral("No matching note or folder names."));
        QVERIFY(node);
        QCOMPARE(node->role(), QAccessible::StaticText);
        search->setQuery(QString());
        QTRY_VERIFY(!shownWidget<ProjectSearchResultsPanel>());
    }

    // A binder search's results by keyboard alone: Down from the field and
    // Tab (right after the field) reach them, the screen reader hears the
    // result the keyboard is on, Escape and Shift+Tab go back to the field,
    // Return there changes nothing, and Return on a result opens it: a note
    // hands the keyboard to its text, a folder to its binder row.
    void binderSearchResultsOpenByKeyboard()
    {
        AppState *appState = m_app->environment().appState;
        const QUuid shown = *appState->selectedNoteID();
        appState->createNote(QStringLiteral("Harbour lights at dusk"), std::nullopt);
        const QUuid harbourNote = *appState->selectedNoteID();
        appState->createFolder(QStringLiteral("Harbour charts"));
        QUuid harbourFolder;
        for (const FolderRecord &folder : appState->folders()) {
            if (folder.name == QStringLiteral("Harbour charts"))
                harbourFolder = folder.id;
        }
        QVERIFY(!harbourFolder.isNull());
        appState->selectNote(shown);
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));

        auto *panel = m_window->findChild<ProjectSearchResultsPanel *>();
        QLineEdit *field = m_window->findChild<BinderView *>()->chromeHeader()->searchControl()->field();
        QListView *results = panel->resultsView();
        const auto current = [&]() -> const ProjectSearchResult & {
            return panel->shownResults().at(results->currentIndex().row());
        };
        const auto currentID = [&] {
            return current().noteRecord() ? current().noteRecord()->id : current().folderHit()->folder.id;
        };
        // Searches, Down into the results and on to the result of `id`.
        const auto reach = [&](const QUuid &id) {
            NotificationCenter::defaultCenter().post(AppCommandEvents::projectSearch);
            QTRY_VERIFY(field->hasFocus());
            QTest::keyClicks(field, QStringLiteral("Harbour"));
            QTRY_VERIFY(panel->isVisible() && panel->shownResults().size() == 2);
            QTest::keyClick(field, Qt::Key_Down);
            QTRY_VERIFY(results->hasFocus());
            QCOMPARE(results->currentIndex().row(), 0);
            if (currentID() != id)
                QTest::keyClick(results, Qt::Key_Down);
            QCOMPARE(currentID(), id);
        };

        reach(harbourNote);
        if (QTest::currentTestFailed())
            return;
        const QString noteTitle = ProjectSearchResultsPanel::searchResultTitle(current());
        QVERIFY(noteTitle.startsWith(QStringLiteral("Harbour lights")));
        QTRY_COMPARE(focusedNodes().size(), 1);
        QVERIFY2(focusedNodes().first().contains(noteTitle), qPrintable(focusedNodes().first()));
        QTest::keyClick(results, Qt::Key_Escape);
        QTRY_VERIFY(field->hasFocus());
        QVERIFY(panel->isVisible());
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(*appState->selectedNoteID(), shown);
        QVERIFY(panel->isVisible());
        QTest::keyClick(field, Qt::Key_Tab);
        QTRY_VERIFY(results->hasFocus());
        QTest::keyClick(results, Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClick(field, Qt::Key_Tab);
        QTRY_VERIFY(results->hasFocus());
        QTest::keyClick(results, Qt::Key_Return);
        QTRY_COMPARE(*appState->selectedNoteID(), harbourNote);
        QTRY_VERIFY(!panel->isVisible());
        QVERIFY(field->text().isEmpty());
        QTRY_VERIFY(qobject_cast<QuillsteadTextView *>(QApplication::focusWidget()));
        QTRY_COMPARE(focusedNodes().size(), 1);

        // The folder: selected, and its binder row has the keyboard and says so.
        field->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(field->hasFocus());
        field->clear();
        reach(harbourFolder);
        if (QTest::currentTestFailed())
            return;
        QTest::keyClick(results, Qt::Key_Enter);
        QTRY_COMPARE(appState->selectedFolderID(), std::optional<QUuid>(harbourFolder));
        QTRY_VERIFY(!panel->isVisible());
        auto *binder = m_window->findChild<BinderListView *>();
        QTRY_VERIFY(binder->hasFocus());
        QTRY_VERIFY2(focusedNodes().size() == 1 && focusedNodes().first().contains(QStringLiteral("Harbour charts")),
                     qPrintable(focusedNodes().join(u", ")));
        appState->selectNote(shown);
    }

    // The find field's two buttons are named for what they do, and the one
    // that clears it clears it.
    void findFieldButtonsAreNamed()
    {
        m_window->activateWindow();
        auto *text = m_window->findChild<QuillsteadTextView *>();
        text->setFocus();
        QTRY_VERIFY(text->hasFocus());
        QTest::keyClick(text, Qt::Key_F, Qt::ControlModifier);
        QLineEdit *find = nullptr;
        QTRY_VERIFY((find = m_window->findChild<QLineEdit *>(QString())) != nullptr);
        for (QLineEdit *field : m_window->findChildren<QLineEdit *>()) {
            if (field->isVisible() && field->accessibleName() == QStringLiteral("Find"))
                find = field;
        }
        QCOMPARE(find->accessibleName(), QStringLiteral("Find"));
        find->setText(QStringLiteral("Here"));
        QAccessibleInterface *field = QAccessible::queryAccessibleInterface(find);
        QStringList names;
        QAccessibleInterface *clear = nullptr;
        for (int i = 0; i < field->childCount(); ++i) {
            QAccessibleInterface *child = field->child(i);
            if (!child || child->state().invisible || !child->actionInterface())
                continue;
            names << child->text(QAccessible::Name);
            if (child->text(QAccessible::Name) == QStringLiteral("Clear Search"))
                clear = child;
        }
        QVERIFY2(names.size() == 2 && !names.contains(QString()), qPrintable(names.join(u',')));
        QVERIFY(clear);
        clear->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(find->text().isEmpty());
        QTest::keyClick(find, Qt::Key_Escape);
    }

    // Return in the find field stays in the find, also once the inspector's
    // Browse has been pressed: it opened the version history through that
    // prominent button of another part, as Return on the strip's Replace
    // box did. Escape, and Ctrl+F on the open strip, close it with the
    // keyboard back in the note.
    void findStripKeepsReturnAndGivesTheKeyboardBack()
    {
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        auto *inspector = m_window->findChild<InspectorView *>();
        inspector->setPrimaryTab(InspectorPrimaryTab::document);
        auto *history = inspector->findChild<InspectorVersionHistorySection *>();
        QTRY_VERIFY(history && history->savePointButton()->isVisible());
        history->savePointButton()->click();
        QTRY_VERIFY(history->browseButton()->isEnabled());
        history->browseButton()->click();
        QTRY_VERIFY(shownWidget<VersionHistoryTimeline>());
        shownWidget<VersionHistoryTimeline>()->reject();
        QTRY_VERIFY(!shownWidget<VersionHistoryTimeline>());
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        QSignalSpy browsed(history->browseButton(), &QPushButton::pressed);

        auto *text = m_window->findChild<QuillsteadTextView *>();
        text->setFocus();
        QTRY_VERIFY(text->hasFocus());
        auto *strip = m_window->findChild<EditorFindStrip *>();
        QTest::keyClick(text, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(strip->findField()->hasFocus());
        QTest::keyClicks(strip->findField(), QStringLiteral("draft"));
        QTest::keyClick(strip->findField(), Qt::Key_Return);
        QTest::keyClick(strip->findField(), Qt::Key_Enter, Qt::KeypadModifier);
        strip->replaceToggle()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(strip->replaceToggle(), Qt::Key_Return);
        QTRY_VERIFY(strip->replaceToggle()->isChecked());
        QCOMPARE(browsed.count(), 0);
        QVERIFY(strip->isVisible());

        strip->findField()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(strip->findField(), Qt::Key_Escape);
        QTRY_VERIFY(!strip->isVisible());
        QVERIFY(text->hasFocus());
        QTest::keyClick(text, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(strip->findField()->hasFocus());
        QVERIFY(strip->findField()->text().isEmpty());
        QTest::keyClick(strip->findField(), Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(!strip->isVisible());
        QVERIFY(text->hasFocus());
        QTRY_COMPARE(focusedNodes().size(), 1);
        inspector->setPrimaryTab(InspectorPrimaryTab::text);
    }

    // Escape in the binder's search field gives the keyboard back to where
    // it was before the search: the note it was opened from by its key, or
    // the search button pressed from the keyboard.
    void binderSearchEscapeGivesTheKeyboardBack()
    {
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        auto *text = m_window->findChild<QuillsteadTextView *>();
        text->setFocus();
        QTRY_VERIFY(text->hasFocus());
        BinderSearchControl *search = m_window->findChild<BinderView *>()->chromeHeader()->searchControl();
        NotificationCenter::defaultCenter().post(AppCommandEvents::projectSearch);
        QTRY_VERIFY(search->field()->hasFocus());
        QTest::keyClicks(search->field(), QStringLiteral("Start"));
        QTest::keyClick(search->field(), Qt::Key_Escape);
        QTRY_VERIFY(!search->isExpanded());
        QVERIFY(text->hasFocus());
        // The same past the results, the search's key pressed again there.
        NotificationCenter::defaultCenter().post(AppCommandEvents::projectSearch);
        QTRY_VERIFY(search->field()->hasFocus());
        QTest::keyClicks(search->field(), QStringLiteral("Start"));
        auto *results = m_window->findChild<ProjectSearchResultsPanel *>()->resultsView();
        QTRY_VERIFY(results->isVisible() && results->model()->rowCount() > 0);
        QTest::keyClick(search->field(), Qt::Key_Down);
        QTRY_VERIFY(results->hasFocus());
        NotificationCenter::defaultCenter().post(AppCommandEvents::projectSearch);
        QTRY_VERIFY(search->field()->hasFocus());
        QTest::keyClick(search->field(), Qt::Key_Escape);
        QTRY_VERIFY(!search->isExpanded());
        QVERIFY(text->hasFocus());
        // The same with the search button clicked, the keyboard left in the field.
        NotificationCenter::defaultCenter().post(AppCommandEvents::projectSearch);
        QTRY_VERIFY(search->field()->hasFocus());
        QTest::keyClicks(search->field(), QStringLiteral("Start"));
        QTRY_VERIFY(results->isVisible() && results->model()->rowCount() > 0);
        QTest::keyClick(search->field(), Qt::Key_Down);
        QTRY_VERIFY(results->hasFocus());
        NotificationCenter::defaultCenter().post(AppCommandEvents::projectSearch);
        QTRY_VERIFY(search->field()->hasFocus());
        QTest::mouseClick(search->searchButton(), Qt::LeftButton);
        QTRY_VERIFY(!search->isExpanded());
        QVERIFY(text->hasFocus());

        search->searchButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(search->searchButton(), Qt::Key_Space);
        QTRY_VERIFY(search->field()->hasFocus());
        QTest::keyClick(search->field(), Qt::Key_Escape);
        QTRY_VERIFY(!search->isExpanded());
        QVERIFY(search->searchButton()->hasFocus());
        QTRY_COMPARE(focusedNodes().size(), 1);
    }

    // Settings by keys: Tab into the Appearance pane after it was scrolled
    // to its end brings the control that takes the keyboard into view (it
    // stayed out of sight at the pane's top); a Light/Dark switch leaves the
    // Tab order as it was (the saved themes' rows went to its end); and
    // "Apply" pressed on a theme's row keeps the keyboard on that button of
    // the rebuilt row, one node focused.
    void settingsKeyboardThroughScrollAndThemeSwitch()
    {
        SceneWindow *settings = m_app->windows().open(SceneIdentifiers::settings);
        QVERIFY(settings && QTest::qWaitForWindowActive(settings));
        auto *view = settings->findChild<SettingsView *>();
        view->selectPane(SettingsPane::appearance);
        QScrollArea *area = view->currentScrollArea();
        const auto inView = [area](QWidget *control) {
            const QRect viewport(area->viewport()->mapToGlobal(QPoint()), area->viewport()->size());
            return viewport.contains(QRect(control->mapToGlobal(QPoint()), control->size()));
        };
        QTRY_VERIFY(area->verticalScrollBar()->maximum() > 0);
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        view->sidebar()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(view->sidebar()->hasFocus());
        QTest::keyClick(view->sidebar(), Qt::Key_Tab);
        QWidget *first = QApplication::focusWidget();
        QVERIFY(first && area->isAncestorOf(first));
        QTRY_VERIFY2(inView(first), qPrintable(first->accessibleName()));

        // The Tab order from the pane list, named as a reader hears it, the
        // mode's word left out.
        const auto round = [&] {
            view->sidebar()->setFocus(Qt::TabFocusReason);
            QStringList names;
            for (int press = 0; press < 40; ++press) {
                QWidget *focus = QApplication::focusWidget();
                QTest::keyClick(focus, Qt::Key_Tab);
                focus = QApplication::focusWidget();
                if (!focus)
                    return names << QStringLiteral("nowhere");
                if (area->isAncestorOf(focus) && !inView(focus))
                    names << QStringLiteral("out of view: ");
                names << focus->accessibleName().replace(QRegularExpression(QStringLiteral("\\b(Light|Dark)\\b")), QStringLiteral("mode"));
            }
            return names;
        };
        const QStringList before = round();
        QVERIFY2(before.contains(QStringLiteral("Apply mode Quillstead Signature")), qPrintable(before.join(u", ")));
        AppearanceThemeLibrary &library = AppearanceThemeLibrary::shared();
        const AppearanceThemeMode mode = library.activeMode();
        const AppearanceThemeMode other = mode == AppearanceThemeMode::dark ? AppearanceThemeMode::light : AppearanceThemeMode::dark;
        const auto putBack = qScopeGuard([&library, mode] { library.setActiveMode(mode); });
        // The other mode's segment, pressed by keys.
        QAbstractButton *segment = nullptr;
        for (QAbstractButton *button : view->findChildren<QAbstractButton *>()) {
            if (button->accessibleName() == u"Theme mode "_qs + AppearanceThemeModes::rawValue(other))
                segment = button;
        }
        QVERIFY(segment);
        segment->setFocus(Qt::TabFocusReason);
        QTest::keyClick(segment, Qt::Key_Space);
        QTRY_COMPARE(library.activeMode(), other);
        // Its palette in place, and the rows made again for it.
        QTest::qWait(0);
        QTest::qWait(0);
        QCOMPARE(round(), before);

        // "Apply" on the other theme's row, by keys.
        const QString apply = u"Apply "_qs + AppearanceThemeModes::rawValue(other) + u" Quillstead Signature"_qs;
        QWidget *button = tabTo(apply);
        QVERIFY2(button, qPrintable(apply));
        QTest::keyClick(button, Qt::Key_Space);
        QTRY_COMPARE(library.activeThemeID(), std::optional(QUuid(BundledAppearanceThemes::quillsteadSignatureBundleID)));
        QTest::qWait(0);
        QTest::qWait(0);
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus && focus->isVisible());
        QCOMPARE(focus->accessibleName(), apply);
        QVERIFY(inView(focus));
        QTRY_COMPARE(focusedNodes().size(), 1);
        settings->close();
    }

    // The binder pane showing a PDF over the binder: Jump to Binder gives
    // the keyboard to its pages, closing it by keys gives the keyboard back
    // to the binder's rows it came from, and a PDF opened from binder search
    // with Return takes the keyboard in the editor's pages, one node focused
    // at each step. The keyboard fell to the toolbar's first button or to
    // no control at all.
    void binderPaneKeepsTheKeyboard()
    {
        AppState *appState = m_app->environment().appState;
        const QUuid shown = *appState->selectedNoteID();
        const auto showBack = qScopeGuard([appState, shown] { appState->selectNote(shown); });
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("Survey of the harbour.pdf"));
        QVERIFY(PdfFixtures::writePdf(path, 2));
        const Result<NoteRecord> pdf = appState->importPDFFileIntoCurrentProject(path, std::nullopt);
        QVERIFY(pdf);
        const QUuid pdfID = pdf.value().id;
        appState->selectNote(shown);
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        auto *pane = m_window->findChild<BinderPaneRoot *>();
        auto *binder = m_window->findChild<BinderListView *>();
        auto *text = m_window->findChild<QuillsteadTextView *>();
        const auto keyboardOn = [](QWidget *part) {
            QWidget *focus = QApplication::focusWidget();
            return part && focus && focus->isVisible() && (part == focus || part->isAncestorOf(focus));
        };

        // Opened from the binder's rows, as a row's menu does: its pages take the keyboard.
        NotificationCenter::defaultCenter().post(AppCommandEvents::focusBinder);
        QTRY_VERIFY(binder->hasFocus());
        NotificationCenter::defaultCenter().post(AppCommandEvents::openNoteInBinderPane, nullptr,
                                                 {{AppCommandEvents::UserInfoKey::paneNoteID, pdfID}});
        QTRY_VERIFY(pane->isShowingFile() && pane->readOnlyView()->isVisible());
        QTRY_VERIFY(keyboardOn(pane->readOnlyView()));

        // Jump to Binder from the note's text.
        text->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(text->hasFocus());
        NotificationCenter::defaultCenter().post(AppCommandEvents::focusBinder);
        QTRY_VERIFY(keyboardOn(pane->readOnlyView()));
        QTRY_COMPARE(focusedNodes().size(), 1);

        // Closed by keys: the keyboard is back on the rows it came from.
        QWidget *close = pane->topRail()->closeButton();
        close->setFocus(Qt::TabFocusReason);
        QVERIFY(close->hasFocus());
        QTest::keyClick(close, Qt::Key_Space);
        QTRY_VERIFY(!pane->isShowingFile());
        QTRY_VERIFY(binder->isVisible() && binder->hasFocus());
        QTRY_COMPARE(focusedNodes().size(), 1);

        // Return on the PDF found by binder search.
        QLineEdit *field = m_window->findChild<BinderView *>()->chromeHeader()->searchControl()->field();
        auto *panel = m_window->findChild<ProjectSearchResultsPanel *>();
        NotificationCenter::defaultCenter().post(AppCommandEvents::projectSearch);
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClicks(field, QStringLiteral("Survey of the harbour"));
        QTRY_VERIFY(panel->isVisible() && panel->shownResults().size() == 1);
        QTest::keyClick(field, Qt::Key_Down);
        QTRY_VERIFY(panel->resultsView()->hasFocus());
        QTest::keyClick(panel->resultsView(), Qt::Key_Return);
        QTRY_COMPARE(appState->selectedNoteID(), std::optional(pdfID));
        auto *editor = m_window->findChild<EditorPaneView *>();
        QTRY_VERIFY(editor->pdfView() && keyboardOn(editor->pdfView()));
        QVERIFY(qobject_cast<PdfPageView *>(QApplication::focusWidget()));
        QTRY_COMPARE(focusedNodes().size(), 1);
    }

    // An assistive technology's Press on a project's tile opens it and its
    // Toggle picks it, wherever the keyboard is; after Ctrl+O the browser's
    // tiles have the keyboard, and Tab and Shift+Tab go round its named
    // controls in opposite orders.
    void projectTilesActWithoutTheKeyboard()
    {
        AppState *appState = m_app->environment().appState;
        const QUuid shown = *appState->selectedNoteID();
        const QString title = appState->currentProject()->titleForDisplay();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        auto *text = m_window->findChild<QuillsteadTextView *>();
        text->setFocus();
        QTRY_VERIFY(text->hasFocus());
        QTest::keyClick(text, Qt::Key_O, Qt::ControlModifier);
        QTRY_VERIFY(shownWidget<ProjectsBrowserView>());
        ProjectsBrowserView *browser = shownWidget<ProjectsBrowserView>();
        QTRY_VERIFY(browser->projectGrid()->hasFocus());
        QTRY_COMPARE(focusedNodes().size(), 1);
        QList<QWidget *> forward;
        const QString fault = tabRoundFault(forward);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));

        // The keyboard elsewhere, or nowhere.
        browser->projectGrid()->clearFocus();
        QTRY_VERIFY(!browser->projectGrid()->hasFocus());
        QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(browser->projectGrid());
        const auto tileNamed = [grid](const QString &name) -> QAccessibleInterface * {
            for (int i = 0; i < grid->childCount(); ++i) {
                if (grid->child(i) && grid->child(i)->text(QAccessible::Name).contains(name))
                    return grid->child(i);
            }
            return nullptr;
        };
        QAccessibleInterface *newProject = tileNamed(QStringLiteral("New Project"));
        QVERIFY(newProject);
        newProject->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QTRY_VERIFY(browser->createSheet() && browser->createSheet()->isVisible());
        browser->createSheet()->reject();
        QTRY_VERIFY(!browser->createSheet() || !browser->createSheet()->isVisible());
        QTRY_VERIFY(!browser->createSheet());
        browser->projectGrid()->clearFocus();
        QAccessibleInterface *tile = tileNamed(title);
        QVERIFY(tile);
        tile->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(shownWidget<QuillsteadTextView>() && !shownWidget<ProjectsBrowserView>());
        appState->selectNote(shown);
        QTRY_VERIFY(shownWidget<QuillsteadTextView>());
    }

    // Every control in every window has a name a screen reader can say.
    void everyControlIsNamed()
    {
        QStringList unnamed = m_unnamedAtLaunch;
        int controls = m_controlsAtLaunch;
        const auto walk = [&unnamed, &controls] {
            collectUnnamed(QAccessible::queryAccessibleInterface(qApp), unnamed, controls);
        };
        // A folder, a tag with an exception and a trashed note, for the rows,
        // cards and menus that show only then.
        AppState *appState = m_app->environment().appState;
        const QUuid shown = *appState->selectedNoteID();
        appState->createFolder(QStringLiteral("Chapters"));
        appState->updateNoteTags(shown, {QStringLiteral("draft"), QStringLiteral("idea")});
        appState->setAutoTagExceptions({QStringLiteral("idea")});
        appState->createNote();
        appState->moveNoteToTrash(*appState->selectedNoteID());
        appState->selectNote(shown);

        WindowRegistry &windows = m_app->windows();
        SettingsView *settings = windows.open(SceneIdentifiers::settings, std::nullopt)->findChild<SettingsView *>();
        for (SettingsPane pane : SettingsPanes::allCases()) {
            settings->selectPane(pane);
            QTRY_VERIFY(settings->page(pane)->isVisible());
            walk();
        }
        settings->window()->close();
        for (const QString &scene : {SceneIdentifiers::iconsAndTitles, SceneIdentifiers::quillClipboard,
                                     SceneIdentifiers::brainMap, SceneIdentifiers::rogueEditor}) {
            const QPointer<SceneWindow> window = windows.open(scene, std::nullopt);
            QVERIFY(QTest::qWaitForWindowExposed(window));
            walk();
            window->close();
        }

        // The main window's overlays and sheets, one at a time.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        // Every page of the inspector, and the chart's and the picture's cards
        // with the caret just after one.
        auto *inspector = m_window->findChild<InspectorView *>();
        const auto walkInspector = [inspector, &walk](const QList<InspectorPrimaryTab> &tabs) {
            for (InspectorPrimaryTab tab : tabs) {
                inspector->setPrimaryTab(tab);
                const QList<InspectorTextTab> textTabs = tab == InspectorPrimaryTab::text
                                                             ? QList{InspectorTextTab::style, InspectorTextTab::layout, InspectorTextTab::more}
                                                             : QList{inspector->state().textTab};
                for (InspectorTextTab textTab : textTabs) {
                    inspector->state().textTab = textTab;
                    inspector->refresh();
                    walk();
                }
            }
        };
        walkInspector(InspectorTabs::allPrimaryTabs);
        auto *text = m_window->findChild<QuillsteadTextView *>();
        text->setFocus();
        QTRY_VERIFY(text->hasFocus());
        bool inserted = false;
        QTimer::singleShot(0, this, [&inserted, &walk] {
            QWidget *dialog = nullptr;
            QVERIFY(QTest::qWaitFor([&dialog] { return (dialog = QApplication::activeModalWidget()) != nullptr; }));
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            walk();
            findControl(QAccessible::queryAccessibleInterface(dialog), QStringLiteral("Insert"))
                ->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            inserted = true;
        });
        NotificationCenter::defaultCenter().post(AppCommandEvents::insertChart, nullptr,
                                                 {{AppCommandEvents::UserInfoKey::chartKind, QStringLiteral("bar")}});
        QTRY_VERIFY(inserted);
        QTRY_VERIFY(inspector->state().snapshot.selectedChart);
        walkInspector({InspectorPrimaryTab::text});
        // As another program offers a picture: PNG bytes under their type.
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QByteArray png;
        QBuffer pngBuffer(&png);
        pngBuffer.open(QIODevice::WriteOnly);
        picture.save(&pngBuffer, "PNG");
        auto *offered = new QMimeData;
        offered->setData(QStringLiteral("image/png"), png);
        QApplication::clipboard()->setMimeData(offered);
        text->paste();
        QTRY_VERIFY(inspector->state().snapshot.selectedImage);
        walkInspector({InspectorPrimaryTab::text});
        text->undo();
        text->undo();
        QTRY_VERIFY(!inspector->state().snapshot.selectedChart && !inspector->state().snapshot.selectedImage);
        // The binder's menus: the sort menu and each row's, as a screen reader opens them.
        BinderView *binder = m_window->findChild<BinderView *>();
        binder->setTrashExpanded(true);
        binder->model()->ensureCurrent();
        bool menuWalked = false;
        const auto walkMenu = [&walk, &menuWalked] {
            menuWalked = false;
            QVERIFY(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
            walk();
            QApplication::activePopupWidget()->close();
            menuWalked = true;
        };
        // The button runs its menu until it closes.
        QTimer::singleShot(0, this, walkMenu);
        binder->chromeHeader()->sortButton()->showMenu();
        QTRY_VERIFY(menuWalked && !QApplication::activePopupWidget());
        QSet<BinderListRow::Kind> menusSeen;
        for (int row = 0; row < binder->model()->rowCount(); ++row) {
            const BinderListRow::Kind kind = binder->model()->row(row).kind;
            if (menusSeen.contains(kind))
                continue;
            QMenu *menu = binder->contextMenuForRow(row);
            if (!menu)
                continue;
            delete menu;
            menusSeen.insert(kind);
            binder->listView()->showRowMenu(row);
            walkMenu();
            QTRY_VERIFY(menuWalked && !QApplication::activePopupWidget());
        }
        QCOMPARE(menusSeen, (QSet{BinderListRow::Kind::projectRoot, BinderListRow::Kind::folder, BinderListRow::Kind::note,
                                  BinderListRow::Kind::trashedNote}));
        for (const char *title : {"Binder Quick Settings", "Main Editor Quick Settings", "Inspector Quick Settings"}) {
            QAction *item = nullptr;
            for (QAction *action : m_window->findChildren<QAction *>()) {
                if (action->text() == QLatin1String(title))
                    item = action;
            }
            QVERIFY2(item, title);
            item->trigger();
            QTest::qWait(50);
            walk();
            item->trigger();
        }
        NotificationCenter::defaultCenter().post(AppCommandEvents::openShapePicker);
        QTRY_VERIFY(shownWidget<ShapePickerPanelView>());
        walk();
        shownWidget<ShapePickerPanelView>()->window()->close();
        for (const QString &sheet : {AppCommandEvents::customizeMainToolbar, AppCommandEvents::newNoteFromTemplate}) {
            NotificationCenter::defaultCenter().post(sheet);
            QTRY_VERIFY(qobject_cast<QDialog *>(QApplication::activeModalWidget()) || shownWidget<TemplatesSheet>());
            QDialog *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                dialog = shownWidget<TemplatesSheet>();
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            walk();
            dialog->reject();
            QTRY_VERIFY(!dialog->isVisible());
        }

        // The projects browser with its menus and new-project sheet, then back to the note.
        const QUuid project = appState->currentProject()->id;
        NotificationCenter::defaultCenter().post(AppCommandEvents::showProjects);
        QTRY_VERIFY(shownWidget<ProjectsBrowserView>());
        ProjectsBrowserView *browser = shownWidget<ProjectsBrowserView>();
        walk();
        QTimer::singleShot(0, this, walkMenu);
        browser->optionsButton()->showMenu();
        QTRY_VERIFY(menuWalked && !QApplication::activePopupWidget());
        QMenu *tileMenu = browser->contextMenu(*appState->currentProject());
        tileMenu->setAttribute(Qt::WA_DeleteOnClose);
        tileMenu->popup(browser->mapToGlobal(browser->rect().center()));
        walkMenu();
        QTRY_VERIFY(menuWalked && !QApplication::activePopupWidget());
        browser->presentCreateSheet();
        QTRY_VERIFY(browser->createSheet() && browser->createSheet()->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(browser->createSheet()));
        walk();
        browser->createSheet()->reject();
        QTRY_VERIFY(!browser->createSheet() || !browser->createSheet()->isVisible());
        appState->openProject(project, true);
        appState->selectNote(shown);
        QTRY_VERIFY(shownWidget<QuillsteadTextView>());

        QVERIFY2(controls > 500, qPrintable(QString::number(controls)));
        unnamed.removeDuplicates();
        // The failure message is cut short: each is also logged.
        for (const QString &control : std::as_const(unnamed))
            qWarning("unnamed: %s", qPrintable(control));
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u'\n')));
    }

    // The dialogs behind the app's questions, panels and alerts name their
    // controls as its windows do, Qt's colour, font and file dialogs too, and
    // so do the editor's colour and font panels its toolbar opens.
    void everyDialogControlIsNamed()
    {
        DialogUserInteraction dialogs;
        dialogs.setFallbackParent(m_window);
        // The file dialogs list a folder and a file.
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("Drafts")));
        QFile pdf(folder.filePath(QStringLiteral("Note.pdf")));
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        pdf.close();
        const QList<std::pair<const char *, std::function<void()>>> asks{
            {"alert", [&] { dialogs.showAlert({QStringLiteral("Alert"), QStringLiteral("Message")}); }},
            {"confirmation", [&] {
                 dialogs.confirmSuppressible({QStringLiteral("Confirm"), QStringLiteral("Message"), QStringLiteral("OK"),
                                              QStringLiteral("Cancel")});
             }},
            {"link", [&] { dialogs.editLink({QStringLiteral("Link"), QStringLiteral("https://example.org")}); }},
            {"text", [&] {
                 dialogs.promptText({QStringLiteral("Name"), QStringLiteral("Message"), QStringLiteral("Placeholder"),
                                     QStringLiteral("Save"), QStringLiteral("Cancel"), QString()});
             }},
            {"buttons", [&] {
                 dialogs.runButtonAlert({QStringLiteral("Alert"), QStringLiteral("Message"),
                                         {QStringLiteral("One"), QStringLiteral("Two")}, QString()});
             }},
            {"choice", [&] {
                 dialogs.chooseItem({QStringLiteral("Choose"), QStringLiteral("Message"), {QStringLiteral("A"), QStringLiteral("B")},
                                     QStringLiteral("Choose"), QStringLiteral("Cancel")});
             }},
            {"question", [&] {
                 UserInteraction::Question question;
                 question.title = QStringLiteral("Question");
                 question.message = QStringLiteral("Message");
                 question.buttons = {QStringLiteral("Yes"), QStringLiteral("No")};
                 question.chooser = UserInteraction::Chooser{QStringLiteral("Pick"), {QStringLiteral("A"), QStringLiteral("B")}};
                 dialogs.ask(question);
             }},
            {"colour", [&] { dialogs.chooseColor(Qt::darkCyan, QStringLiteral("Tag Color")); }},
            {"font", [&] { dialogs.chooseFont(QFont(QStringLiteral("Sans"), 12), QStringLiteral("Font")); }},
            {"open files", [&] {
                 dialogs.chooseOpenFiles({QStringLiteral("Open"), folder.path(), QString(), {QStringLiteral("PDF (*.pdf)")}}, true);
             }},
            {"save file", [&] {
                 dialogs.chooseSaveFile({QStringLiteral("Export"), folder.path(), QStringLiteral("Note.pdf"), {QStringLiteral("PDF (*.pdf)")}});
             }},
        };
        QStringList unnamed;
        int controls = 0;
        for (const auto &[what, ask] : asks) {
            bool walked = false;
            QTimer::singleShot(0, this, [&, what = what] {
                QWidget *dialog = nullptr;
                QVERIFY2(QTest::qWaitFor([&dialog] { return (dialog = QApplication::activeModalWidget()) != nullptr; }), what);
                QVERIFY(QTest::qWaitForWindowExposed(dialog));
                if (auto *files = dialog->findChild<QTreeView *>(); files && files->isVisible()) {
                    QVERIFY(QTest::qWaitFor([files] { return files->model()->rowCount(files->rootIndex()) == 2; }));
                }
                QStringList found;
                collectUnnamed(QAccessible::queryAccessibleInterface(dialog), found, controls);
                for (const QString &control : std::as_const(found))
                    unnamed << QString::fromLatin1(what) + QStringLiteral(": ") + control;
                QTest::keyClick(dialog, Qt::Key_Escape);
                walked = true;
            });
            ask();
            QVERIFY2(walked, what);
            QTRY_VERIFY(!QApplication::activeModalWidget());
        }

        m_window->activateWindow();
        auto *text = m_window->findChild<QuillsteadTextView *>();
        text->setFocus();
        QTRY_VERIFY(text->hasFocus());
        for (const auto &[button, panelName] : {std::pair{"Text color", "Quillstead.ColorPanel"}, std::pair{"Fonts", "Quillstead.FontPanel"}}) {
            pressFormattingControl(QString::fromLatin1(button));
            QDialog *panel = nullptr;
            QTRY_VERIFY((panel = shownWidget<QDialog>(QString::fromLatin1(panelName))) != nullptr);
            QVERIFY(QTest::qWaitForWindowExposed(panel));
            QStringList found;
            collectUnnamed(QAccessible::queryAccessibleInterface(panel), found, controls);
            for (const QString &part : std::as_const(found))
                unnamed << QString::fromLatin1(panelName) + QStringLiteral(": ") + part;
            panel->close();
        }
        for (const QString &control : std::as_const(unnamed))
            qWarning("unnamed: %s", qPrintable(control));
        QVERIFY(controls > 20);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u'\n')));
    }

    // A menu item pressed through the accessibility interface answers at
    // once, closes its menus and then opens its dialog, as a click does; Qt's
    // own item held the caller until the dialog closed.
    void menuItemAnswersBeforeItsDialog()
    {
        m_window->activateWindow();
        auto *text = m_window->findChild<QuillsteadTextView *>();
        text->setFocus();
        QTRY_VERIFY(text->hasFocus());
        const QString showMenu = QAccessibleActionInterface::showMenuAction();
        QAccessibleInterface *insert = findControl(QAccessible::queryAccessibleInterface(m_window), QStringLiteral("Insert"));
        QVERIFY(insert);
        QCOMPARE(insert->role(), QAccessible::MenuItem);
        QCOMPARE(insert->text(QAccessible::Accelerator), QKeySequence(Qt::ALT | Qt::Key_I).toString(QKeySequence::NativeText));
        QCOMPARE(insert->actionInterface()->actionNames(), QStringList{showMenu});
        insert->actionInterface()->doAction(showMenu);
        auto *insertMenu = m_window->findChild<QMenu *>(QStringLiteral("menu.Insert"));
        QTRY_VERIFY(insertMenu->isVisible());
        QAccessibleInterface *chart = findControl(QAccessible::queryAccessibleInterface(insertMenu), QStringLiteral("Chart"));
        QVERIFY(chart);
        QCOMPARE(chart->childCount(), 1);
        chart->actionInterface()->doAction(showMenu);
        auto *charts = m_window->findChild<QMenu *>(QStringLiteral("menu.Chart"));
        QTRY_VERIFY(charts->isVisible());
        QAccessibleInterface *line = findControl(QAccessible::queryAccessibleInterface(charts), QStringLiteral("Line"));
        QVERIFY(line);

        // Were the dialog run inside the call, this closes it so the call returns.
        QTimer held;
        held.setSingleShot(true);
        connect(&held, &QTimer::timeout, this, [] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        held.start(3000);
        line->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        held.stop();
        QVERIFY(!QApplication::activeModalWidget());
        // Runs once the dialog is up, in its loop.
        bool menusClosed = false;
        bool answered = false;
        QTimer::singleShot(0, this, [&] {
            QVERIFY(QTest::qWaitFor([] { return qobject_cast<QDialog *>(QApplication::activeModalWidget()) != nullptr; }));
            menusClosed = !insertMenu->isVisible() && !charts->isVisible();
            qobject_cast<QDialog *>(QApplication::activeModalWidget())->reject();
            answered = true;
        });
        QTRY_VERIFY(answered);
        QVERIFY(menusClosed);
        QTRY_VERIFY(!QApplication::activeModalWidget());
    }

    // Insert ▸ Chart ▸ Line, then "Pie" chosen and "Insert" pressed through
    // the accessibility interface: the note gets a pie chart, not a line.
    void chartKindChosenThroughAccessibility()
    {
        m_window->activateWindow();
        auto *text = m_window->findChild<QuillsteadTextView *>();
        text->setFocus();
        QTRY_VERIFY(text->hasFocus());
        const qsizetype before = chartKinds(text->document()).size();
        bool answered = false;
        QTimer::singleShot(0, this, [&answered] {
            QWidget *dialog = nullptr;
            QVERIFY(QTest::qWaitFor([&dialog] { return (dialog = QApplication::activeModalWidget()) != nullptr; }));
            QAccessibleInterface *panel = QAccessible::queryAccessibleInterface(dialog);
            QAccessibleInterface *pie = findControl(panel, QStringLiteral("Pie"));
            QVERIFY(pie);
            pie->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
            QVERIFY(QTest::qWaitFor([pie] { return pie->state().checked; }));
            findControl(panel, QStringLiteral("Insert"))->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            answered = true;
        });
        NotificationCenter::defaultCenter().post(AppCommandEvents::insertChart, nullptr,
                                                 {{AppCommandEvents::UserInfoKey::chartKind, QStringLiteral("line")}});
        QTRY_VERIFY(answered);
        QTRY_COMPARE(chartKinds(text->document()).size(), before + 1);
        QCOMPARE(chartKinds(text->document()).last(), QXChartKind::pie);
    }

    // The binder list with its keyboard on the Trash row, in a light and a
    // dark theme: the row is ringed at 3:1 once Jump to Binder or Tab brings
    // the keyboard back to it, it is the one node focused, Tab and Shift+Tab
    // leave it for other nodes (it was a second stop of its own, the list
    // then holding it unringed), and Space opens it with the keys still on
    // it. Last: it leaves the app in the dark theme.
    void binderTrashRowIsOneRingedStop()
    {
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        auto *list = m_window->findChild<BinderListView *>();
        BinderListModel *model = list->binderModel();
        auto *text = m_window->findChild<QuillsteadTextView *>();
        const auto onTrash = [&] {
            return list->currentIndex().isValid() && model->row(list->currentIndex().row()).kind == BinderListRow::Kind::trashHeader;
        };
        const auto trashFocused = [] {
            const QStringList focused = focusedNodes();
            return focused.size() == 1 && focused.first().contains(QStringLiteral("\"Trash\""));
        };
        const auto grab = [this] { return m_window->grab().toImage().convertToFormat(QImage::Format_RGB32); };
        const auto ringFault = [&](const QImage &before, const QString &what) {
            const QRect row = list->visualRect(list->currentIndex());
            const RenderChecks::FocusChange change = RenderChecks::focusChange(
                before, grab(), QRect(list->viewport()->mapTo(m_window, row.topLeft()), row.size()));
            return change.shows() ? QString()
                                  : what + QStringLiteral(": %1 pixels change by 3:1, %2 needed").arg(change.changed).arg(change.needed);
        };
        QStringList faults;
        const QUuid signature(BundledAppearanceThemes::quillsteadSignatureBundleID);
        const QUuid workspace(BundledAppearanceThemes::googleWorkspaceBundleID);
        for (const auto &[theme, bundle, mode] : {std::tuple{"light", signature, AppearanceThemeMode::light},
                                                   std::tuple{"dark", workspace, AppearanceThemeMode::dark}}) {
            AppearanceThemeLibrary::shared().applyTheme(bundle, mode);
            // The binder's rows built again in the new colours before the
            // keys go to them: built with the list away, they start on the
            // selected row.
            QTest::qWait(0);
            model->ensureCurrent();
            text->setFocus();
            QTRY_VERIFY(text->hasFocus());
            NotificationCenter::defaultCenter().post(AppCommandEvents::focusBinder);
            QTRY_VERIFY(list->hasFocus());
            QTest::keyClick(list, Qt::Key_End);
            for (int press = 0; press < 4 && !onTrash(); ++press)
                QTest::keyClick(list, Qt::Key_Up);
            QVERIFY(onTrash());
            QTRY_VERIFY2(trashFocused(), qPrintable(focusedNodes().join(u", ")));

            text->setFocus();
            QTRY_VERIFY(text->hasFocus());
            QTest::qWait(0);
            QImage before = grab();
            NotificationCenter::defaultCenter().post(AppCommandEvents::focusBinder);
            QTRY_VERIFY(list->hasFocus());
            QVERIFY(onTrash());
            QTest::qWait(0);
            faults << ringFault(before, QString::fromLatin1(theme) + QStringLiteral(", Jump to Binder"));

            QTest::keyClick(list, Qt::Key_Backtab, Qt::ShiftModifier);
            QTRY_VERIFY(!list->hasFocus());
            QVERIFY2(!focusedNodes().join(u", ").contains(QStringLiteral("\"Trash\"")), qPrintable(focusedNodes().join(u", ")));
            QTest::qWait(0);
            before = grab();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTRY_VERIFY(list->hasFocus());
            QVERIFY(onTrash());
            QVERIFY2(trashFocused(), qPrintable(focusedNodes().join(u", ")));
            QTest::qWait(0);
            faults << ringFault(before, QString::fromLatin1(theme) + QStringLiteral(", Tab"));
            QTest::keyClick(list, Qt::Key_Tab);
            QTRY_VERIFY(!list->hasFocus());
            QVERIFY2(!focusedNodes().join(u", ").contains(QStringLiteral("\"Trash\"")), qPrintable(focusedNodes().join(u", ")));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QTRY_VERIFY(list->hasFocus());

            QTest::keyClick(list, Qt::Key_Space);
            QTRY_VERIFY(model->row(list->currentIndex().row()).isExpanded);
            QVERIFY(onTrash());
            QTRY_VERIFY2(trashFocused(), qPrintable(focusedNodes().join(u", ")));
            // The rebuilt rows laid out, and the widgets they replaced gone.
            QTRY_COMPARE(list->rowWidget(list->currentIndex().row())->geometry(), list->visualRect(list->currentIndex()));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            renderToPng(m_window, QStringLiteral("binder-trash-ring-") + QString::fromLatin1(theme));
            QTest::keyClick(list, Qt::Key_Space);
            QTRY_VERIFY(!model->row(list->currentIndex().row()).isExpanded);
        }
        faults.removeAll(QString());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
};

QUILLSTEAD_TEST_MAIN(AccessibleActionsTest)
#include "tst_AccessibleActions.moc"
