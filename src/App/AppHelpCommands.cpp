#include "AppHelpCommands.h"

#include "App/CommandRegistry.h"
#include "Platform/MainThread.h"
#include "Views/Window/AppHelpLinks.h"

#include <QCoreApplication>

namespace AppHelpCommands {

void registerCommands(CommandRegistry &registry)
{
    const auto add = [&registry](const char *id, const char *text, QUrl (*page)()) {
        registry.add({QString::fromLatin1(id), QCoreApplication::translate("AppHelpCommands", text), QKeySequence(),
                      [page] {
                          assertMainThread();
                          AppHelpLinks::open(page());
                      }});
    };
    add("helpGuide", "Quillstead Help", &AppHelpLinks::guide);
    add("helpCharts", "Charts and Graphs Guide", &AppHelpLinks::charts);
    add("helpSupport", "Quillstead Support", &AppHelpLinks::support);
    add("helpPrivacy", "Privacy Policy", &AppHelpLinks::privacy);
}

} // namespace AppHelpCommands
