/*
 * Follows a binder drag from its text payload to the new order of notes and folders. The tests go
 * up layer by layer: reading payloads, recognising drags of this process, turning a height within
 * a row into a drop zone, carrying out a drop through the row delegate, and sending drag events to
 * a visible list. Names and order() translate between record ids and short names, so expected
 * orders can be written as plain lists. The list test runs several drops on one project, so each
 * expected order builds on the one before. File drags are the exception: the list has to refuse
 * them.
 */
#include "support/PdfFixtures.h"
#include "support/TestEnvironment.h"

#include "Views/Binder/BinderTestProject.h"

#include "Views/Binder/Rows/BinderDragPayload.h"
#include "Views/Binder/Rows/BinderDropZone.h"
#include "Views/Binder/Rows/BinderListView.h"
#include "Views/Binder/Rows/BinderRowDropDelegate.h"
#include "Views/Binder/BinderView.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>

namespace {

// The records of the test project by short name.
struct Names {
    QHash<QString, QUuid> notes;
    QHash<QString, QUuid> folders;
    // Only ids are stored, so the tables remain valid while drops move the records. "root" is the
    // project's own id, which serves as the folder id of notes outside any folder.
    explicit Names(BinderTestProject &p)
    {
        notes = {{"alpha", p.alpha.id}, {"beta", p.beta.id},   {"gamma", p.gamma.id}, {"ch1", p.chapterOne.id},
                 {"old", p.old.id},     {"rootA", p.rootA.id}, {"rootB", p.rootB.id}};
        folders = {{"drafts", p.drafts.id}, {"chapters", p.chapters.id}, {"archive", p.archive.id},
                   {"empty", p.empty.id},   {"root", p.state().currentProject()->id}};
    }
    // Searches the notes by value, then the folders. An unknown id gives an empty name, so an
    // unexpected record shows up in a compared order instead of being skipped.
    QString nameOf(const QUuid &id) const { return notes.key(id, folders.key(id)); }
};

// A container's notes ("notes:drafts") or subfolders ("folders:root") by name.
QStringList order(BinderTestProject &project, const Names &names, const QString &container)
{
    // "notes:drafts" splits into "notes" and "drafts". Any other kind is read as folders.
    const auto [kind, name] = std::pair(container.section(u':', 0, 0), container.section(u':', 1));
    QStringList result;
    AppState &state = project.state();
    if (kind == QStringLiteral("notes")) {
        for (const NoteRecord &note : state.orderedNotes(names.folders.value(name)))
            result.append(names.nameOf(note.id));
    } else {
        // Top-level folders have no parent and need a call of their own, whereas notes at the root
        // are found under the project's id like those of a folder.
        const QList<FolderRecord> folders =
            name == QStringLiteral("root") ? state.orderedRootFolders() : state.orderedChildFolders(names.folders.value(name));
        for (const FolderRecord &folder : folders)
            result.append(names.nameOf(folder.id));
    }
    return result;
}

} // namespace

class BinderDragAndDropTest final : public QObject {
    Q_OBJECT
private slots:
    void parsesOnlyExactPayloads()
    {
        const QUuid id = QUuid::createUuid();
        // Payloads are written with capitals, but small letters are read as well, as the folder
        // case below shows.
        const QString upper = id.toString(QUuid::WithoutBraces).toUpper();
        QCOMPARE(BinderDragPayload::notePayload(id), QStringLiteral("note:") + upper);
        QCOMPARE(BinderDragPayload::folderPayload(id), QStringLiteral("folder:") + upper);
        QCOMPARE(BinderDragPayload::parse(QStringLiteral("note:") + upper), (BinderDragPayload::Parsed{false, id}));
        QCOMPARE(BinderDragPayload::parse(QStringLiteral("folder:") + upper.toLower()), (BinderDragPayload::Parsed{true, id}));
        // The refused texts are near misses: a capital in the prefix, a space in front, a line
        // break behind, a malformed id, braces, and an id without prefix. Qt's own id parser
        // accepts braces, so refusing them is up to the payload parser.
        for (const QString &refused :
             {QStringLiteral("Note:") + upper, QStringLiteral(" note:") + upper, QStringLiteral("note:") + upper + u'\n',
              QStringLiteral("folder:not-a-uuid"), QStringLiteral("folder:{") + upper + u'}', upper, QString()})
            QVERIFY2(!BinderDragPayload::parse(refused), qPrintable(refused));
    }

