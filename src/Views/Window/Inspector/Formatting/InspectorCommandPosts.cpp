/*
 * Resolves the selected note and posts an inspector edit on the shared notification center. Both
 * public functions go through one helper and differ only in the key that holds the note's id.
 */
#include "InspectorCommandPosts.h"

#include "Platform/NotificationCenter.h"
#include "State/Workspace/AppState.h"
#include "Views/Editor/Formatting/EditorFormatNotifications.h"

namespace InspectorCommandPosts {

namespace {

void postWithTarget(const AppState *appState, const QString &name, QVariantMap userInfo, const QString &targetKey)
{
    // With no app state or no selected note, userInfo goes out just as the caller built it;
    // otherwise an entry already under that key is overwritten.
    if (appState) {
        if (const std::optional<QUuid> noteID = appState->selectedNoteID())
            userInfo.insert(targetKey, QVariant::fromValue(*noteID));
    }
    NotificationCenter::defaultCenter().post(name, EditorFormatNotifications::inspectorCardSender(), userInfo);
}

} // namespace

void postFormat(const AppState *appState, const QString &name, QVariantMap userInfo)
{
    postWithTarget(appState, name, std::move(userInfo), EditorFormatNotifications::UserInfoKey::targetNoteID);
}

void postShape(const AppState *appState, const QString &name, QVariantMap userInfo)
{
    postWithTarget(appState, name, std::move(userInfo), EditorShapeInspectorNotifications::UserInfoKey::targetNoteID);
}

} // namespace InspectorCommandPosts
