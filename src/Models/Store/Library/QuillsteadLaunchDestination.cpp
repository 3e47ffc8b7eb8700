/*
 * Maps each launch destination to its stored string and its translated label, and finds the
 * destination for a stored string. fromRawValue() searches allCases() by way of rawValue(), so a
 * new case must be added to both before it can be read back. Changing a raw string makes settings
 * saved with the old one read as nullopt.
 */
#include "QuillsteadLaunchDestination.h"

#include <QObject>

namespace QuillsteadLaunchDestinations {

QList<QuillsteadLaunchDestination> allCases()
{
    return {QuillsteadLaunchDestination::projects, QuillsteadLaunchDestination::lastProject,
            QuillsteadLaunchDestination::lastNote};
}

QString rawValue(QuillsteadLaunchDestination destination)
{
    // With no default label, compilers can warn when a new enumerator isn't handled.
    switch (destination) {
    case QuillsteadLaunchDestination::projects:
        return QStringLiteral("projects");
    case QuillsteadLaunchDestination::lastProject:
        return QStringLiteral("lastProject");
    case QuillsteadLaunchDestination::lastNote:
        return QStringLiteral("lastNote");
    }
    // Reached only by a value outside the enum.
    return QStringLiteral("projects");
}

QString label(QuillsteadLaunchDestination destination)
{
    switch (destination) {
    case QuillsteadLaunchDestination::projects:
        return QObject::tr("Launch to Projects");
    case QuillsteadLaunchDestination::lastProject:
        return QObject::tr("Launch to Last Project");
    case QuillsteadLaunchDestination::lastNote:
        return QObject::tr("Launch to Last Note");
    }
    return {};
}

std::optional<QuillsteadLaunchDestination> fromRawValue(const QString &value)
{
    for (QuillsteadLaunchDestination destination : allCases()) {
        if (rawValue(destination) == value)
            return destination;
    }
    return std::nullopt;
}

} // namespace QuillsteadLaunchDestinations