    void actsOnlyOnDragsOfThisProcess()
    {
        const QUuid id = QUuid::createUuid();
        std::unique_ptr<QMimeData> ours(BinderDragPayload::makeMimeData(BinderDragPayload::notePayload(id)));
        QCOMPARE(ours->text(), BinderDragPayload::notePayload(id));
        QCOMPARE(BinderDragPayload::fromMimeData(ours.get()), (BinderDragPayload::Parsed{false, id}));
        // Same text as our own drag but without the private type, as another program would send
        // it.
        QMimeData foreign;
        foreign.setText(BinderDragPayload::notePayload(id));
        QVERIFY(!BinderDragPayload::fromMimeData(&foreign));
        // Having the private type is not enough either; its content is compared too, and "1" does
        // not match.
        foreign.setData(BinderDragPayload::privateMimeType, "1");
        QVERIFY(!BinderDragPayload::fromMimeData(&foreign));
    }

    // Heights are measured from the top of the target row. The values sit right at the limits,
    // because a limit moved by a fraction would change where a drop lands.
    void dropZones_data()
    {
        QTest::addColumn<bool>("draggedFolder");
        QTest::addColumn<bool>("targetFolder");
        QTest::addColumn<qreal>("y");
        QTest::addColumn<BinderDropZone>("zone");
        // Between notes the row splits at 20: 19.9 is before, and 20.0 already counts as after.
        QTest::newRow("note/note top") << false << false << 19.9 << BinderDropZone::beforeTarget;
        QTest::newRow("note/note 20") << false << false << 20.0 << BinderDropZone::afterTarget;
        // A note cannot be placed beside a folder, only inside it: above 14 at the start, from
        // there down at the end.
        QTest::newRow("note/folder top") << false << true << 13.9 << BinderDropZone::intoFolderStart;
        QTest::newRow("note/folder 14") << false << true << 14.0 << BinderDropZone::intoFolderEnd;
        QTest::newRow("note/folder low") << false << true << 40.0 << BinderDropZone::intoFolderEnd;
        // Folders have three zones: before up to 14, into from 14 to 34 with both ends included,
        // and after from there on. 34.0 is therefore still inside and 34.1 below.
        QTest::newRow("folder/folder top") << true << true << 13.9 << BinderDropZone::beforeTarget;
        QTest::newRow("folder/folder 14") << true << true << 14.0 << BinderDropZone::intoFolderEnd;
        QTest::newRow("folder/folder 34") << true << true << 34.0 << BinderDropZone::intoFolderEnd;
        QTest::newRow("folder/folder low") << true << true << 34.1 << BinderDropZone::afterTarget;
        // A folder has no place among notes, whatever the height.
        QTest::newRow("folder/note") << true << false << 5.0 << BinderDropZone::none;
    }

    void dropZones()
    {
        QFETCH(bool, draggedFolder);
        QFETCH(bool, targetFolder);
        QFETCH(qreal, y);
        QFETCH(BinderDropZone, zone);
        QCOMPARE(BinderDropZones::zone(draggedFolder, targetFolder, y), zone);
    }

