/*
 * Hands a page to the desktop's browser and, if that fails, falls back to a warning alert.
 */
#include "AppHelpLinks.h"

#include "Platform/UserInteraction.h"

namespace AppHelpLinks {

void open(const QUrl &page)
{
    UserInteraction &interaction = UserInteraction::current();
    if (interaction.openUrl(page))
        return;
    // The address is shown percent-encoded, so it can be copied as it stands.
    interaction.showAlert({QStringLiteral("Unable to Open the Page"),
                           QStringLiteral("No web browser could be started. The page is at %1.")
                               .arg(page.toString(QUrl::FullyEncoded)),
                           UserInteraction::AlertStyle::Warning});
}

} // namespace AppHelpLinks
