#include "support/RenderChecks.h"
#include "support/TestEnvironment.h"

#include "App/QuillsteadApp.h"
#include "App/SceneWindow.h"
#include "Models/Store/PersistenceController.h"
#include "Models/Store/ProjectLibraryController.h"
#include "Platform/JsonCodec.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/AppState.h"
#include "Views/Outline/OutlineListModel.h"
#include "Views/Outline/OutlineListView.h"
#include "Views/Outline/ProjectOutlineView.h"

#include <QAccessible>
#include <QPointer>
#include <QScrollBar>

namespace {

QString bodyOf(int i)
{
    return QStringLiteral("Preview of note %1\nsecond line").arg(i);
}

QString previewOf(int i)
{
    return QStringLiteral("Preview of note %1 second line").arg(i);
}

int rowOf(const OutlineListModel &model, const QUuid &id)
{
    for (int i = 0; i < model.rowCount(); ++i) {
        if (model.row(i).id == id)
            return i;
    }
    return -1;
}

// Where a note row's preview line is drawn, in the page's coordinates: the
// row's lower half, past the icon.
QRect previewLine(ProjectOutlineView &page, int row)
{
    OutlineListView *list = page.listView();
    const QRect item = list->visualRect(list->model()->index(row, 0));
    const QRect line(item.left() + 60, item.center().y() + 2, 220, item.height() / 2 - 4);
    return QRect(list->viewport()->mapTo(&page, line.topLeft()), line.size());
}

} // namespace

class OutlineBeforePreviewsTest : public QObject {
    Q_OBJECT
private slots:
    // Launching into a project shows its outline page while every note's
    // preview is still being read: the rows in view are read one by one and
    // painted with theirs, the rest fill in when the read lands. A preview
    // changed meanwhile shows its new text, an empty one leaves its row a
    // line shorter, and scrolling to the end shows the last notes' previews.
    void launchShowsEveryPreviewOnceRead_data()
    {
        QTest::addColumn<bool>("changeMeanwhile");
        // Without a change, nothing rebuilds the rows: the read's arrival completes them.
        QTest::newRow("as stored") << false;
        QTest::newRow("a preview changed meanwhile") << true;
    }