    void dropsMoveThroughAppState_data()
    {
        // The rows start from these orders: notes in Drafts are gamma, beta, alpha; notes at the
        // root are rootB, rootA; top-level folders are drafts, archive, empty. Every row begins
        // with a new project, so the results do not add up.
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("target");
        QTest::addColumn<qreal>("y");
        QTest::addColumn<QString>("container");
        QTest::addColumn<QStringList>("expected");
        // "note:x"/"folder:x" on a row; the container's order afterwards.
        QTest::newRow("note above a note") << "note:alpha" << "note:gamma" << 19.0 << "notes:drafts"
                                           << QStringList{"alpha", "gamma", "beta"};
        QTest::newRow("note below a note at 20") << "note:alpha" << "note:gamma" << 20.0 << "notes:drafts"
                                                 << QStringList{"gamma", "alpha", "beta"};
        QTest::newRow("note from another folder") << "note:old" << "note:beta" << 30.0 << "notes:drafts"
                                                  << QStringList{"gamma", "beta", "old", "alpha"};
        QTest::newRow("below the last note") << "note:old" << "note:alpha" << 30.0 << "notes:drafts"
                                             << QStringList{"gamma", "beta", "alpha", "old"};
        // Dropped on itself, the note does not stay put but goes to the end: gamma, beta, alpha
        // becomes beta, alpha, gamma.
        QTest::newRow("own row, upper part") << "note:gamma" << "note:gamma" << 5.0 << "notes:drafts"
                                             << QStringList{"beta", "alpha", "gamma"};
        // This row and the next differ by one unit of height, 13 and 14, and put the note at
        // opposite ends of the folder.
        QTest::newRow("note on a folder's top") << "note:old" << "folder:drafts" << 13.0 << "notes:drafts"
                                                << QStringList{"old", "gamma", "beta", "alpha"};
        QTest::newRow("note on a folder at 14") << "note:old" << "folder:drafts" << 14.0 << "notes:drafts"
                                                << QStringList{"gamma", "beta", "alpha", "old"};
        QTest::newRow("note on an empty folder") << "note:old" << "folder:empty" << 5.0 << "notes:empty"
                                                 << QStringList{"old"};
        QTest::newRow("note on a root note") << "note:old" << "note:rootA" << 5.0 << "notes:root"
                                             << QStringList{"rootB", "old", "rootA"};
        QTest::newRow("folder above a folder") << "folder:empty" << "folder:drafts" << 13.0 << "folders:root"
                                               << QStringList{"empty", "drafts", "archive"};
        // 14 and 34 are the two ends of the middle zone, and both must put the folder inside.
        QTest::newRow("folder into at 14") << "folder:empty" << "folder:archive" << 14.0 << "folders:archive"
                                           << QStringList{"empty"};
        QTest::newRow("folder into at 34") << "folder:empty" << "folder:archive" << 34.0 << "folders:archive"
                                           << QStringList{"empty"};
        // 35 lies past the middle zone, so drafts lands after archive and ahead of empty.
        QTest::newRow("folder below a folder") << "folder:drafts" << "folder:archive" << 35.0 << "folders:root"
                                               << QStringList{"archive", "drafts", "empty"};
        QTest::newRow("folder into a subfolder") << "folder:empty" << "folder:chapters" << 20.0 << "folders:chapters"
                                                 << QStringList{"empty"};
        QTest::newRow("folder on a note: nothing") << "folder:drafts" << "note:gamma" << 10.0 << "folders:root"
                                                   << QStringList{"drafts", "archive", "empty"};
        // Chapters is inside Drafts, so the move would make a folder its own ancestor. The order
        // has to stay as it was.
        QTest::newRow("folder into its own subtree: nothing") << "folder:drafts" << "folder:chapters" << 20.0
                                                              << "folders:root" << QStringList{"drafts", "archive", "empty"};
    }

    void dropsMoveThroughAppState()
    {
        QFETCH(QString, dragged);
        QFETCH(QString, target);
        QFETCH(qreal, y);
        QFETCH(QString, container);
        QFETCH(QStringList, expected);
        // There is no init() in this class, so the reset happens here, before the project is
        // created, once per data row.
        AppStateTest::resetWorkspace();
        BinderTestProject project;
        const Names names(project);
        const bool draggedFolder = dragged.startsWith(QStringLiteral("folder:"));
        const QUuid draggedID = (draggedFolder ? names.folders : names.notes).value(dragged.section(u':', 1));
        const bool targetFolder = target.startsWith(QStringLiteral("folder:"));
        const QUuid targetID = (targetFolder ? names.folders : names.notes).value(target.section(u':', 1));
        // The delegate needs only the target's id and the state, so this test gets by without a
        // view.
        const BinderRowDropDelegate drop(targetFolder ? BinderDropTarget::folder(targetID) : BinderDropTarget::note(targetID),
                                         &project.state());
        std::unique_ptr<QMimeData> mime(BinderDragPayload::makeMimeData(
            draggedFolder ? BinderDragPayload::folderPayload(draggedID) : BinderDragPayload::notePayload(draggedID)));
        // The result says that the drop was handled, not that something moved: it is true for the
        // two "nothing" rows as well.
        QVERIFY(drop.performDrop(mime.get(), QPointF(100, y)));
        QCOMPARE(order(project, names, container), expected);
    }

