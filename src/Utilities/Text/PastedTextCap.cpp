/*
 * Compares a paste's size with the note's cap and, when it is over, tells the user before
 * answering true, so the caller only has to stop.
 */
#include "PastedTextCap.h"

#include "Platform/UserInteraction.h"

#include <QCoreApplication>

namespace PastedTextCap {

bool refuse(qsizetype characters, bool richNote)
{
    const qsizetype cap = maximumCharacters(richNote);
    // A paste of exactly the cap still goes in.
    if (characters <= cap)
        return false;
    UserInteraction::current().beep();
    UserInteraction::current().showAlert(
        {QCoreApplication::translate("PastedTextCap", "Unable to Paste"),
         QCoreApplication::translate(
             "PastedTextCap", "The clipboard holds more than %1 MB of text, more than a note takes at once. Nothing was pasted.")
             .arg(cap / (1024 * 1024))});
    return true;
}

} // namespace PastedTextCap
