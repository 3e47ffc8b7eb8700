/*
 * Holds the names, preference keys, sizes and spacing of the paragraph roles in one table, and
 * works out a role from a run's font size. Sizes come from the preferences at each call, so the
 * same run can change role when the user changes a heading size. Classification tries the body
 * size first, then close matches among the headings, and only then the nearest heading for clearly
 * larger text.
 */
#include "EditorParagraphStyleRole.h"

#include "Platform/UserDefaults.h"

#include <algorithm>
#include <cmath>

namespace EditorParagraphStyleRoles {

namespace {

struct RoleTraits {
    const char *rawValue;
    const char *sizeKey;
    double defaultSize;
    double before;
    double after;
    // The stored size is held to its control's range: the settings window's
    // heading steppers, the formatting toolbar's sizes for the body.
    double minimumSize;
    double maximumSize;
};

// The enum value is the row index, so the rows must keep the order of the enum. The keys run one
// level behind the names: "Heading 2" is stored under "settings.editor.heading1".
const RoleTraits &traits(EditorParagraphStyleRole role)
{
    static const RoleTraits table[] = {
        {"Body", "settings.editor.fontSize", 16, 0, 0, 8, 96},
        {"Heading 1", "settings.editor.headingTitle", 34, 16, 8, 20, 48},
        {"Heading 2", "settings.editor.heading1", 28, 14, 6, 18, 40},
        {"Heading 3", "settings.editor.heading2", 22, 12, 5, 16, 36},
        {"Heading 4", "settings.editor.heading3", 18, 10, 4, 14, 32},
        {"Heading 5", "settings.editor.heading4", 16, 8, 3, 12, 28},
        {"Heading 6", "settings.editor.heading5", 14, 6, 2, 10, 24},
    };
    return table[static_cast<int>(role)];
}

} // namespace

const QList<EditorParagraphStyleRole> &allCases()
{
    static const QList<EditorParagraphStyleRole> cases = {
        EditorParagraphStyleRole::body,     EditorParagraphStyleRole::heading1, EditorParagraphStyleRole::heading2,
        EditorParagraphStyleRole::heading3, EditorParagraphStyleRole::heading4, EditorParagraphStyleRole::heading5,
        EditorParagraphStyleRole::heading6,
    };
    return cases;
}

const QList<EditorParagraphStyleRole> &headingCases()
{
    // Dropping the first entry leaves the headings only while body stays first in allCases.
    static const QList<EditorParagraphStyleRole> cases = allCases().mid(1);
    return cases;
}

QString rawValue(EditorParagraphStyleRole role)
{
    return QString::fromLatin1(traits(role).rawValue);
}

std::optional<EditorParagraphStyleRole> fromRawValue(const QString &value)
{
    for (EditorParagraphStyleRole role : allCases()) {
        if (rawValue(role) == value)
            return role;
    }
    return std::nullopt;
}

QString sizePreferenceKey(EditorParagraphStyleRole role)
{
    return QString::fromLatin1(traits(role).sizeKey);
}

double defaultSize(EditorParagraphStyleRole role)
{
    return traits(role).defaultSize;
}

double configuredSize(EditorParagraphStyleRole role)
{
    const double stored = UserDefaults::standard().doubleValue(sizePreferenceKey(role)).value_or(0);
    // Written as a negated test so that NaN also takes the default, along with a missing, zero or
    // negative size.
    if (!(stored > 0))
        return defaultSize(role);
    // With the table's limits, a stored Heading 1 size of 5 becomes 20 and a stored body size of
    // 120 becomes 96.
    return std::clamp(stored, traits(role).minimumSize, traits(role).maximumSize);
}

double spacingBefore(EditorParagraphStyleRole role)
{
    return traits(role).before;
}

double spacingAfter(EditorParagraphStyleRole role)
{
    return traits(role).after;
}

EditorParagraphStyleRole role(const QTextCharFormat &attributes, double bodyFontSize)
{
    if (!attributes.hasProperty(QTextFormat::FontPointSize))
        return EditorParagraphStyleRole::body;
    const double size = attributes.fontPointSize();
    if (std::abs(size - bodyFontSize) <= 1.0)
        return EditorParagraphStyleRole::body;

    // The first match wins, from Heading 1 down. With default headings and a body of 20, a size of
    // 17 is within 1 of both Heading 4 (18) and Heading 5 (16), and gives Heading 4.
    for (EditorParagraphStyleRole heading : headingCases()) {
        if (std::abs(size - configuredSize(heading)) <= 1.0)
            return heading;
    }

    // Slightly enlarged text stays body. A body of 16 gives max(20.8, 20) = 20.8, so a size of 20
    // is body; for a body of 10 the fixed step decides, max(13, 14) = 14.
    const double threshold = std::max(bodyFontSize * 1.3, bodyFontSize + 4);
    if (size < threshold)
        return EditorParagraphStyleRole::body;

    QList<EditorParagraphStyleRole> byDistance = headingCases();
    // The stable sort settles ties in favour of the higher heading level: with default sizes, 25
    // is 3 away from both 28 and 22, and gives Heading 2.
    std::stable_sort(byDistance.begin(), byDistance.end(), [size](EditorParagraphStyleRole a, EditorParagraphStyleRole b) {
        return std::abs(configuredSize(a) - size) < std::abs(configuredSize(b) - size);
    });
    return byDistance.first();
}

QTextBlockFormat mergedParagraphStyle(const std::optional<QTextBlockFormat> &existing, EditorParagraphStyleRole role)
{
    QTextBlockFormat merged = existing.value_or(QTextBlockFormat());
    merged.setTopMargin(spacingBefore(role));
    merged.setBottomMargin(spacingAfter(role));
    return merged;
}

} // namespace EditorParagraphStyleRoles