    void theListDropsOnTheRowUnderThePointer()
    {
        AppStateTest::resetWorkspace();
        BinderTestProject project;
        BinderView view(&project.state(), nullptr, false);
        QVERIFY(showAtPaneSize(view));
        BinderListModel &model = *view.model();
        // Plays a whole drag on one row and tells whether the drop was accepted. The height is
        // counted from the row's top edge, as in the zone tests.
        const auto dropOnRow = [&](const QMimeData *mime, int row, int y) {
            const QRect rect = view.listView()->visualRect(model.index(row));
            const QPoint point(rect.center().x(), rect.top() + y);
            // Qt delivers a drop only to the widget that accepted the drag's entry.
            QDragEnterEvent enter(point, Qt::MoveAction, mime, Qt::LeftButton, {});
            QCoreApplication::sendEvent(view.listView()->viewport(), &enter);
            QDragMoveEvent move(point, Qt::MoveAction, mime, Qt::LeftButton, {});
            QCoreApplication::sendEvent(view.listView()->viewport(), &move);
            QDropEvent event(QPointF(point), Qt::MoveAction, mime, Qt::LeftButton, {});
            QCoreApplication::sendEvent(view.listView()->viewport(), &event);
            // Ends the drag for the list even if the drop was refused, so the next call starts
            // with a clean entry.
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(view.listView()->viewport(), &leave);
            // The next drop looks up its row by title, and for that the model must already show
            // the new order.
            model.ensureCurrent();
            return event.isAccepted();
        };
        const auto dropAt = [&](const QMimeData *mime, const QString &title, int y) {
            return dropOnRow(mime, BinderTestProject::rowOf(model, BinderListRow::Kind::note, title), y);
        };
        const Names names(project);

        // A drag of another program with the same text changes nothing.
        QMimeData foreign;
        foreign.setText(BinderDragPayload::notePayload(project.old.id));
        QVERIFY(!dropAt(&foreign, QStringLiteral("Beta"), 30));
        QCOMPARE(order(project, names, "notes:drafts"), (QStringList{"gamma", "beta", "alpha"}));

        std::unique_ptr<QMimeData> ours(BinderDragPayload::makeMimeData(BinderDragPayload::notePayload(project.old.id)));
        QVERIFY(dropAt(ours.get(), QStringLiteral("Beta"), 30));
        QCOMPARE(order(project, names, "notes:drafts"), (QStringList{"gamma", "beta", "old", "alpha"}));
        std::unique_ptr<QMimeData> again(BinderDragPayload::makeMimeData(BinderDragPayload::notePayload(project.old.id)));
        // Height 5 is in the upper half of Gamma, so "old" moves from behind Beta to the front of
        // the folder it is already in.
        QVERIFY(dropAt(again.get(), QStringLiteral("Gamma"), 5));
        QCOMPARE(order(project, names, "notes:drafts"), (QStringList{"old", "gamma", "beta", "alpha"}));

        // On the project's row, at any height: a note goes to the end of the
        // project's root, a folder to the end of the top level.
        const int projectRow = BinderTestProject::rowOf(model, BinderListRow::Kind::projectRoot);
        std::unique_ptr<QMimeData> toRoot(BinderDragPayload::makeMimeData(BinderDragPayload::notePayload(project.beta.id)));
        // On a folder's row, height 5 would mean the start; on the project's row the note still
        // goes last.
        QVERIFY(dropOnRow(toRoot.get(), projectRow, 5));
        QCOMPARE(order(project, names, "notes:drafts"), (QStringList{"old", "gamma", "alpha"}));
        QCOMPARE(order(project, names, "notes:root"), (QStringList{"rootB", "rootA", "beta"}));
        std::unique_ptr<QMimeData> folderToTop(BinderDragPayload::makeMimeData(BinderDragPayload::folderPayload(project.chapters.id)));
        // For a folder target, 30 would mean into it. Here Chapters leaves Drafts and becomes the
        // last top-level folder.
        QVERIFY(dropOnRow(folderToTop.get(), projectRow, 30));
        QCOMPARE(order(project, names, "folders:root").last(), QStringLiteral("chapters"));
    }

    void droppedPDFFilesAreLeftToThePane()
    {
        AppStateTest::resetWorkspace();
        BinderTestProject project;
        AppState &state = project.state();
        BinderView view(&state, nullptr, false);
        QVERIFY(showAtPaneSize(view));
        QTemporaryDir dir;
        const QString essay = dir.filePath(QStringLiteral("Essay.pdf"));
        QVERIFY(PdfFixtures::writePdf(essay, 1));
        QMimeData mime;
        // The drag holds a file address and no payload text, as one from a file manager would.
        mime.setUrls({QUrl::fromLocalFile(essay)});
        const qsizetype before = state.notes().size();
        // The list refuses the drag, so it reaches the pane around the binder.
        QWidget *viewport = view.listView()->viewport();
        QDragEnterEvent enter(QPoint(150, 20), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(viewport, &enter);
        // Qt offers an entry to the parent widgets in turn until one accepts it, so this covers
        // the binder around the list as well as the list.
        QVERIFY(!enter.isAccepted());
        // Refusing must also mean that nothing was imported along the way.
        QCOMPARE(state.notes().size(), before);
    }
};

QUILLSTEAD_TEST_MAIN(BinderDragAndDropTest)
#include "tst_BinderDragAndDrop.moc"
