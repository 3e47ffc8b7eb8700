// One playback tick of a 100-page teleprompter script:
//   BM_PlaybackTick      the view's tick at 100 % (one 60 Hz frame), then the
//                        repaint of its whole 900 × 640 viewport
//   BM_RawDrawContents   QTextDocument::drawContents of the same visible
//                        rectangle of the same, already laid-out document
//   BM_SelectAllAndCopy  Select All and Copy on the same script, with the
//                        selected frame repainted
// Goals: the tick ≤ 4 ms (a quarter of a frame), and ≤ 1.5× the raw draw,
// measured in the same run. The document is never laid out again per tick.
#include "BenchFixtures.h"

#include "Models/Records/NoteRecord.h"
#include "State/Teleprompter/TeleprompterController.h"
#include "Views/Teleprompter/TeleprompterScrollingTextView.h"
#include "Views/Teleprompter/TeleprompterView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextDocument>

#include <memory>

namespace {

struct Playback {
    TeleprompterController controller;
    std::unique_ptr<TeleprompterScrollingTextView> view;
};

std::unique_ptr<Playback> playback;

// About 100 pages: 3,000 paragraphs of some 100 characters.
QString hundredPages()
{
    QStringList paragraphs;
    for (int i = 0; i < 3000; ++i)
        paragraphs.append(QStringLiteral("Paragraph %1: the speaker pauses, looks up, and carries on with the next "
                                         "line of the script.").arg(i));
    return paragraphs.join(QLatin1Char('\n'));
}

void openPlayback()
{
    playback = std::make_unique<Playback>();
    playback->view = std::make_unique<TeleprompterScrollingTextView>(&playback->controller);
    playback->view->resize(900, 640);
    NoteRecord note;
    note.id = QUuid::createUuid();
    note.body = hundredPages();
    playback->view->setScript(TeleprompterView::buildAttributedString(note));
    playback->view->setPosition(playback->view->endPosition() / 2);
}

void BM_PlaybackTick(benchmark::State &state)
{
    TeleprompterScrollingTextView &view = *playback->view;
    playback->controller.setPlaying(true);
    QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    const int revision = view.document()->revision();
    for (auto _ : state) {
        view.tick(1.0 / 60);
        image.fill(Qt::transparent);
        view.viewport()->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    if (view.document()->revision() != revision)
        state.SkipWithError("the script was laid out again");
}

void BM_RawDrawContents(benchmark::State &state)
{
    TeleprompterScrollingTextView &view = *playback->view;
    auto *document = const_cast<QTextDocument *>(view.document());
    const QSize size = view.viewport()->size();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    const double left = TeleprompterScrollingTextView::horizontalInset + TeleprompterScrollingTextView::linePadding;
    const double top = TeleprompterScrollingTextView::verticalInset - view.position();
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.translate(left, top);
        document->drawContents(&painter, QRectF(-left, -top, size.width(), size.height()));
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_SelectAllAndCopy(benchmark::State &state)
{
    TeleprompterScrollingTextView &view = *playback->view;
    playback->controller.setPlaying(false);
    QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view.setSelection(0, 0);
        view.selectAll();
        view.copy();
        image.fill(Qt::transparent);
        view.viewport()->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    view.setSelection(0, 0);
}

} // namespace

BENCHMARK(BM_PlaybackTick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawDrawContents)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectAllAndCopy)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    static QTemporaryDir root(QDir::tempPath() + QStringLiteral("/quillstead-bench-XXXXXX"));
    BenchFixtures::usePrivateHome(root.path());
    QApplication application(argc, argv);
    openPlayback();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    playback.reset();
    return 0;
}
