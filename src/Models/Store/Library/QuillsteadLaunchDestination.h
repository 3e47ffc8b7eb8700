#pragma once

#include <QList>
#include <QString>

#include <optional>

// What opens at launch, stored by its raw value under "settings.general.launchDestination".
enum class QuillsteadLaunchDestination { projects, lastProject, lastNote };

namespace QuillsteadLaunchDestinations {

inline constexpr auto preferenceKey = "settings.general.launchDestination";

QList<QuillsteadLaunchDestination> allCases();
QString rawValue(QuillsteadLaunchDestination destination);
// "Launch to Projects", "Launch to Last Project", "Launch to Last Note".
QString label(QuillsteadLaunchDestination destination);
// Exactly the three raw values, case-sensitively.
std::optional<QuillsteadLaunchDestination> fromRawValue(const QString &rawValue);

} // namespace QuillsteadLaunchDestinations
