#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The font families the font menus offer. Nothing is cached: every call asks
// the font database afresh, so newly installed fonts show up at once.
// The first entry of every full list is the system-font sentinel ".AppleSystemUIFont".
namespace EditorFontCatalog {

struct FontGroup {
    QString id;    // the initial, upper-cased
    QString title; // the same initial, shown as the submenu's title
    QStringList families;

    bool operator==(const FontGroup &) const = default;
};

// Installed families without blank names, in file-browser order.
QStringList availableFamilies();
// The sentinel, then a current family that is not installed, then the installed ones.
QStringList families(const std::optional<QString> &including = std::nullopt);
// The recommended candidates that are in the full list, in their fixed order.
QStringList recommendedFamilies(const std::optional<QString> &including = std::nullopt);
// The full list without the sentinel, grouped by initial; groups and names sorted.
QList<FontGroup> alphabeticalGroups(const std::optional<QString> &including = std::nullopt);

// The same over the family names a font database reports, so the rules can be
// checked against any set of installed fonts.
QStringList availableFamilies(const QStringList &reported);
QStringList families(const QStringList &reported, const std::optional<QString> &including);
QStringList recommendedFamilies(const QStringList &reported, const std::optional<QString> &including);
QList<FontGroup> alphabeticalGroups(const QStringList &reported, const std::optional<QString> &including);

const QStringList &recommendedCandidates();

} // namespace EditorFontCatalog
