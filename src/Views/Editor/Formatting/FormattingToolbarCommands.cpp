/*
 * Turns toolbar actions into notifications for a note's editor and keeps the values the bar
 * displays. Text, highlight, font and colour actions first ask for a focused title editor and act
 * on it directly; the rest, and these when no title has the focus, go through post(), which adds
 * the target note's ID. Shown values change from two sides: a choice in the bar updates them at
 * once, and a selection snapshot later overwrites them with what the editor reports. Either way
 * stateChanged tells the bar to read them again. The chosen font, size and recent families are
 * also kept in the user defaults.
 */
#include "FormattingToolbarCommands.h"

#include "EditorColorPanelController.h"
#include "EditorFontPanelController.h"
#include "EditorFormatNotifications.h"
#include "Views/Editor/TextView/EditorTextBridge.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Views/Editor/Pane/RichTitleEditing.h"
#include "Views/Editor/Pane/TitleEditorFormattingRoute.h"

#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "Platform/Widgets/WindowOrdering.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Settings/SettingsKeyRegistry.h"
#include "State/Workspace/AppState.h"
#include "Utilities/Text/EditorSelectionSnapshot.h"
#include "Views/Binder/TitleEditor/BinderTitleEditorFormattingMode.h"

#include <QApplication>
#include <QLocale>
#include <QPalette>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace Key = EditorFormatNotifications::UserInfoKey;

const QList<double> &FormattingToolbarCommands::presetFontSizes()
{
    // All presets lie within minimumFontSize and maximumFontSize, which matters because
    // applyToolbarFontSize does not clamp what it is given.
    static const QList<double> sizes{8, 9, 10, 11, 12, 14, 18, 24, 36, 48, 72};
    return sizes;
}

QColor FormattingToolbarCommands::defaultHighlightSwatch()
{
    return QColor::fromRgbF(1.0f, 0.95f, 0.4f, 0.45f);
}

// The palette's text colour fills the ink swatch until the first snapshot brings the real one.
FormattingToolbarCommands::FormattingToolbarCommands(AppState *appState, const std::optional<QUuid> &targetNoteID,
                                                     QObject *parent)
    : QObject(parent)
    , m_appState(appState)
    , m_targetNoteID(targetNoteID)
    , m_inkSwatch(QApplication::palette().color(QPalette::WindowText))
{
    // The title route looks in the main window while a panel is active.
    WindowOrdering::trackMainWindow();
}

// Resolved afresh on every call, so a bar without its own note can address a different note from
// one command to the next. The result is empty when no editor was active and nothing is selected,
// or the workspace store is gone.
std::optional<QUuid> FormattingToolbarCommands::currentTargetNoteID() const
{
    if (m_targetNoteID)
        return m_targetNoteID;
    if (const std::optional<QUuid> lastActive = EditorTextBridge::lastActiveNoteID())
        return lastActive;
    return m_appState ? m_appState->selectedNoteID() : std::nullopt;
}

QTextEdit *FormattingToolbarCommands::targetTextView() const
{
    if (!m_targetNoteID)
        return EditorTextBridge::textView();
    // The focused view of the active window wins if it shows this note, so a command acts where
    // the user is typing. Otherwise the bridge looks the view up by note ID.
    if (QWidget *key = QApplication::activeWindow()) {
        auto *focused = qobject_cast<QuillsteadTextView *>(key->focusWidget());
        if (focused && focused->editorNoteID() == m_targetNoteID)
            return focused;
    }
    return EditorTextBridge::textView(*m_targetNoteID);
}

// --- Shown values ---

void FormattingToolbarCommands::appear()
{
    const QString preferredFamily = SettingsKeyRegistry::stringValue(editorFontFamilyKey);
    const double preferredSize = SettingsKeyRegistry::boundedDoubleValue(editorFontSizeKey);
    // The built-in default doubles as the mark for "nothing shown yet": a displayed "Georgia"
    // gives way to a different preferred family, while another family, taken from a snapshot,
    // stays.
    if ((m_displayedFontFamily == defaultFontFamily && preferredFamily != defaultFontFamily)
        || m_displayedFontFamily.isEmpty())
        m_displayedFontFamily = preferredFamily;
    if (m_displayedFontSize == defaultFontSize && preferredSize != defaultFontSize)
        m_displayedFontSize = preferredSize;
    m_fontSizeDraft = fontSizeString(m_displayedFontSize);
    m_recentFonts = loadRecentFonts();
    emit stateChanged();
}

