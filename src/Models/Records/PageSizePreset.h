#pragma once

#include <QList>
#include <QSizeF>
#include <QString>

#include <optional>

// The paper sizes a note's page can take, stored by raw value under
// "settings.editor.pageSizePreset".
enum class PageSizePreset { usLetter, a4, legal, a5 };

namespace PageSizePresets {

QList<PageSizePreset> allCases();
// "US Letter", "A4", "US Legal", "A5".
QString rawValue(PageSizePreset preset);
// Exactly one of the raw values, case-sensitively.
std::optional<PageSizePreset> fromRawValue(const QString &rawValue);
// Width and height in points.
QSizeF pageSize(PageSizePreset preset);
// The size of the stored text's preset; US Letter for anything else.
QSizeF pageSize(const QString &rawValue);

} // namespace PageSizePresets
