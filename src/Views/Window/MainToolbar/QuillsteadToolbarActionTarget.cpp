/*
 * Carries out toolbar items by posting notifications and commands, and keeps the on/off state of
 * dictation. That state changes only in startDictation, which runs the callback after each change
 * so that the toolbar can redraw before the notification or the Escape key goes out.
 */
#include "QuillsteadToolbarActionTarget.h"

#include "Models/Commands/CommandDeclarations.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "Platform/UserInteraction.h"
#include "State/Workspace/AppCommandEvents.h"
#include "Views/Commands/CommandPosts.h"
#include "Views/Editor/Formatting/EditorFormatNotifications.h"

#include <QApplication>
#include <QKeyEvent>

QuillsteadToolbarActionTarget::QuillsteadToolbarActionTarget(QObject *parent) : QObject(parent) {}

void QuillsteadToolbarActionTarget::perform(MainToolbarItemID id)
{
    // Settings and Dictation are taken first, so they never reach the command lookup. An id that
    // no command declares falls through and does nothing.
    if (id == MainToolbarItemID::settings) {
        openSettings();
        return;
    }
    if (id == MainToolbarItemID::dictation) {
        startDictation();
        return;
    }
    if (const CommandDeclaration *command = CommandDeclarations::forToolbarItem(id))
        CommandPosts::post(QString::fromLatin1(command->id));
}

void QuillsteadToolbarActionTarget::customizeToolbar()
{
    NotificationCenter::defaultCenter().post(AppCommandEvents::customizeMainToolbar);
}

void QuillsteadToolbarActionTarget::openSettings()
{
    // The main window answers with the settings window bridge.
    NotificationCenter::defaultCenter().post(AppCommandEvents::openSettingsWindow);
}

void QuillsteadToolbarActionTarget::startDictation()
{
    if (!m_dictationActive) {
        UserDefaults &defaults = UserDefaults::standard();
        // The flag is stored before the tip is shown, so a second start while the tip is still up
        // does not show it again.
        if (!defaults.boolValue(dictationHintShownKey, false)) {
            defaults.setBool(dictationHintShownKey, true);
            showDictationHintAlert();
        }
        m_dictationActive = true;
        if (onToolbarStateChanged)
            onToolbarStateChanged();
        NotificationCenter::defaultCenter().post(EditorFormatNotifications::startDictation);
        return;
    }
    // The state is cleared before the window is looked for, so dictation reads as off even when no
    // window is active and no Escape is sent.
    m_dictationActive = false;
    if (onToolbarStateChanged)
        onToolbarStateChanged();
    QWidget *window = QApplication::activeWindow();
    if (!window)
        return;
    // The window itself stands in when no widget has the focus. sendEvent delivers before it
    // returns, which is why the events can live on the stack.
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
    QApplication::sendEvent(target, &release);
}

void QuillsteadToolbarActionTarget::showDictationHintAlert()
{
    // The desktop, not the app, turns speech into text here, and no settings
    // page can be named that every desktop has: the tip says where to look.
    UserInteraction::Alert tip;
    tip.title = QStringLiteral("Dictation Tip");
    tip.message = QStringLiteral("Quillstead has no speech-to-text of its own on Linux. Dictation puts the keyboard in "
                                 "your note, so that your desktop\u2019s voice typing (a speech input method or "
                                 "dictation tool) can type what you say into it.\n\nTurn voice typing on in your "
                                 "desktop\u2019s input method or accessibility settings, then start it there.");
    tip.style = UserInteraction::AlertStyle::Informational;
    UserInteraction::current().showAlert(tip);
}
