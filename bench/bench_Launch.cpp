// Launch time, from starting a process to its main window shown and painted.
// Every launch starts one of three programs, each reporting its first paint
// the same way (LaunchFirstPaint):
//   bare       launch_label_window --bare: a QApplication showing an empty
//              window of the main window's size, linked against Qt Widgets
//              alone
//   label      launch_label_window: the same window showing one line of
//              text (the fonts found and loaded, a glyph drawn); the floor
//              the projects browser's launch is set against
//   browser    launch_app_window: the application's own main, linked as the
//              application is, with one small project: the projects browser
//   project    this program again, running the application's start-up set
//              to reopen the last project: a generated project of 10,000 or
//              100,000 notes, binder filled
// Each child prints its peak memory; the parent times start to "shown". The
// label and 10,000-note launches each alternate with a bare window's, and
// "x_bare" compares their medians; the browser's alternate with the label
// window's ("x_label"); the 100,000-note launches alternate with 10,000-note
// ones, and "x_10k" compares those; so do the launches into a million notes,
// of which all but the first 2,000 are short plain notes written straight
// into the store. The 100,000-note project (about 1.2 GB) and the
// million-note one are made the first time they are asked for.
// A project launch also reports, as medians, how long after "shown" its last
// notes were in ("arrived_ms"), the longest the event loop was held until
// then ("longest_block_ms") and how often it came round meanwhile
// ("arrival_turns", counted by a 2 ms timer: a loop held for 40 ms counts
// once) and, the highest of its launches, its peak memory once they were in
// ("peak_in_MiB").
// Quitting while the rest of a large project's notes are merged: launches
// that quit as the merge begins, from then to the workspace gone
// ("quit_ms"), alternate with launches that time the merge from then to its
// notes taken ("merge_ms"), what a quit would wait for if it waited;
// "x_merge" compares their medians.
// Every launch gets the same private HOME, XDG folders and TMPDIR.
// Run with QT_QPA_PLATFORM=offscreen (the default here).

#include "BenchFixtures.h"
#include "LaunchFirstPaint.h"

#include "support/GeneratedNotes.h"
#include "support/NotesMergeWatch.h"

#include "App/QuillsteadApp.h"
#include "App/SceneWindow.h"
#include "Models/Store/PersistenceController.h"
#include "Models/Store/Library/ProjectLibraryController.h"
#include "Utilities/Process/FontConfigurationPreload.h"
#include "Platform/JsonCodec.h"
#include "Utilities/Process/LargePages.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/AppState.h"
#include "Views/Binder/Rows/BinderListModel.h"
#include "Views/Outline/OutlineListModel.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// Starts this program as a project launch.
constexpr auto projectChildArgument = "--launch-project";
// Given before it: the launch quits as the notes' merge begins, or times the merge.
constexpr auto quitWhileMergingArgument = "--quit-while-merging";
constexpr auto timeMergeArgument = "--time-merge";

// A project's notes may still arrive once its window is shown: this watches
// until they are all in and the window has had a fifth of a second to take
// them, then reports how long after "shown" they were in, the longest the
// event loop was held meanwhile (what a key pressed then would have waited),
// how many times the loop came round until then and its peak memory, and
// quits.
class ArrivalWatcher final : public QObject {
public:
    // The notes are in once AppState has them all and the window's binder
    // and outline page have taken their rows (a slice per turn).
    ArrivalWatcher(const AppState *state, const QWidget *window) : m_state(state), m_window(window)
    {
        m_ticks.setTimerType(Qt::PreciseTimer);
        m_ticks.setInterval(2);
        connect(&m_ticks, &QTimer::timeout, this, &ArrivalWatcher::tick);
    }

    void start()
    {
        m_clock.start();
        m_ticks.start();
    }

private:
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
        if (!m_state->isNotebookComplete() || rowsArriving()) {
            ++m_turns;
            return;
        }
        if (m_arrived < 0)
            m_arrived = now;
        if (now - m_arrived < 200'000'000)
            return;
        m_ticks.stop();
        std::printf("arrived %.1f %.1f %d %.1f\n", double(m_arrived) / 1e6, double(m_longest) / 1e6, m_turns,
                    LaunchFirstPaint::peakMemoryMiB());
        std::fflush(stdout);
        QCoreApplication::quit();
    }

    bool rowsArriving() const
    {
        const auto outline = m_window->findChildren<OutlineListModel *>();
        const auto binder = m_window->findChildren<BinderListModel *>();
        return std::any_of(outline.cbegin(), outline.cend(), [](const OutlineListModel *model) { return model->rowsArriving(); })
               || std::any_of(binder.cbegin(), binder.cend(), [](const BinderListModel *model) { return model->rowsArriving(); });
    }

    const AppState *m_state;
    const QWidget *m_window;
    QTimer m_ticks;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    qint64 m_arrived = -1;
    int m_turns = 0;
};

