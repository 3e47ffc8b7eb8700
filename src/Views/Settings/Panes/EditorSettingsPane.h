#pragma once

class QString;
class QWidget;
struct SettingsPaneStores;

// The "Editor & Writing" page: defaults of new notes, heading sizes, page
// layout and zoom, typing aids and focus mode, export headers and footers,
// and the colour and bullet rings. Rows that depend on a switch are hidden,
// not disabled, while it is off, and keep their values.
namespace EditorSettingsPane {

QWidget *build(const SettingsPaneStores &stores);
// The Writing Defaults caption for a stored default mode.
QString writingDefaultsCaption(const QString &mode);

} // namespace EditorSettingsPane
