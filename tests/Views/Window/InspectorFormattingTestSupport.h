#pragma once

// The inspector's formatting side over one selected note in "Rich Text"
// mode, with every post on the editor command bus recorded.

#include "InspectorTestSupport.h"

#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "Views/Editor/Formatting/EditorFormatNotifications.h"

#include <QTest>

namespace InspectorFormattingTest {

struct Post {
    QString name;
    QVariantMap userInfo;
};

// Records the posts of the given names, in order.
class PostRecorder final : public QObject {
public:
    explicit PostRecorder(const QStringList &names)
    {
        for (const QString &name : names) {
            NotificationCenter::defaultCenter().addObserver(name, this, [this](const Notification &notification) {
                posts.append({notification.name, notification.userInfo});
            });
        }
    }
    ~PostRecorder() override { NotificationCenter::defaultCenter().removeObservers(this); }

    static QStringList allCommands()
    {
        return EditorFormatNotifications::allNames() + EditorShapeInspectorNotifications::allNames();
    }

    QList<Post> posts;
};

struct Fixture {
    NoteRecord note = AppStateTest::note(QStringLiteral("Chapter"), QUuid());
    InspectorTest::Fixture inspector{{}, {note}};

    explicit Fixture(bool selectNote = true)
    {
        UserDefaults::standard().setString(QStringLiteral("settings.editor.mode"), QStringLiteral("Rich Text"));
        if (selectNote)
            inspector.state().selectNote(note.id);
    }

    InspectorView &view() { return *inspector.view; }

    // Posts a snapshot as the selected note's editor would.
    void show(const EditorSelectionSnapshot &snapshot)
    {
        NotificationCenter::defaultCenter().post(
            EditorSelectionSnapshotNotifications::didChange, nullptr,
            {{EditorSelectionSnapshotNotifications::snapshotKey, QVariant::fromValue(snapshot)},
             {EditorSelectionSnapshotNotifications::targetNoteIDKey, QVariant::fromValue(note.id)}});
    }

    void showShapes(const EditorShapeSelectionSnapshot &shapes)
    {
        NotificationCenter::defaultCenter().post(EditorShapeSelectionSnapshotNotifications::didChange, nullptr,
                                                 {{EditorShapeSelectionSnapshot::userInfoKey, QVariant::fromValue(shapes)}});
    }
};

// The view with its pending layouts done, as the event loop would leave it.
inline QWidget *settled(QWidget &view)
{
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return &view;
}

// The posted user info without the target key, and whether the target was
// the given note as a QUuid (the key absent when `target` is null).
inline bool targetIs(const QVariantMap &userInfo, const QString &key, const QUuid &target)
{
    if (target.isNull())
        return !userInfo.contains(key);
    const QVariant value = userInfo.value(key);
    return value.metaType() == QMetaType::fromType<QUuid>() && value.toUuid() == target;
}

// Key by key, with the value's type: 72.0 is not 72.
inline QString describeMismatch(const QVariantMap &actual, const QVariantMap &expected)
{
    if (actual.keys() != expected.keys())
        return QStringLiteral("keys %1 != %2").arg(actual.keys().join(u','), expected.keys().join(u','));
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QVariant value = actual.value(it.key());
        if (value.metaType() != it->metaType())
            return QStringLiteral("%1: type %2 != %3").arg(it.key(), QString::fromLatin1(value.metaType().name()),
                                                          QString::fromLatin1(it->metaType().name()));
        if (!EditorFormatNotifications::isNullValue(value) && value != *it)
            return QStringLiteral("%1: %2 != %3").arg(it.key(), value.toString(), it->toString());
    }
    return {};
}

} // namespace InspectorFormattingTest