    void launchShowsEveryPreviewOnceRead()
    {
        QFETCH(bool, changeMeanwhile);
        UserDefaults &defaults = TestEnvironment::instance().resetDefaults();
        defaults.setBool(QStringLiteral("onboarding.firstLaunchWelcomeDismissed"), true);
        const Result<QuillProjectRecord> project
            = ProjectLibraryController::createProject(QStringLiteral("Long outline ") + QTest::currentDataTag(), std::nullopt);
        QVERIFY(project);
        FolderRecord folder;
        folder.id = QUuid::createUuid();
        folder.name = QStringLiteral("Chapters");
        folder.createdAt = QDateTime::currentDateTimeUtc().addDays(-1);
        constexpr int noteCount = 400;
        QList<NoteRecord> notes;
        for (int i = 0; i < noteCount; ++i) {
            NoteRecord note;
            note.id = QUuid::createUuid();
            note.folderID = folder.id;
            note.title = QStringLiteral("Note %1").arg(i);
            note.body = bodyOf(i);
            note.createdAt = note.updatedAt = folder.createdAt.addSecs(i);
            notes.append(note);
        }
        // The notes listed first (newest first) are in view at launch.
        const int blank = noteCount - 2;
        const int changed = noteCount - 3;
        notes[blank].body.clear();
        {
            PersistenceController writer(ProjectLibraryController::projectDataDirectoryURL(project->rootURL));
            QVERIFY(writer.save({{folder}, notes, std::nullopt}));
        }
        defaults.setString(QStringLiteral("session.lastOpenedProjectID"), JsonCodec::uuidString(project->id));
        defaults.setString(QStringLiteral("settings.general.launchDestination"), QStringLiteral("lastProject"));

        QuillsteadApp app;
        AppState *state = app.environment().appState;
        QPointer<SceneWindow> window = app.showInitialWindows();
        QVERIFY(window);
        auto *page = window->findChild<ProjectOutlineView *>();
        QVERIFY(page);
        OutlineListModel *model = page->model();
        // The previews' read reports on this thread: nothing has taken it yet.
        QVERIFY(state->bodyPrefixesPending());
        QVERIFY(model->hasPendingRows());
        if (changeMeanwhile) {
            QVERIFY(state->updateNote(notes[changed].id, notes[changed].title, QStringLiteral("Changed meanwhile"),
                                      std::nullopt, std::nullopt, std::nullopt, std::nullopt));
        }

        const QHash<QString, QString> expected = [&] {
            QHash<QString, QString> byTitle;
            for (int i = 0; i < noteCount; ++i)
                byTitle.insert(notes[i].title, i == changed && changeMeanwhile ? QStringLiteral("Changed meanwhile") : i == blank ? QString() : previewOf(i));
            return byTitle;
        }();

        // The first paint shows the rows in view with their previews, before the read is in.
        const QImage first = page->grab().toImage();
        QVERIFY(state->bodyPrefixesPending());
        int firstNote = 0;
        while (firstNote < model->rowCount() && model->row(firstNote).kind != OutlineRow::Kind::note)
            ++firstNote;
        for (int row = firstNote; row < firstNote + 3; ++row) {
            QCOMPARE(model->row(row).detail, expected.value(model->row(row).title));
            if (!model->row(row).detail.isEmpty())
                QVERIFY2(RenderChecks::showsLegibleInk(first, previewLine(*page, row), 40), qPrintable(model->row(row).title));
        }
        QVERIFY(model->row(model->rowCount() - 1).detailPending);

        // Every row gets its preview once the read lands.
        QTRY_VERIFY(!model->hasPendingRows());
        QVERIFY(!state->bodyPrefixesPending());
        model = page->model();
        QCOMPARE(model->rowCount(), noteCount + 2);
        // Rows out of view give their titles to the accessibility tree too.
        QAccessibleInterface *accessibleList = QAccessible::queryAccessibleInterface(page->listView());
        QVERIFY(accessibleList && accessibleList->childCount() == model->rowCount());
        const QHash<QUuid, QString> titles = [&] {
            QHash<QUuid, QString> byID;
            for (const NoteRecord &note : notes)
                byID.insert(note.id, note.title);
            return byID;
        }();
        for (const int row : {model->rowCount() - 1, model->rowCount() / 2}) {
            const QString title = accessibleList->child(row)->text(QAccessible::Name);
            QCOMPARE(title, titles.value(model->rowForLayout(row).id));
        }
        for (int row = 2; row < model->rowCount(); ++row)
            QCOMPARE(model->row(row).detail, expected.value(model->row(row).title, QStringLiteral("(none)")));
        OutlineListView *list = page->listView();
        QTRY_VERIFY(list->visualRect(model->index(rowOf(*model, notes[blank].id), 0)).height()
                    < list->visualRect(model->index(rowOf(*model, notes[blank - 2].id), 0)).height());

        // The end of the list: the last rows, with their previews drawn.
        list->scrollToBottom();
        QTRY_COMPARE(list->verticalScrollBar()->value(), list->verticalScrollBar()->maximum());
        const int lastRow = model->rowCount() - 1;
        const QRect lastRect = list->visualRect(model->index(lastRow, 0));
        QVERIFY(list->viewport()->rect().contains(lastRect));
        const QImage end(renderToPng(page, QStringLiteral("outline-end-after-previews-%1").arg(int(changeMeanwhile))));
        for (int row = lastRow; row > lastRow - 3; --row) {
            QVERIFY(!model->row(row).detail.isEmpty());
            QVERIFY2(RenderChecks::showsLegibleInk(end, previewLine(*page, row), 40), qPrintable(model->row(row).title));
        }

        for (QWidget *each : QApplication::topLevelWidgets())
            each->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QUILLSTEAD_TEST_MAIN(OutlineBeforePreviewsTest)
#include "tst_OutlineBeforePreviews.moc"
