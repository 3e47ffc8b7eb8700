#pragma once

#include <QString>
#include <QVariantMap>

class AppState;

// Every formatting and shape edit of the inspector is one post on the
// editor command bus, aimed at the note selected at the moment of posting;
// without a selected note the key is left out and the active editor acts.
namespace InspectorCommandPosts {

// Adds "Quillstead.targetNoteID".
void postFormat(const AppState *appState, const QString &name, QVariantMap userInfo = {});
// Adds "Quillstead.shapeInspector.targetNoteID".
void postShape(const AppState *appState, const QString &name, QVariantMap userInfo = {});

} // namespace InspectorCommandPosts
