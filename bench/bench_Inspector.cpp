// The inspector's Document tab for a PDF note whose sidecar holds 1,000
// annotation summaries, in a project of 5,000 notes of which 300 were made
// from that PDF (half from an annotation, half from a page). A store change
// rebuilds the tab: the summaries read again, one pass over the notes for
// their source links, the filters, the Info, Tags and Version History cards
// and the rows of both lists, then the layout. The raw work is the part
// nothing can skip: the summaries read and one pass deriving every note's
// source link.
#include "BenchFixtures.h"

#include "Models/Store/PersistenceController.h"
#include "Models/Store/Library/ProjectLibraryController.h"
#include "Platform/JsonCodec.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/AppState.h"
#include "Utilities/Pdf/PDFAssetStore.h"
#include "Utilities/Pdf/PDFLinkedNotes.h"
#include "Utilities/Pdf/PDFSourceLink.h"
#include "Views/Window/Inspector/InspectorDocumentTab.h"
#include "Views/Window/Inspector/InspectorLinkedNotesSection.h"
#include "Views/Window/Inspector/InspectorPDFAnnotationsSection.h"
#include "Views/Window/Inspector/InspectorRowList.h"
#include "Views/Window/Inspector/InspectorTagsSection.h"
#include "Views/Window/Inspector/InspectorView.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <functional>

#include <benchmark/benchmark.h>

namespace {

constexpr int noteCount = 5000;
constexpr int linkedCount = 300;
constexpr int summaryCount = 1000;

struct InspectorFixture {
    std::unique_ptr<AppState> state;
    std::unique_ptr<InspectorView> view;
    NoteRecord pdf;
    QString root;