void FormattingToolbarCommands::applySelectionSnapshot(const Notification &notification)
{
    const QVariant value = notification.userInfo.value(EditorSelectionSnapshotNotifications::snapshotKey);
    // The type must match exactly. Converting some other value would yield a default-constructed
    // snapshot and overwrite the shown values with it.
    if (value.metaType() != QMetaType::fromType<EditorSelectionSnapshot>())
        return;
    // A bar with its own note ignores snapshots that name another note or none; a bar without one
    // accepts them all.
    if (m_targetNoteID) {
        const QVariant note = notification.userInfo.value(EditorSelectionSnapshotNotifications::targetNoteIDKey);
        if (note.metaType() != QMetaType::fromType<QUuid>() || note.value<QUuid>() != *m_targetNoteID)
            return;
    }
    const auto snapshot = value.value<EditorSelectionSnapshot>();
    m_paragraphRole = snapshot.paragraphRole;
    m_displayedFontFamily = snapshot.fontName;
    m_displayedFontSize = snapshot.fontSize;
    m_fontSizeDraft = fontSizeString(snapshot.fontSize);
    m_inkSwatch = snapshot.foregroundColor;
    m_activeListStyle = snapshot.listStyle;
    // Without a highlight in the selection only the flag is cleared. The swatch keeps its last
    // colour, which the highlight panel then opens with.
    if (snapshot.highlightColor) {
        m_highlightSwatch = *snapshot.highlightColor;
        m_highlightActive = true;
    } else {
        m_highlightActive = false;
    }
    // Emitted once, after all fields are set, so a listener never reads a half-updated state.
    emit stateChanged();
}

// --- Posting ---

void FormattingToolbarCommands::post(const QString &name, QVariantMap userInfo)
{
    // With no target the notification still goes out, just without the note ID key.
    if (const std::optional<QUuid> target = currentTargetNoteID())
        userInfo.insert(Key::targetNoteID, QVariant::fromValue(*target));
    NotificationCenter::defaultCenter().post(name, nullptr, userInfo);
}

void FormattingToolbarCommands::postFormat(const QString &name)
{
    if (RichTitleEditing *title = TitleEditorFormattingRoute::focusedTitleEditor()) {
        TitleEditorFormattingRoute::routeTitleEditorFormat(name, title);
        return;
    }
    post(name, {});
}

void FormattingToolbarCommands::postParagraphRole(EditorParagraphStyleRole role)
{
    // Has no title route: the role goes to the target note even while a title has the focus.
    post(EditorFormatNotifications::setParagraphRole, {{Key::paragraphRole, EditorParagraphStyleRoles::rawValue(role)}});
}

void FormattingToolbarCommands::setParagraphRole(EditorParagraphStyleRole role)
{
    m_paragraphRole = role;
    emit stateChanged();
    postParagraphRole(role);
}

void FormattingToolbarCommands::postListStyle(EditorListStyle style)
{
    post(EditorFormatNotifications::setListStyle, {{Key::listStyle, EditorListStyles::rawValue(style)}});
}

void FormattingToolbarCommands::postCustomBullet(const CustomBullet &bullet)
{
    QVariantMap userInfo{{Key::customBulletCharacter, bullet.character}};
    // A bullet without its own colour leaves the key out instead of sending an invalid colour.
    if (const std::optional<QColor> color = bullet.color())
        userInfo.insert(Key::customBulletColor, *color);
    post(EditorFormatNotifications::setCustomBullet, userInfo);
}

void FormattingToolbarCommands::postFontChange(const std::optional<QString> &familyName, const std::optional<double> &size)
{
    if (RichTitleEditing *title = TitleEditorFormattingRoute::focusedTitleEditor()) {
        TitleEditorFormattingRoute::applyTitleEditorFontChange(title->titleTextView(), familyName, size);
        return;
    }
    // An absent family or size is left out of the notification, so the receiver can tell "not
    // given" from a value.
    QVariantMap userInfo;
    if (familyName)
        userInfo.insert(Key::fontName, *familyName);
    if (size)
        userInfo.insert(Key::fontSize, *size);
    post(EditorFormatNotifications::setFont, userInfo);
}

void FormattingToolbarCommands::postHighlightColor(const QColor &color)
{
    if (RichTitleEditing *title = TitleEditorFormattingRoute::focusedTitleEditor()) {
        QuillsteadTextView::applyHighlight(color, title->titleTextView());
        return;
    }
    post(EditorFormatNotifications::setHighlightNSColor, {{Key::highlightNSColor, color}});
}

void FormattingToolbarCommands::postClearHighlight()
{
    if (RichTitleEditing *title = TitleEditorFormattingRoute::focusedTitleEditor()) {
        title->clearHighlightSelection();
        return;
    }
    // Clearing uses the same notification as setting a highlight; the null value under the colour
    // key tells the two apart.
    post(EditorFormatNotifications::setHighlightNSColor,
         {{Key::highlightNSColor, EditorFormatNotifications::nullValue()}});
}

void FormattingToolbarCommands::postToggleDocumentFind()
{
    NotificationCenter::defaultCenter().post(AppCommandEvents::toggleDocumentFind);
}

// --- Font controls ---

void FormattingToolbarCommands::applyToolbarFontFamily(const QString &family)
{
    m_displayedFontFamily = family;
    emit stateChanged();
    // Only a bar without its own note saves the choice as the editor default. A bar bound to one
    // note changes that note alone.
    if (!m_targetNoteID)
        UserDefaults::standard().setString(editorFontFamilyKey, family);
    // The displayed size travels with the family, as the family does in applyToolbarFontSize.
    postFontChange(family, m_displayedFontSize);
    recordRecentFont(family);
}

