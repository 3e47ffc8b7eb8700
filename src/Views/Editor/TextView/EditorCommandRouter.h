#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QVariantMap>

#include <functional>
#include <optional>

class QuillsteadTextView;
class RichTextViewCoordinator;
struct Notification;

// The command-bus observers of one note editor. Every editor observes every
// command; a post naming a note is performed by the editors of that note, a
// post naming none only by the active document text view. Commands that need
// rich text beep in the other editor modes. After a command the text view takes
// the keyboard focus (unless an inspector card posted it while one of its
// fields is being typed in) and the selection
// snapshot is posted.
class EditorCommandRouter final : public QObject {
    Q_OBJECT
public:
    explicit EditorCommandRouter(RichTextViewCoordinator *coordinator);
    ~EditorCommandRouter() override;

    // Once per router; a second call adds nothing until the observers are removed.
    void installFormatObserversIfNeeded();
    void removeFormatObservers();
    bool didInstallFormatObservers() const { return m_didInstall; }
    int observerCount() const { return int(m_observers.size()); }

    // The target of a post: the value under `key` when it is a QUuid.
    static std::optional<QUuid> targetNoteID(const QVariantMap &userInfo, const QString &key);

private:
    // lastFocused: no target read; the view that last took focus acts, or every
    // view while none has.
    enum class Target { note, none, lastFocused };
    struct Route {
        Target target = Target::note;
        bool richOnly = true;
        bool focusAfter = true;
        bool snapshotAfter = true;
        // Read in order; the first that holds a QUuid is the target.
        QStringList targetKeys = {};
        // Without a target, also only the view that last took focus (or any when none has).
        bool lastFocusedOnly = false;
        // A post whose value is missing or unusable is dropped before anything happens.
        std::function<bool(const QVariantMap &)> accepts = {};
    };
    using Action = std::function<void(QuillsteadTextView *view, const QVariantMap &userInfo, bool targeted)>;

    void observe(const QString &name, Route route, Action action);
    void deliver(const Route &route, const Action &action, const Notification &notification);

    void installCharacterCommands();
    void installParagraphCommands();
    void installInsertionCommands();
    void installImageCommands();
    void installChartCommands();
    void installShapeCommands();
    void installShapeInspectorCommands();

    QPointer<RichTextViewCoordinator> m_coordinator;
    QList<quint64> m_observers;
    bool m_didInstall = false;
};