// Prints, when it is gone, how long it was since started (if it was).
class QuitTimer final {
public:
    void start() { m_clock.start(); }
    ~QuitTimer()
    {
        if (m_clock.isValid()) {
            std::printf("quit %.1f\n", double(m_clock.nsecsElapsed()) / 1e6);
            std::fflush(stdout);
        }
    }

private:
    QElapsedTimer m_clock;
};

// A launch that quits as the notes' merge begins, timed until the workspace
// is gone, or (`timeMerge`) that times the merge until its notes are taken.
int runMergeChild(bool timeMerge, int argc, char **argv)
{
    QuitTimer quitting;
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillstead"));
    QApplication::setOrganizationDomain(QStringLiteral("quillstead.app"));
    QuillsteadApp app;
    const AppState *state = app.environment().appState;
    QElapsedTimer merging;
    QTimer taken;
    taken.setTimerType(Qt::PreciseTimer);
    taken.setInterval(1);
    QObject::connect(&taken, &QTimer::timeout, [&] {
        if (!state->isNotebookComplete())
            return;
        std::printf("merged %.1f\n", double(merging.nsecsElapsed()) / 1e6);
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    NotesMergeWatch watch([&] {
        if (timeMerge) {
            merging.start();
            taken.start();
        } else {
            quitting.start();
            QCoreApplication::quit();
        }
    });
    if (!app.showInitialWindows())
        return 1;
    return QApplication::exec();
}

// The application's start-up, as its main() does it, into the project the
// library reopens; reports once its window has painted and its notes are in.
int runProjectChild(int argc, char **argv)
{
    LargePages::useForHeap();
    // Declared first, so gone last, as in the application's main().
    std::optional<QApplication> application;
    FontConfigurationPreload fonts;
    application.emplace(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillstead"));
    QApplication::setOrganizationDomain(QStringLiteral("quillstead.app"));
    QuillsteadApp app;
    fonts.wait();
    std::optional<ArrivalWatcher> arrival;
    LaunchFirstPaint reporter([&arrival] { arrival->start(); });
    SceneWindow *window = app.showInitialWindows();
    if (!window)
        return 1;
    arrival.emplace(app.environment().appState, window);
    return QApplication::exec();
}

constexpr int hugeProjectNoteCount = 100000;
constexpr int millionNoteCount = 1000000;
// Of the million, the notes written through the store as the app writes them.
constexpr int millionRichNoteCount = 2000;

// The projects the project launches reopen, by note count.
QHash<int, QUuid> &generatedProjects()
{
    static QHash<int, QUuid> projects;
    return projects;
}

// A project of that many generated notes in the library, made once; its
// store's size goes into the run's context.
QUuid generatedProject(int noteCount, const char *contextKey)
{
    if (const auto made = generatedProjects().constFind(noteCount); made != generatedProjects().cend())
        return *made;
    Result<QuillProjectRecord> project =
        ProjectLibraryController::createProject(QStringLiteral("Large %1").arg(noteCount), std::nullopt);
    if (!project)
        qFatal("could not create a project");
    const QString dataDirectory = ProjectLibraryController::projectDataDirectoryURL(project->rootURL);
    const QString storePath = dataDirectory + QLatin1Char('/') + QLatin1String(PersistenceController::storeFileName);
    const int richNotes = noteCount == millionNoteCount ? millionRichNoteCount : noteCount;
    {
        PersistenceController store(dataDirectory);
        if (!store.save(BenchFixtures::largeProject(richNotes)))
            qFatal("could not write a generated project");
    }
    // Closed, so its log is in the file.
    if (richNotes < noteCount) {
        if (const QString error = GeneratedNotes::addPlainNotes(storePath, noteCount - richNotes); !error.isEmpty())
            qFatal("could not add the generated notes: %s", qPrintable(error));
    }
    const QFileInfo file(storePath);
    const std::string size = QString::number(double(file.size()) / (1 << 20), 'f', 1).toStdString();
    // A project made once the run has begun is too late for its context.
    benchmark::AddCustomContext(contextKey, size);
    std::fprintf(stderr, "%s: %s\n", contextKey, size.c_str());
    generatedProjects().insert(noteCount, project->id);
    return project->id;
}

// The library every launch finds: the 10,000-note project and a small one.
void prepareLibrary()
{
    generatedProject(BenchFixtures::largeProjectNoteCount, "large_project_store_MiB");
    Result<QuillProjectRecord> small = ProjectLibraryController::createProject(QStringLiteral("Small"), std::nullopt);
    if (!small)
        qFatal("could not create the projects");
    {
        PersistenceController store(ProjectLibraryController::projectDataDirectoryURL(small->rootURL));
        if (!store.save(BenchFixtures::largeProject(20)))
            qFatal("could not write the small project");
    }
    UserDefaults &defaults = UserDefaults::standard();
    defaults.setBool(QStringLiteral("onboarding.firstLaunchWelcomeDismissed"), true);
    defaults.sync();
}

void setLaunchDestination(const char *destination)
{
    UserDefaults &defaults = UserDefaults::standard();
    defaults.setString(QStringLiteral("settings.general.launchDestination"), QString::fromLatin1(destination));
    defaults.sync();
}

void setReopenedProject(int noteCount)
{
    UserDefaults &defaults = UserDefaults::standard();
    defaults.setString(QStringLiteral("session.lastOpenedProjectID"),
                       JsonCodec::uuidString(generatedProjects().value(noteCount)));
    defaults.sync();
}

struct Launched {
    double seconds = 0;
    double peakMiB = 0;
    const char *error = nullptr;
    // A project's: when its last notes were in after "shown", and the longest
    // the event loop was held meanwhile, in milliseconds.
    double arrivedMs = 0;
    double longestBlockMs = 0;
    double turns = 0;
    double peakInMiB = 0;
};

// A launch of one child program (beside this one), or of this program into
// the project it first names.
struct Role {
    const char *name;
    const char *program = nullptr;
    const char *argument = nullptr;
    int projectNotes = 0;
};

const Role bareRole{"bare", "launch_label_window", "--bare"};
const Role labelRole{"label", "launch_label_window"};

Role projectRole(int notes)
{
    return {"project", nullptr, projectChildArgument, notes};
}

Launched launchOnce(const Role &role)
{
    if (role.projectNotes > 0)
        setReopenedProject(role.projectNotes);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    const QString program = role.program
                                ? QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(role.program)
                                : QCoreApplication::applicationFilePath();
    child.start(program, role.argument ? QStringList{QLatin1String(role.argument)} : QStringList());
    if (!child.waitForReadyRead(120000))
        return {0, 0, "the child did not report"};
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    child.waitForFinished(120000);
    // The app's own diagnostics may come between the child's reports.
    std::optional<Launched> launched;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> words = line.trimmed().split(' ');
        if (words.size() == 2 && words.first() == "shown" && !launched) {
            launched = Launched{seconds, words.at(1).toDouble(), nullptr};
        } else if (words.size() == 5 && words.first() == "arrived" && launched) {
            launched->arrivedMs = words.at(1).toDouble();
            launched->longestBlockMs = words.at(2).toDouble();
            launched->turns = words.at(3).toDouble();
            launched->peakInMiB = words.at(4).toDouble();
        }
    }
    if (!launched)
        return {0, 0, "the child did not show its window"};
    return *launched;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Times the role's launches; with a `paired` role, each comes next to one of
// its launches and "x_<counter>" is the ratio of their medians, so that the
// machine's drift over a run moves both alike. Every timed launch comes right
// after an untimed bare one: a launch runs faster after one like it, with the
// shared libraries still in the processor's caches, and a bare window timed
// after a ten-thousand-note project would start colder than the project
// after it.
void launch(benchmark::State &state, const Role &role, const std::optional<Role> &paired = std::nullopt,
            const char *pairedCounter = "bare")
{
    const auto timed = [&state](const Role &which, std::vector<double> &times) {
        if (std::strcmp(which.name, bareRole.name) != 0) {
            if (const Launched warming = launchOnce(bareRole); warming.error) {
                state.SkipWithError(warming.error);
                return std::optional<Launched>();
            }
        }
        const Launched launched = launchOnce(which);
        if (launched.error) {
            state.SkipWithError(launched.error);
            return std::optional<Launched>();
        }
        times.push_back(launched.seconds);
        return std::optional<Launched>(launched);
    };
    // The first launch of a role meets what the ones after it do not: the
    // project's first session state written, files not yet read since they
    // were made. The timed ones are the everyday reopening.
    for (const Role &first : {role, paired.value_or(role)}) {
        if (const Launched launched = launchOnce(first); launched.error) {
            state.SkipWithError(launched.error);
            return;
        }
    }
    double memory = 0;
    double memoryIn = 0;
    std::vector<double> roleTimes;
    std::vector<double> pairedTimes;
    std::vector<double> arrivals;
    std::vector<double> blocks;
    std::vector<double> turns;
    for (auto _ : state) {
        if (paired && !timed(*paired, pairedTimes))
            break;
        const std::optional<Launched> launched = timed(role, roleTimes);
        if (!launched)
            break;
        memory = launched->peakMiB;
        memoryIn = std::max(memoryIn, launched->peakInMiB);
        arrivals.push_back(launched->arrivedMs);
        blocks.push_back(launched->longestBlockMs);
        turns.push_back(launched->turns);
        state.SetIterationTime(launched->seconds);
    }
    state.counters["peak_MiB"] = memory;
    if (role.projectNotes > 0 && !arrivals.empty()) {
        state.counters["arrived_ms"] = median(arrivals);
        state.counters["longest_block_ms"] = median(blocks);
        state.counters["arrival_turns"] = median(turns);
        state.counters["peak_in_MiB"] = memoryIn;
    }
    if (paired && !pairedTimes.empty() && roleTimes.size() == pairedTimes.size()) {
        state.counters[std::string(pairedCounter) + "_ms"] = median(pairedTimes) * 1000;
        state.counters["x_" + std::string(pairedCounter)] = median(roleTimes) / median(pairedTimes);
    }
}

void BM_Launch_BareWindow(benchmark::State &state)
{
    launch(state, bareRole);
}

void BM_Launch_LabelWindow(benchmark::State &state)
{
    launch(state, labelRole, bareRole);
}

void BM_Launch_ProjectsBrowser(benchmark::State &state)
{
    setLaunchDestination("projects");
    launch(state, {"browser", "launch_app_window"}, labelRole, "label");
}

// Against a bare window at 10,000 notes; at 100,000 against the 10,000-note
// project, as its goal is set.
void BM_Launch_LargeProject(benchmark::State &state)
{
    const int notes = int(state.range(0));
    generatedProject(notes, notes == millionNoteCount ? "million_project_store_MiB" : "huge_project_store_MiB");
    setLaunchDestination("lastProject");
    if (notes == BenchFixtures::largeProjectNoteCount)
        launch(state, projectRole(notes), bareRole);
    else
        launch(state, projectRole(notes), projectRole(BenchFixtures::largeProjectNoteCount), "10k");
}

// A launch into the project of `notes` that quits as its merge begins, or
// times the merge; the milliseconds it reports, or nothing.
std::optional<double> mergeLaunch(int notes, bool timeMerge)
{
    setReopenedProject(notes);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QLatin1String(timeMerge ? timeMergeArgument : quitWhileMergingArgument), QLatin1String(projectChildArgument)});
    if (!child.waitForFinished(300000))
        return std::nullopt;
    const QList<QByteArray> reported = child.readAllStandardOutput().trimmed().split(' ');
    if (reported.size() != 2 || reported.first() != (timeMerge ? "merged" : "quit"))
        return std::nullopt;
    return reported.at(1).toDouble();
}

void BM_Launch_QuitWhileMerging(benchmark::State &state)
{
    const int notes = int(state.range(0));
    generatedProject(notes, notes == millionNoteCount ? "million_project_store_MiB" : "huge_project_store_MiB");
    setLaunchDestination("lastProject");
    std::vector<double> quits;
    std::vector<double> merges;
    for (auto _ : state) {
        const std::optional<double> merge = mergeLaunch(notes, true);
        const std::optional<double> quit = mergeLaunch(notes, false);
        if (!merge || !quit) {
            state.SkipWithError("a launch did not report");
            return;
        }
        merges.push_back(*merge);
        quits.push_back(*quit);
        state.SetIterationTime(*quit / 1000);
    }
    state.counters["merge_ms"] = median(merges);
    state.counters["x_merge"] = median(quits) / median(merges);
}

} // namespace