void FormattingToolbarCommands::applyToolbarFontSize(double size)
{
    m_displayedFontSize = size;
    m_fontSizeDraft = fontSizeString(size);
    emit stateChanged();
    if (!m_targetNoteID)
        UserDefaults::standard().setDouble(editorFontSizeKey, size);
    postFontChange(m_displayedFontFamily, size);
}

void FormattingToolbarCommands::setFontSizeDraft(const QString &draft)
{
    m_fontSizeDraft = draft;
}

void FormattingToolbarCommands::commitToolbarFontSizeDraft()
{
    // Keeps digits and points only, so "14 pt" becomes 14. Text that leaves no valid number, such
    // as "abc" or "1.2.3", restores the displayed size; a valid one is clamped, so "200" applies
    // 96 and "2" applies 8.
    QString digits;
    for (const QChar c : std::as_const(m_fontSizeDraft)) {
        if (c.isNumber() || c == QLatin1Char('.'))
            digits.append(c);
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(digits, &ok);
    if (!ok || !std::isfinite(value)) {
        m_fontSizeDraft = fontSizeString(m_displayedFontSize);
        emit stateChanged();
        return;
    }
    applyToolbarFontSize(std::clamp(value, minimumFontSize, maximumFontSize));
}

void FormattingToolbarCommands::stepFontSize(int direction)
{
    const double stepped = m_displayedFontSize + (direction < 0 ? -1 : 1);
    // Only the bound in the direction of travel is checked. A snapshot size of 120 therefore steps
    // down to 119 rather than jumping to 96. A direction of zero counts as up.
    applyToolbarFontSize(direction < 0 ? std::max(stepped, minimumFontSize) : std::min(stepped, maximumFontSize));
}

// Gives "12" for 12.0, "12.5" for 12.5 and "13.4" for 13.37.
QString FormattingToolbarCommands::fontSizeString(double size)
{
    // Whole sizes read as integers; the bound keeps the conversion exact.
    if (std::isfinite(size) && std::abs(size) < 1e15 && size == std::floor(size))
        return QString::number(qint64(size));
    return QString::asprintf("%.1f", size);
}

QStringList FormattingToolbarCommands::loadRecentFonts()
{
    // A missing entry reads as an empty list, and a longer stored one is cut to the first five.
    return UserDefaults::standard().stringListValue(recentFontsKey).value_or(QStringList{}).mid(0, maximumRecentFonts);
}

void FormattingToolbarCommands::recordRecentFont(const QString &family)
{
    // Starts from the stored list, not m_recentFonts, so families recorded by another bar are
    // kept. Removing before prepending avoids duplicates: with A, B, C, D, E stored, choosing C
    // gives C, A, B, D, E, and choosing F gives F, A, B, C, D.
    QStringList recent = loadRecentFonts();
    recent.removeAll(family);
    recent.prepend(family);
    recent = recent.mid(0, maximumRecentFonts);
    UserDefaults::standard().setStringList(recentFontsKey, recent);
    m_recentFonts = recent;
    emit stateChanged();
}

// --- Panels and windows ---

void FormattingToolbarCommands::presentForegroundColorPanel()
{
    if (RichTitleEditing *title = TitleEditorFormattingRoute::focusedTitleEditor()) {
        // The mode is set before the panel is presented, because presentForTitleEditor is not told
        // whether the colour is for text or highlight.
        BinderTitleEditorFormattingMode::setColorMode(BinderTitleEditorFormattingMode::ColorMode::foreground);
        EditorColorPanelController::shared().presentForTitleEditor(title);
        return;
    }
    EditorColorPanelController::shared().present(EditorColorPanelController::Mode::foreground, m_inkSwatch,
                                                 currentTargetNoteID());
}

void FormattingToolbarCommands::presentHighlightColorPanel()
{
    if (RichTitleEditing *title = TitleEditorFormattingRoute::focusedTitleEditor()) {
        BinderTitleEditorFormattingMode::setColorMode(BinderTitleEditorFormattingMode::ColorMode::highlight);
        EditorColorPanelController::shared().presentForTitleEditor(title);
        return;
    }
    EditorColorPanelController::shared().present(EditorColorPanelController::Mode::highlight, m_highlightSwatch,
                                                 currentTargetNoteID());
}

void FormattingToolbarCommands::presentNativeFontPanel()
{
    // The font panel works on a text view rather than a note ID, so nothing opens when no view is
    // found.
    QTextEdit *view = nullptr;
    if (RichTitleEditing *title = TitleEditorFormattingRoute::focusedTitleEditor())
        view = title->titleTextView();
    else
        view = targetTextView();
    if (view)
        EditorFontPanelController::shared().present(view);
}

void FormattingToolbarCommands::openBulletLibrarySettings()
{
    NotificationCenter::defaultCenter().post(AppCommandEvents::openSettingsWindow);
    // Posted whether or not the settings window is on screen by then.
    QTimer::singleShot(bulletLibraryPostDelayMs, qApp, [] {
        NotificationCenter::defaultCenter().post(AppCommandEvents::openBulletLibrarySettings);
    });
}
