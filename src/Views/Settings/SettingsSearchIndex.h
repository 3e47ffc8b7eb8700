#pragma once

#include "SettingsPane.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Where a search of the settings leads: the pane to select and the anchor (a
// section's row anchor or the pane's top anchor) to scroll to.
struct SettingsSearchHit {
    SettingsPane pane;
    QString anchor;

    bool operator==(const SettingsSearchHit &) const = default;
};

// The section anchors a search leads to; each pane gives its section the same one.
namespace SettingsAnchors {
inline const QString generalStartup = QStringLiteral("settings-row-general-startup");
inline const QString generalAutosave = QStringLiteral("settings-row-general-autosave");
inline const QString editorBody = QStringLiteral("settings-row-editor-body");
inline const QString editorHeadings = QStringLiteral("settings-row-editor-headings");
inline const QString editorLayout = QStringLiteral("settings-row-editor-layout");
inline const QString editorAssistance = QStringLiteral("settings-row-editor-assistance");
inline const QString editorHeaders = QStringLiteral("settings-row-editor-headers");
inline const QString editorColorRing = QStringLiteral("settings-row-editor-colorring");
inline const QString editorBullets = QStringLiteral("settings-row-editor-bullets");
inline const QString appearanceThemes = QStringLiteral("settings-row-appearance-themes");
inline const QString appearanceGlobal = QStringLiteral("settings-row-appearance-global");
inline const QString appearanceDocument = QStringLiteral("settings-row-appearance-document");
inline const QString appearancePanes = QStringLiteral("settings-row-appearance-panes");
inline const QString appearanceChrome = QStringLiteral("settings-row-appearance-chrome");
inline const QString appearanceRails = QStringLiteral("settings-row-appearance-rails");
inline const QString appearanceSpecialty = QStringLiteral("settings-row-appearance-specialty");
inline const QString toolbarMain = QStringLiteral("settings-row-toolbar-main");
inline const QString tagsMain = QStringLiteral("settings-row-tags-main");
inline const QString tagsAutotag = QStringLiteral("settings-row-tags-autotag");
inline const QString shortcutsMain = QStringLiteral("settings-row-shortcuts-main");
inline const QString binderBehavior = QStringLiteral("settings-row-binder-behavior");
inline const QString binderList = QStringLiteral("settings-row-binder-list");
inline const QString binderIcons = QStringLiteral("settings-row-binder-icons");
inline const QString binderDefaults = QStringLiteral("settings-row-binder-defaults");
inline const QString integrationsMain = QStringLiteral("settings-row-integrations-main");
inline const QString teleprompterMain = QStringLiteral("settings-row-teleprompter-main");
} // namespace SettingsAnchors

// The fixed tables the settings search runs over, and the search itself: a
// plain two-way substring test of the trimmed, lower-cased query against each
// word, first match wins, no scoring.
namespace SettingsSearchIndex {

struct RowEntry {
    SettingsPane pane;
    QString anchor;
    QStringList tokens;
};

// The 27 section entries in search order.
const std::vector<RowEntry> &rowEntries();
// A pane's own words, searched after every entry failed.
const QStringList &tokensByPane(SettingsPane pane);

std::optional<SettingsSearchHit> firstHit(const QString &query);

} // namespace SettingsSearchIndex