BENCHMARK(BM_Launch_BareWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);
BENCHMARK(BM_Launch_LabelWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);
BENCHMARK(BM_Launch_ProjectsBrowser)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);
BENCHMARK(BM_Launch_LargeProject)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(9)
    ->Arg(BenchFixtures::largeProjectNoteCount)
    ->Arg(hugeProjectNoteCount)
    ->Arg(millionNoteCount);
BENCHMARK(BM_Launch_QuitWhileMerging)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(9)
    ->Arg(BenchFixtures::largeProjectNoteCount)
    ->Arg(hugeProjectNoteCount);

int main(int argc, char **argv)
{
    if (argc > 2 && std::strcmp(argv[argc - 1], projectChildArgument) == 0) {
        const bool timeMerge = std::strcmp(argv[argc - 2], timeMergeArgument) == 0;
        if (timeMerge || std::strcmp(argv[argc - 2], quitWhileMergingArgument) == 0)
            return runMergeChild(timeMerge, argc, argv);
    }
    if (argc > 1 && std::strcmp(argv[argc - 1], projectChildArgument) == 0)
        return runProjectChild(argc, argv);
    static QTemporaryDir root(QDir::tempPath() + QStringLiteral("/quillstead-bench-XXXXXX"));
    BenchFixtures::usePrivateHome(root.path());
    QGuiApplication application(argc, argv);
    prepareLibrary();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
