// Files chosen at once in the pane's file chooser, imported into a project
// of 10,000 notes shown in the application's own main window (binder,
// editor and inspector following the notes as they come). Each run imports
// N new small files (a tenth RTF, the rest Markdown); counters:
//   stall_ms   the longest the event loop went without turning meanwhile
//   total_ms   from the start until the last note is in
//   turns      how often it turned
// BM_ImportFiles          the import as the chooser runs it now
// BM_ImportFilesInOneGo   each file imported in turn in one call, as the
//                         chooser did before (its stall is its whole time)
// BM_ReadFilesRaw         the same files' bytes read, and nothing else: the floor
// Runs in a private HOME; run with QT_QPA_PLATFORM=offscreen.

#include "BenchAppWindow.h"

#include "Platform/BoundedFileRead.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

namespace {

// A folder of `count` new files; every tenth is RTF.
QStringList writeFiles(const QTemporaryDir &folder, int count)
{
    static int batch = 0;
    ++batch;
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const bool rich = i % 10 == 0;
        const QString path = folder.filePath(QStringLiteral("Import %1-%2.%3").arg(batch).arg(i).arg(rich ? u"rtf" : u"md"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        file.write(rich ? "{\\rtf1\\ansi Scene {\\b " + QByteArray::number(i) + "}\\par The storm goes on.\\par}"
                        : "# Scene " + QByteArray::number(i) + "\nThe storm goes on, page after page.\n");
        paths.append(path);
    }
    return paths;
}

// Runs the event loop from `start` until `done` is true, counting its turns.
struct Turns {
    qint64 longestGap = 0;
    qint64 total = 0;
    int count = 0;
};

Turns runCounting(const std::function<void()> &start, const std::function<bool()> &done)
{
    Turns turns;
    QElapsedTimer clock;
    QElapsedTimer sinceTurn;
    QEventLoop loop;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, &loop, [&] {
        turns.longestGap = std::max(turns.longestGap, sinceTurn.restart());
        ++turns.count;
        if (done())
            loop.quit();
    });
    QTimer::singleShot(0, &loop, [&] {
        clock.start();
        sinceTurn.start();
        ticker.start();
        start();
    });
    loop.exec();
    turns.total = clock.elapsed();
    return turns;
}

AppState *appState = nullptr;
constexpr int filesPerRun = 2000;

// Each run imports new files through `import` (from within the event loop)
// until `done`; the counters take the worst turn and the mean time.
void measureImports(benchmark::State &run, const std::function<void(const QStringList &)> &import,
                    const std::function<bool()> &done)
{
    Turns worst;
    qint64 total = 0;
    for (auto _ : run) {
        run.PauseTiming();
        QTemporaryDir folder;
        const QStringList paths = writeFiles(folder, filesPerRun);
        const qsizetype notesBefore = appState->notes().size();
        run.ResumeTiming();
        const Turns turns = runCounting([&] { import(paths); }, done);
        if (appState->notes().size() != notesBefore + filesPerRun)
            qFatal("the files were not all imported");
        worst.longestGap = std::max(worst.longestGap, turns.longestGap);
        worst.count = std::max(worst.count, turns.count);
        total += turns.total;
        run.PauseTiming();
        BenchAppWindow::settle(500);
        run.ResumeTiming();
    }
    run.counters["stall_ms"] = double(worst.longestGap);
    run.counters["total_ms"] = double(total) / double(run.iterations());
    run.counters["turns"] = double(worst.count);
}

void BM_ImportFiles(benchmark::State &run)
{
    measureImports(
        run,
        [](const QStringList &paths) {
            if (const Status started = appState->importFilesIntoCurrentProject(paths); !started)
                qFatal("cannot import: %s", qPrintable(started.errorMessage()));
        },
        [] { return !appState->isImportingFiles(); });
}

void BM_ImportFilesInOneGo(benchmark::State &run)
{
    bool done = false;
    measureImports(
        run,
        [&done](const QStringList &paths) {
            done = false;
            for (const QString &path : paths) {
                if (const Result<NoteRecord> note = appState->importFinderFileIntoCurrentProject(path); !note)
                    qFatal("cannot import %s: %s", qPrintable(path), qPrintable(note.errorMessage()));
            }
            done = true;
        },
        [&done] { return done; });
}

void BM_ReadFilesRaw(benchmark::State &run)
{
    QTemporaryDir folder;
    const QStringList paths = writeFiles(folder, filesPerRun);
    for (auto _ : run) {
        for (const QString &path : paths)
            benchmark::DoNotOptimize(BoundedFileRead::read(path, 1 << 20));
    }
}

} // namespace

BENCHMARK(BM_ImportFiles)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportFilesInOneGo)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadFilesRaw)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return BenchAppWindow::run(argc, argv, [](QuillsteadApp &application) {
        const NotebookSnapshot project = BenchFixtures::largeProject();
        SceneWindow *window = BenchAppWindow::showProject(application, project, project.notes.first().id);
        appState = application.environment().appState;
        return window;
    });
}
