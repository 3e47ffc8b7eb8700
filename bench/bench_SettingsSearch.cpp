// The settings search runs on every keystroke in the search field: the index
// lookup alone, a raw loop of QString::contains over the same words for
// reference, and the window path from setting the field's text to the hit
// pane being current (the 72 ms scroll delay left out).
// Run with QT_QPA_PLATFORM=offscreen.

#include "Platform/UserDefaults.h"
#include "Views/Settings/SettingsPane.h"
#include "Views/Settings/SettingsSearchIndex.h"
#include "Views/Settings/SettingsView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>

namespace {

// Hits in both passes and queries that scan every entry and every pane token.
const QStringList &queries()
{
    static const QStringList list = {
        QStringLiteral("zzzz"),  QStringLiteral("integrations"), QStringLiteral("bullet"),
        QStringLiteral("share"), QStringLiteral("hotkey"),       QStringLiteral("  LINE SPACING "),
        QStringLiteral("a"),     QStringLiteral("privacy"),
    };
    return list;
}

void BM_FirstHit(benchmark::State &run)
{
    for (auto _ : run) {
        for (const QString &query : queries())
            benchmark::DoNotOptimize(SettingsSearchIndex::firstHit(query));
    }
    run.counters["per query"] = benchmark::Counter(double(run.iterations() * queries().size()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Every word both ways, no trimming, no early exit: the floor of a scan.
void BM_RawContainsLoop(benchmark::State &run)
{
    QStringList words;
    for (const SettingsSearchIndex::RowEntry &entry : SettingsSearchIndex::rowEntries())
        words += entry.tokens;
    for (SettingsPane pane : SettingsPanes::allCases())
        words += SettingsSearchIndex::tokensByPane(pane);
    for (auto _ : run) {
        for (const QString &query : queries()) {
            int matches = 0;
            for (const QString &word : words)
                matches += (word.contains(query) || query.contains(word)) ? 1 : 0;
            benchmark::DoNotOptimize(matches);
        }
    }
    run.counters["per query"] = benchmark::Counter(double(run.iterations() * queries().size()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Alternating queries whose hits lie in different panes, every page built.
void BM_WindowSearchSelectsPane(benchmark::State &run)
{
    SettingsView view({});
    view.resize(960, 720);
    view.show();
    for (SettingsPane pane : SettingsPanes::orderedCases())
        view.page(pane);
    const QStringList alternating = {QStringLiteral("bullet"), QStringLiteral("hotkey"), QStringLiteral("autosave"),
                                     QStringLiteral("share")};
    qsizetype next = 0;
    for (auto _ : run) {
        view.searchField()->setText(alternating.at(next));
        next = (next + 1) % alternating.size();
        benchmark::DoNotOptimize(view.selectedPane());
        run.PauseTiming();
        // Lets the delayed scrolls run so they do not pile up.
        QCoreApplication::processEvents();
        run.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_FirstHit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawContainsLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindowSearchSelectsPane)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QTemporaryDir home;
    for (const char *variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qputenv(variable, home.path().toUtf8());
    QApplication app(argc, argv);
    UserDefaults defaults(home.filePath(QStringLiteral("defaults.json")));
    UserDefaults::setStandard(&defaults);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    UserDefaults::setStandard(nullptr);
    return 0;
}
