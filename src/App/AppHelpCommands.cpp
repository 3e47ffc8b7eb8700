/*
 * Ties four command ids to page functions of AppHelpLinks; the registry must have no handler for
 * these ids yet.
 */
#include "AppHelpCommands.h"

#include "App/CommandRegistry.h"
#include "Platform/MainThread.h"
#include "Views/Window/AppHelpLinks.h"


namespace AppHelpCommands {

void registerCommands(CommandRegistry &registry)
{
    const auto add = [&registry](const char *id, QUrl (*page)()) {
        // The page's address is asked for when the command runs, not at registration.
        registry.add(QString::fromLatin1(id), [page] {
            assertMainThread();
            AppHelpLinks::open(page());
        });
    };
    add("helpGuide", &AppHelpLinks::guide);
    add("helpCharts", &AppHelpLinks::charts);
    add("helpSupport", &AppHelpLinks::support);
    add("helpPrivacy", &AppHelpLinks::privacy);
}

} // namespace AppHelpCommands