    InspectorFixture()
    {
        Result<QuillProjectRecord> project = ProjectLibraryController::createProject(QStringLiteral("Bench"), std::nullopt);
        if (!project)
            qFatal("project not created");
        root = project->rootURL;
        QRandomGenerator random(7);

        pdf.id = QUuid::createUuid();
        pdf.folderID = project->id;
        pdf.title = QStringLiteral("Reading");
        pdf.createdAt = pdf.updatedAt = QDateTime::currentDateTimeUtc();
        pdf.embeddedFileType = QString::fromLatin1(NoteRecord::pdfFileType);
        pdf.embeddedFileAssetID = JsonCodec::uuidString(QUuid::createUuid());

        PDFDocumentSidecar sidecar;
        sidecar.noteID = pdf.id;
        sidecar.assetID = *pdf.embeddedFileAssetID;
        sidecar.updatedAt = QDateTime::currentDateTimeUtc();
        sidecar.fitMode = QStringLiteral("fitWidth");
        static const QStringList types{QStringLiteral("Highlight"), QStringLiteral("Text"), QStringLiteral("Underline"),
                                       QStringLiteral("Ink")};
        static const QStringList colors{QStringLiteral("#FFD60A"), QStringLiteral("#30D158"), QStringLiteral("#FF453A")};
        for (int i = 0; i < summaryCount; ++i) {
            sidecar.annotations.append({JsonCodec::uuidString(QUuid::createUuid()), (i * 7) % 250, types.at(i % 4),
                                        BenchFixtures::words(random, 8 + i % 20), colors.at(i % 3)});
        }
        if (!PDFAssetStore::saveSidecar(sidecar, root))
            qFatal("sidecar not written");

        NotebookSnapshot notebook;
        FolderRecord trash;
        trash.id = FolderRecord::trashFolderID;
        trash.name = QStringLiteral("Trash");
        trash.createdAt = QDateTime::currentDateTimeUtc();
        notebook.folders.append(trash);
        notebook.notes.append(pdf);
        for (int i = 0; i < noteCount - 1; ++i) {
            NoteRecord note;
            note.id = QUuid::createUuid();
            note.folderID = project->id;
            note.title = QStringLiteral("Note %1 ").arg(i) + BenchFixtures::words(random, 3);
            note.body = BenchFixtures::words(random, 80);
            note.createdAt = note.updatedAt = QDateTime::currentDateTimeUtc().addSecs(-i);
            if (i < linkedCount) {
                const std::optional<QString> annotation =
                    i % 2 ? std::optional<QString>(sidecar.annotations.at(i * 3).id) : std::nullopt;
                note.pdfSourceURLString = PDFSourceLink::linkText(pdf.id, i % 250, annotation);
            }
            notebook.notes.append(note);
        }
        {
            PersistenceController store(ProjectLibraryController::projectDataDirectoryURL(root));
            if (!store.save(notebook))
                qFatal("notebook not saved");
        }

        state = std::make_unique<AppState>();
        state->openProject(project->id, false);
        state->selectNote(pdf.id);
        view = std::make_unique<InspectorView>(state.get());
        view->resize(340, 900);
        view->show();
        view->setPrimaryTab(InspectorPrimaryTab::document);
        // The project's notes arrive over several turns; the linked notes
        // are listed as they come.
        const auto *annotations = view->documentTab()->pdfAnnotations();
        const auto listed = [&] {
            return annotations->rows()->rowModel()->rowCount() == summaryCount
                && view->documentTab()->linkedNotes()->rows()->rowModel()->rowCount() == linkedCount;
        };
        const QDeadlineTimer deadline(60000);
        while (!listed() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (!listed())
            qFatal("the tab does not list what the fixture holds");
    }
};

// The fixtures hold widgets, so they go before the application does (a
// function's static would outlive it and crash the program at exit).
std::unique_ptr<InspectorFixture> inspectorFixture;

InspectorFixture &fixture()
{
    if (!inspectorFixture)
        inspectorFixture = std::make_unique<InspectorFixture>();
    return *inspectorFixture;
}

void BM_DocumentTabRebuild(benchmark::State &benchState)
{
    InspectorFixture &f = fixture();
    for (auto _ : benchState) {
        emit f.state->notesChanged();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

// The same, with rows that differ from the last ones at every pass (the
// type filter flips), so both lists' rows are rebuilt and laid out again.
void BM_DocumentTabRebuildNewRows(benchmark::State &benchState)
{
    InspectorFixture &f = fixture();
    bool highlights = false;
    for (auto _ : benchState) {
        highlights = !highlights;
        f.view->state().pdfAnnotationFilter =
            highlights ? PDFAnnotationInspectorFilter::highlights : PDFAnnotationInspectorFilter::all;
        emit f.state->notesChanged();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    f.view->state().pdfAnnotationFilter = PDFAnnotationInspectorFilter::all;
}

void BM_RawSummariesAndLinks(benchmark::State &benchState)
{
    InspectorFixture &f = fixture();
    for (auto _ : benchState) {
        const QList<PDFAnnotationSummary> summaries = PDFAssetStore::annotationSummaries(f.pdf, f.root);
        int links = 0;
        for (const NoteRecord &note : f.state->notes())
            links += PDFLinkedNotes::sourceLink(note).has_value();
        benchmark::DoNotOptimize(summaries.constData());
        benchmark::DoNotOptimize(links);
    }
}

constexpr int tagCount = 1000;

QString tagName(int i)
{
    return QStringLiteral("tag%1").arg(i, 4, 10, QLatin1Char('0'));
}

// A project of the notes `fill` makes in its root folder, opened, with the
// note `fill` names shown in the inspector's Document tab.
struct TagsFixture {
    std::unique_ptr<AppState> state;
    std::unique_ptr<InspectorView> view;
    QUuid shown;

    TagsFixture(bool libraryShown, const std::function<QUuid(const QUuid &root, QList<NoteRecord> &notes)> &fill)
    {
        Result<QuillProjectRecord> project = ProjectLibraryController::createProject(QStringLiteral("Tags"), std::nullopt);
        if (!project)
            qFatal("project not created");
        NotebookSnapshot notebook;
        shown = fill(project->id, notebook.notes);
        {
            PersistenceController store(ProjectLibraryController::projectDataDirectoryURL(project->rootURL));
            if (!store.save(notebook))
                qFatal("notebook not saved");
        }
        UserDefaults::standard().setBool(QStringLiteral("settings.inspector.documentTagLibraryExpanded"), libraryShown);
        state = std::make_unique<AppState>();
        state->openProject(project->id, false);
        state->selectNote(shown);
        view = std::make_unique<InspectorView>(state.get());
        view->resize(340, 900);
        view->show();
        view->setPrimaryTab(InspectorPrimaryTab::document);
        settle();
    }

    // Everything an edit left for the event loop: shows, layouts, deletions.
    static void settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
};

NoteRecord noteIn(const QUuid &root, int i)
{
    NoteRecord note;
    note.id = QUuid::createUuid();
    note.folderID = root;
    note.title = QStringLiteral("Note %1").arg(i);
    note.createdAt = note.updatedAt = QDateTime::currentDateTimeUtc().addSecs(-i);
    return note;
}

// A project of 1,000 notes, each with a tag of its own, and one more note
// shown in the inspector with the tag library open.
std::unique_ptr<TagsFixture> libraryTagsFixture;
std::unique_ptr<TagsFixture> noteTagsFixture;

TagsFixture &tagLibraryFixture()
{
    if (libraryTagsFixture)
        return *libraryTagsFixture;
    libraryTagsFixture = std::make_unique<TagsFixture>(true, [](const QUuid &root, QList<NoteRecord> &notes) {
        for (int i = 0; i < tagCount; ++i) {
            notes.append(noteIn(root, i));
            notes.last().tags = {tagName(i)};
        }
        notes.append(noteIn(root, tagCount));
        return notes.last().id;
    });
    return *libraryTagsFixture;
}

// The shown note itself carries 1,000 tags (the library folded, as it
// starts): the chips are what answer its edits.
TagsFixture &taggedNoteFixture()
{
    if (noteTagsFixture)
        return *noteTagsFixture;
    noteTagsFixture = std::make_unique<TagsFixture>(false, [](const QUuid &root, QList<NoteRecord> &notes) {
        notes.append(noteIn(root, 0));
        for (int i = 0; i < tagCount; ++i)
            notes.last().tags.append(tagName(i));
        return notes.last().id;
    });
    return *noteTagsFixture;
}

// Adding a library tag to the shown note, as its name button does, then
// taking it off again: each is a store write and the inspector's answer,
// laid out.
void BM_AddTagAmongThousand(benchmark::State &benchState)
{
    TagsFixture &f = tagLibraryFixture();
    for (auto _ : benchState) {
        f.state->updateNoteTags(f.shown, {QStringLiteral("tag0500")});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        f.state->updateNoteTags(f.shown, {});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

// One edit of the shown note's tags through the card, and back: 0 a tag
// added (its chip in the middle of the row), 1 a tag removed, 2 a tag
// renamed everywhere.
void BM_TagEditOnNoteOfThousand(benchmark::State &benchState)
{
    TagsFixture &f = taggedNoteFixture();
    InspectorTagsSection *tags = f.view->documentTab()->tags();
    const auto edit = benchState.range(0);
    const QString middle = QStringLiteral("tag0500");
    const QString added = QStringLiteral("tag0500a");
    for (auto _ : benchState) {
        if (edit == 0) {
            tags->appendTagToCurrent(added);
            TagsFixture::settle();
            tags->removeTag(added);
        } else if (edit == 1) {
            tags->removeTag(middle);
            TagsFixture::settle();
            tags->appendTagToCurrent(middle);
        } else {
            f.state->renameTag(middle, added);
            TagsFixture::settle();
            f.state->renameTag(added, middle);
        }
        TagsFixture::settle();
    }
    if (tags->currentTags().size() != tagCount)
        benchState.SkipWithError("the edit was not undone");
}

} // namespace

BENCHMARK(BM_AddTagAmongThousand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TagEditOnNoteOfThousand)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentTabRebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentTabRebuildNewRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSummariesAndLinks)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QTemporaryDir home;
    BenchFixtures::usePrivateHome(home.path());
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    noteTagsFixture.reset();
    libraryTagsFixture.reset();
    inspectorFixture.reset();
    return 0;
}
