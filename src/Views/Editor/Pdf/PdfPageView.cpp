/*
 * Shows a PDF as a scrolling column of pages and turns mouse gestures into page positions. The
 * source gives the sizes, relayout() turns them into a scale, a content height and scroll ranges,
 * and pageRectInView() places a page from those and the scroll bars. Painting asks renderedPage()
 * for the pages in sight; it returns what is held and queues what is missing or stale, and
 * pageRendered() later stores the image and repaints that page. m_sourceVersion tells stale images
 * from current ones, and the reading point restores the position after a resize or newly measured
 * pages.
 */
#include "PdfPageView.h"

#include "PdfPageSource.h"

#include "Utilities/Painting/ColorContrast.h"
#include "Utilities/Painting/FocusRing.h"
#include "Utilities/Pdf/AnnotatedPDFDocument.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr double sideMargin = 8;
// Pages in sight plus this many on either side stay rendered.
constexpr int keptNeighbours = 1;

} // namespace

PdfPageView::PdfPageView(QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_renderer(new PdfPageRenderer(this))
{
    connect(m_renderer, &PdfPageRenderer::rendered, this, &PdfPageView::pageRendered);
    setAccessibleName(tr("PDF pages"));
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    viewport()->setMouseTracking(false);
    viewport()->setAutoFillBackground(false);
    // The paint covers every pixel (backdrop, paper or page): nothing is
    // filled under it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Kilobytes: the pages in sight and their neighbours.
    m_cache.setMaxCost(192 * 1024);
}

PdfPageView::~PdfPageView() = default;

void PdfPageView::setPageSource(std::shared_ptr<PdfPageSource> source)
{
    // Signals of the old source would otherwise keep reaching this view, as other views may still
    // hold that source.
    if (m_source)
        disconnect(m_source.get(), nullptr, this, nullptr);
    m_source = std::move(source);
    m_cache.clear();
    m_parts.clear();
    m_undrawable.clear();
    ++m_sourceVersion;
    // A source still reading has nothing to render yet: empty bytes stop rendering until opened()
    // supplies the real ones.
    m_renderer->setSource(isShowing() ? m_source->bytes() : QByteArray());
    m_selectionRects.clear();
    m_searchRects.clear();
    m_selectStart.reset();
    m_pointerTaken = false;
    m_inkPage = -1;
    m_inkPoints.clear();
    if (m_source && m_source->state() == PdfPageSource::State::reading) {
        connect(m_source.get(), &PdfPageSource::opened, this, [this] {
            m_renderer->setSource(m_source->bytes());
            showFirstPage();
        });
    }
    // A source shared with an earlier view may be opened yet only partly measured, so this
    // connection does not depend on the reading state.
    if (m_source && !m_source->isMeasured())
        connect(m_source.get(), &PdfPageSource::measured, this, &PdfPageView::pagesMeasured);
    showFirstPage();
}

void PdfPageView::showFirstPage()
{
    m_currentPage = pageCount() > 0 ? 0 : -1;
    // After m_currentPage is set, as page fit measures that page; before the scroll bars are
    // moved, as it renews their ranges.
    relayout();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    rememberReadingPoint();
    viewport()->update();
    describeCurrentPage();
    emit currentPageChanged(m_currentPage);
}

void PdfPageView::pagesMeasured()
{
    // The pages in sight and where they are: most batches measure pages
    // far below them, which leaves the view as it was, unpainted.
    const auto inSight = [this] {
        QList<QRectF> rects;
        const int last = pageAt(QPointF(0, viewport()->height()));
        for (int i = pageAt(QPointF(0, 0)); i >= 0 && i <= last; ++i)
            rects.append(pageRectInView(i));
        return rects;
    };
    const QList<QRectF> shown = inSight();
    relayoutKeepingReadingPoint();
    // A wider page found far below moves the centre line and may change the fitted scale, so pages
    // in sight can shift although they were measured long ago.
    if (inSight() != shown)
        viewport()->update();
    updateCurrentPage();
}

void PdfPageView::setDocument(AnnotatedPDFDocument *document)
{
    m_document = document;
}

bool PdfPageView::isShowing() const
{
    return m_source && m_source->state() == PdfPageSource::State::opened;
}

// One gap above each page plus the scaled heights before it; the gap itself is not scaled. Were
// the gap 10 and the scale 2, page 1 after a page of 800 points would start at 20 + 1600 = 1620.
// For the page count as index it gives the whole content height, with a gap below the last page.
// Needs a source to be set.
double PdfPageView::pageTop(int pageIndex) const
{
    return pageGap * (pageIndex + 1) + m_source->heightAbove(pageIndex) * m_scale;
}

int PdfPageView::pageCount() const
{
    return isShowing() ? m_source->pageCount() : 0;
}

double PdfPageView::contentWidth() const
{
    return (isShowing() ? m_source->widestPage() : 0) * m_scale + 2 * sideMargin;
}

void PdfPageView::relayout()
{
    if (m_autoScale == AutoScale::width && pageCount() > 0)
        m_scale = scaleFactorForSizeToFit();
    else if (m_autoScale == AutoScale::page && pageCount() > 0)
        m_scale = scaleFactorForPageFit();
    // Each page's place follows from the source's running heights: nothing here walks the pages.
    m_contentHeight = pageCount() > 0 ? pageTop(pageCount()) : 0;
    updateScrollRanges();
}

void PdfPageView::updateScrollRanges()
{
    const QSize size = viewport()->size();
    // Half of int's range: the conversion from double cannot overflow for a very long document,
    // and a scroll value plus the view's size still fits.
    const double limit = double(std::numeric_limits<int>::max() / 2);
    verticalScrollBar()->setPageStep(size.height());
    verticalScrollBar()->setSingleStep(40);
    verticalScrollBar()->setRange(0, int(std::clamp(m_contentHeight - size.height(), 0.0, limit)));
    horizontalScrollBar()->setPageStep(size.width());
    horizontalScrollBar()->setSingleStep(40);
    horizontalScrollBar()->setRange(0, int(std::clamp(contentWidth() - size.width(), 0.0, limit)));
}

QRectF PdfPageView::pageRectInView(int pageIndex) const
{
    if (pageIndex < 0 || pageIndex >= pageCount())
        return {};
    const QSizeF size = m_source->pageSize(pageIndex) * m_scale;
    // The wider of content and view, so that a page is centred in a roomy view and otherwise on
    // the column of the widest page. A page 600 wide in a view of 1000 that holds the whole
    // content starts at 200.
    const double width = std::max(contentWidth(), double(viewport()->width()));
    const double x = (width - size.width()) / 2 - horizontalScrollBar()->value();
    return {x, pageTop(pageIndex) - verticalScrollBar()->value(), size.width(), size.height()};
}

int PdfPageView::pageAt(const QPointF &viewPoint) const
{
    const int count = pageCount();
    if (count < 1)
        return -1;
    const double y = viewPoint.y() + verticalScrollBar()->value();
    // The last page whose top lies above the point; tops grow with the index.
    int low = 0;
    int high = count;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (pageTop(middle) <= y)
            low = middle + 1;
        else
            high = middle;
    }
    // low is now the number of pages whose top is at or above y. Clamping gives the first page for
    // a point above it and the last page for a point below them all.
    int index = std::clamp(low - 1, 0, count - 1);
    const double bottom = pageTop(index) + m_source->pageSize(index).height() * m_scale;
    // A point in a gap belongs to the nearer page: were the gap 10 and page 3 to end at 500, y =
    // 505 would still give page 3 and 506 page 4.
    if (y > bottom + pageGap / 2 && index + 1 < pageCount())
        ++index;
    return index;
}

QPointF PdfPageView::toPageSpace(int pageIndex, const QPointF &viewPoint) const
{
    const QRectF rect = pageRectInView(pageIndex);
    if (!m_document || rect.isEmpty())
        return {};
    // First a fraction of the page as shown, 0 at its left and top and 1 at its right and bottom,
    // so that scale and scrolling drop out; the document then turns it into page points. The
    // rectangle of no size carries a single point through a conversion made for rectangles.
    const QPointF boundary((viewPoint.x() - rect.x()) / rect.width(), (viewPoint.y() - rect.y()) / rect.height());
    return m_document->pointsRect(pageIndex, QRectF(boundary, QSizeF(0, 0))).topLeft();
}

QPointF PdfPageView::toViewSpace(int pageIndex, const QPointF &pagePoint) const
{
    const QRectF rect = pageRectInView(pageIndex);
    if (!m_document || rect.isEmpty())
        return {};
    const QPointF boundary = m_document->boundaryRect(pageIndex, QRectF(pagePoint, QSizeF(0, 0))).topLeft();
    return {rect.x() + boundary.x() * rect.width(), rect.y() + boundary.y() * rect.height()};
}

QRectF PdfPageView::toViewRect(int pageIndex, const QRectF &pageRect) const
{
    // Page space may run upwards or be rotated against the view, so the converted corners can come
    // out swapped; normalized() puts them in order.
    return QRectF(toViewSpace(pageIndex, pageRect.topLeft()), toViewSpace(pageIndex, pageRect.bottomRight()))
        .normalized();
}

QList<int> PdfPageView::cachedPages() const
{
    QList<int> pages;
    for (const CacheKey &key : m_cache.keys())
        pages.append(key.pageIndex);
    // A page may be held at several scales; sorting brings its repeated indexes together, as
    // unique() needs.
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    return pages;
}

// The highest resolution held for the page other than the wanted one: with 72, 108 and 144 held
// and 108 wanted, 144 is taken. Null when there is none. The image may be stale, as its source
// version is not looked at; it only stands in until the right one comes.
const PdfPageView::CachedPage *PdfPageView::otherScale(int pageIndex, double dpi) const
{
    const CachedPage *sharpest = nullptr;
    double sharpestDpi = 0;
    for (const CacheKey &key : m_cache.keys()) {
        if (key.pageIndex != pageIndex || key.dpi == dpi || key.dpi <= sharpestDpi)
            continue;
        sharpest = m_cache.object(key);
        sharpestDpi = key.dpi;
    }
    return sharpest;
}

// Marks the page's images stale instead of dropping them: a version of -1 does not match the
// current one, so a new render is asked for while the old image stays on screen.
void PdfPageView::invalidatePage(int pageIndex)
{
    for (const CacheKey &key : m_cache.keys()) {
        if (key.pageIndex == pageIndex)
            m_cache.object(key)->sourceVersion = -1;
    }
    if (const auto part = m_parts.find(pageIndex); part != m_parts.end())
        part->sourceVersion = -1;
    requestPagesInSight();
}

void PdfPageView::setRenderSource(const QByteArray &bytes)
{
    // The bump makes all held images stale, though they are still shown. The renderer must have
    // the new bytes before pages are asked for, since its setSource() drops the requests made
    // earlier.
    ++m_sourceVersion;
    m_renderer->setSource(bytes);
    requestPagesInSight();
}

void PdfPageView::setHighlightRects(const QList<QPair<int, QRectF>> &selection,
                                    const QList<QPair<int, QRectF>> &searchHit)
{
    m_selectionRects = selection;
    m_searchRects = searchHit;
    viewport()->update();
}

void PdfPageView::setInkStroke(int pageIndex, const QList<QPointF> &points, const QColor &color)
{
    m_inkPage = points.isEmpty() ? -1 : pageIndex;
    m_inkPoints = points;
    m_inkColor = color;
    viewport()->update();
}

void PdfPageView::goToPage(int pageIndex)
{
    if (pageIndex < 0 || pageIndex >= pageCount())
        return;
    // One gap less than the page's top, so that the gap above the page shows; page 0 thus scrolls
    // to 0.
    verticalScrollBar()->setValue(int(pageTop(pageIndex) - pageGap));
    updateCurrentPage();
}

void PdfPageView::goToRect(int pageIndex, const QRectF &pageRect)
{
    if (pageIndex < 0 || pageIndex >= pageCount())
        return;
    const QRectF target = toViewRect(pageIndex, pageRect);
    const QRectF visible(QPointF(0, 0), viewport()->size());
    if (!visible.contains(target)) {
        // Centre the rectangle, or its top-left part when it is larger than the view.
        const double dy = target.height() > visible.height() ? target.top() - 0 : target.center().y() - visible.center().y();
        const double dx = target.width() > visible.width() ? target.left() : target.center().x() - visible.center().x();
        verticalScrollBar()->setValue(verticalScrollBar()->value() + int(std::lround(dy)));
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + int(std::lround(dx)));
    }
    updateCurrentPage();
}

void PdfPageView::setScaleKeepingCentre(double scale)
{
    scale = std::clamp(scale, minimumScale, maximumScale);
    // NaN passes through clamp(), as its comparisons are all false, so it is caught here. An
    // unchanged scale must not cancel renders under way.
    if (!std::isfinite(scale) || scale == m_scale)
        return;
    const QPointF centre(viewport()->width() / 2.0, viewport()->height() / 2.0);
    const int page = pageAt(centre);
    // Where the centre lies on its page, as a part of the page's width and height.
    const QRectF before = pageRectInView(page);
    // With the centre 300 below the top of a page 1200 high, the vertical part is 0.25. At twice
    // the scale that point lies 600 below the top, and the view scrolls until it is back at the
    // centre.
    const QPointF anchor = page >= 0 ? QPointF((centre.x() - before.x()) / before.width(),
                                               (centre.y() - before.y()) / before.height())
                                     : QPointF();
    m_scale = scale;
    // Renders queued at the old scale would hold up the new ones; images already cached stay and
    // are stretched meanwhile.
    m_renderer->cancelAll();
    relayout();
    if (page >= 0) {
        const QRectF after = pageRectInView(page);
        const QPointF moved(after.x() + anchor.x() * after.width(), after.y() + anchor.y() * after.height());
        verticalScrollBar()->setValue(verticalScrollBar()->value() + int(std::lround(moved.y() - centre.y())));
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + int(std::lround(moved.x() - centre.x())));
    }
    viewport()->update();
    updateCurrentPage();
    emit scaleChanged(m_scale);
}

void PdfPageView::setScaleFactor(double scale)
{
    // Cleared first, or relayout() would replace the given scale with a fitted one.
    m_autoScale = AutoScale::none;
    setScaleKeepingCentre(scale);
}

double PdfPageView::scaleFactorForSizeToFit() const
{
    const double widest = isShowing() ? m_source->widestPage() : 0;
    if (widest <= 0)
        return 1.0;
    // Both margins come off before dividing: 916 of fitting width and a widest page of 600 points
    // give (916 - 16) / 600 = 1.5, if the limits allow it.
    return std::clamp((fittingWidth() - 2 * sideMargin) / widest, minimumScale, maximumScale);
}

double PdfPageView::fittingWidth() const
{
    // The width beside a shown vertical scroll bar, whether it shows or not:
    // a scale taken from the width the bar leaves would make the pages short
    // enough to hide it, widen the view and start over without end.
    const bool takesNoRoom = verticalScrollBar()->isVisibleTo(this)
        || verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
        || style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, verticalScrollBar());
    const int bar = takesNoRoom ? 0 : style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    return viewport()->width() - bar;
}

double PdfPageView::scaleFactorForPageFit() const
{
    const int page = std::max(m_currentPage, 0);
    if (page >= pageCount())
        return 1.0;
    const QSizeF size = m_source->pageSize(page);
    const double byWidth = (fittingWidth() - 2 * sideMargin) / size.width();
    const double byHeight = (viewport()->height() - 2 * pageGap) / size.height();
    // The smaller ratio wins: 1.5 by width and 0.9 by height give 0.9, so the whole page fits
    // unless the minimum scale is larger.
    return std::clamp(std::min(byWidth, byHeight), minimumScale, maximumScale);
}

void PdfPageView::applyFitMode(FitMode mode)
{
    // Kept aside, as a change of scale moves the view and may make another page current.
    const int page = m_currentPage;
    switch (mode) {
    case FitMode::fitWidth:
        // Stays set, so that each later relayout() fits the width again, on a resize or once a
        // wider page is measured.
        m_autoScale = AutoScale::width;
        setScaleKeepingCentre(scaleFactorForSizeToFit());
        break;
    case FitMode::fitPage:
        m_autoScale = AutoScale::page;
        setScaleKeepingCentre(scaleFactorForPageFit());
        goToPage(page);
        break;
    case FitMode::manual:
        m_autoScale = AutoScale::none;
        break;
    }
}

PDFReadingPosition PdfPageView::readingPosition() const
{
    const QPointF centre(viewport()->width() / 2.0, viewport()->height() / 2.0);
    const int page = pageAt(centre);
    if (page < 0)
        return {std::max(m_currentPage, 0), std::nullopt};
    // Page space is the document's: without it the point is not known yet.
    if (!m_document)
        return {page, std::nullopt};
    return {page, toPageSpace(page, centre)};
}

void PdfPageView::setDrawingTool(QuillPDFDrawingTool tool)
{
    m_tool = tool;
    if (tool == QuillPDFDrawingTool::ink)
        m_selectStart.reset();
    emit drawingToolChanged(tool);
}

void PdfPageView::updateCurrentPage()
{
    // The page that holds the top third of the view, as a reader looks there.
    const int page = pageAt(QPointF(viewport()->width() / 2.0, viewport()->height() / 3.0));
    const bool changed = page != m_currentPage;
    m_currentPage = page;
    // Remembered even when the page stays the same, as the point also records how far into the
    // page the view is.
    rememberReadingPoint();
    if (changed) {
        describeCurrentPage();
        emit currentPageChanged(page);
    }
}

void PdfPageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayoutKeepingReadingPoint();
    updateCurrentPage();
}

void PdfPageView::relayoutKeepingReadingPoint()
{
    // Kept aside first: a scroll range cut short on the way moves the view,
    // which would remember where that left it.
    const ReadingPoint reading = m_readingPoint;
    const double before = m_scale;
    relayout();
    if (m_scale != before) {
        m_renderer->cancelAll();
        emit scaleChanged(m_scale);
    }
    keepReadingPoint(reading);
}

void PdfPageView::rememberReadingPoint()
{
    if (m_currentPage < 0 || m_currentPage >= pageCount())
        return;
    const QRectF page = pageRectInView(m_currentPage);
    const double y = viewport()->height() / 3.0;
    // The place is held in one of two ways: a page whose top is in sight keeps that top where it
    // is; otherwise the point a third down the view keeps its part of the page. For a page 1800
    // tall that starts 600 above a view 900 high, the part is (300 + 600) / 1800 = 0.5.
    m_readingPoint = {m_currentPage, page.top() >= 0, page.top(), y,
                      page.height() > 0 ? (y - page.top()) / page.height() : 0};
}

void PdfPageView::keepReadingPoint(const ReadingPoint &point)
{
    if (point.page < 0 || point.page >= pageCount())
        return;
    const QRectF page = pageRectInView(point.page);
    // Where the page's top belongs now. If the page in that example grows to 3600, its top goes to
    // 300 - 0.5 × 3600 = -1500. The remembered y is used, not the present view's third, so the
    // point stays at its old height in the view.
    const double top = point.topShown ? point.top : point.y - point.part * page.height();
    verticalScrollBar()->setValue(verticalScrollBar()->value() + int(std::lround(page.top() - top)));
}

void PdfPageView::scrollContentsBy(int, int)
{
    viewport()->update();
    updateCurrentPage();
    emit visibleRectChanged();
}

// Returns at once with whatever image is held, and queues a render when that one is missing or
// stale. The renderer ignores a request already queued or under way, so repeated paints do not
// pile up work.
PdfPageView::PageImage PdfPageView::renderedPage(int pageIndex, const QRectF &pageRect, const QRect &visible)
{
    if (m_undrawable.contains(pageIndex))
        return {};
    const double ratio = devicePixelRatioF();
    // Page sizes are in points, 72 to the inch: a scale of 1.5 on a screen ratio of 2 gives 216.
    // The value is also part of the cache key, so each scale has images of its own.
    const double dpi = 72.0 * m_scale * ratio;
    const qint64 wholePixels = qint64(std::ceil(pageRect.width() * ratio)) * qint64(std::ceil(pageRect.height() * ratio));
    if (wholePixels <= pixelBudget) {
        const CachedPage *cached = m_cache.object({pageIndex, dpi});
        if (!cached || cached->sourceVersion != m_sourceVersion)
            m_renderer->request({pageIndex, dpi, {}, ratio});
        // Placed at the image's own size rather than the page's, so that it is drawn without
        // scaling; paintEvent() fills any sliver left over with white.
        if (cached)
            return {cached->image, QRectF(pageRect.topLeft(), cached->image.deviceIndependentSize()), true};
        // A render at another scale is stretched over the page until this one comes.
        if (const CachedPage *other = otherScale(pageIndex, dpi))
            return {other->image, pageRect, true};
        return {};
    }
    // Too large to hold whole: just the part in sight, never cached.
    const QRect part = visible.intersected(pageRect.toAlignedRect());
    if (part.isEmpty())
        return {};
    // From the page's corner in device pixels, as the renderer counts them: at a ratio of 2, a
    // part that begins 100 below the page's top starts at pixel row 200.
    const QPointF offset = (QPointF(part.topLeft()) - pageRect.topLeft()) * ratio;
    const PdfPageRenderer::Request wanted{pageIndex, dpi,
                                          QRect(int(offset.x()), int(offset.y()), int(std::ceil(part.width() * ratio)),
                                                int(std::ceil(part.height() * ratio))),
                                          ratio};
    const auto held = m_parts.constFind(pageIndex);
    if (held == m_parts.constEnd() || held->request != wanted || held->sourceVersion != m_sourceVersion)
        m_renderer->request(wanted);
    // A part held at the wanted resolution is shown where it belongs on the page even after the
    // view has scrolled on; at another resolution its offset and size would not match the page.
    if (held == m_parts.constEnd() || held->request.dpi != dpi)
        return {};
    const QRect heldPart = held->request.part;
    return {held->image,
            QRectF(pageRect.topLeft() + QPointF(heldPart.topLeft()) / ratio, held->image.deviceIndependentSize()),
            false};
}

void PdfPageView::requestPagesInSight()
{
    // A hidden view asks when it is painted again.
    if (pageCount() < 1 || !viewport()->isVisible())
        return;
    const QRect visible = viewport()->rect();
    const int last = pageAt(QPointF(0, visible.height()));
    for (int i = pageAt(QPointF(0, 0)); i <= last; ++i) {
        const QRectF rect = pageRectInView(i);
        if (rect.intersects(visible))
            renderedPage(i, rect, visible);
    }
}

void PdfPageView::pageRendered(const PdfPageRenderer::Request &request, const QImage &image)
{
    if (request.pageIndex < 0 || request.pageIndex >= pageCount())
        return;
    if (image.isNull()) {
        // Not asked for again: a page that did not finish in time would
        // take the time again at every paint.
        m_undrawable.insert(request.pageIndex);
        m_parts.remove(request.pageIndex);
        describeCurrentPage();
    } else if (request.part.isEmpty()) {
        // The cost is in kilobytes, as the limit is, and at least 1: an image of 1000 by 1500
        // pixels at 4 bytes each counts 5859. The cache owns the entry and deletes it when room is
        // needed, or at once if it alone exceeds the limit.
        m_cache.insert({request.pageIndex, request.dpi}, new CachedPage{image, m_sourceVersion},
                       int(std::max<qint64>(1, image.sizeInBytes() / 1024)));
    } else {
        m_parts.insert(request.pageIndex, {request, image, m_sourceVersion});
    }
    viewport()->update(pageRectInView(request.pageIndex).toAlignedRect().adjusted(-1, -1, 1, 1));
}

QString PdfPageView::undrawablePageText()
{
    return tr("This page could not be drawn. The PDF may be damaged.");
}

void PdfPageView::drawUndrawableNotice(QPainter &painter, const QRectF &pageRect, const QRect &visible) const
{
    // In the part of the page in sight, so a tall page shows it wherever it is scrolled to.
    const QRectF area = pageRect.intersected(QRectF(visible)).adjusted(16, 16, -16, -16);
    if (area.isEmpty())
        return;
    painter.save();
    // Dark grey on the white paper whatever the theme: about 7:1.
    painter.setPen(QColor(0x59, 0x59, 0x59));
    painter.setFont(font());
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, undrawablePageText());
    painter.restore();
}

void PdfPageView::describeCurrentPage()
{
    setAccessibleDescription(m_undrawable.contains(m_currentPage)
                                 ? tr("Page %1: %2").arg(m_currentPage + 1).arg(undrawablePageText())
                                 : QString());
}

void PdfPageView::evictFarPages()
{
    if (pageCount() < 1)
        return;
    // With pages 4 to 6 in sight, cached pages 3 to 7 stay, while the parts of oversized pages go
    // as soon as their page leaves the view.
    const int first = pageAt(QPointF(0, 0));
    const int last = pageAt(QPointF(0, viewport()->height()));
    // keys() returns a list of its own, so removing entries does not disturb the loop.
    for (const CacheKey &key : m_cache.keys()) {
        if (key.pageIndex < first - keptNeighbours || key.pageIndex > last + keptNeighbours)
            m_cache.remove(key);
    }
    for (auto it = m_parts.begin(); it != m_parts.end();) {
        if (it.key() < first || it.key() > last)
            it = m_parts.erase(it);
        else
            ++it;
    }
}

void PdfPageView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QColor backdrop = palette().color(QPalette::Window).darker(108);
    if (pageCount() < 1) {
        painter.fillRect(event->rect(), backdrop);
        paintKeyboardFocus(painter, backdrop);
        return;
    }
    const QRect visible = viewport()->rect();
    const int first = pageAt(QPointF(0, 0));
    const int last = pageAt(QPointF(0, visible.height()));
    // The backdrop goes only around the pages, which cover most of the view:
    // filling under them too would paint most pixels twice.
    QRegion around(event->rect());
    for (int i = first; i <= last; ++i) {
        const QRectF rect = pageRectInView(i);
        // Rounded inwards, so that a pixel the page covers only in part still gets the backdrop.
        // QRect counts its bottom-right pixel as inside, hence the step back by one: a page from
        // 10.4 to 50.6 takes out pixels 11 to 49.
        const QPoint topLeft(int(std::ceil(rect.left())), int(std::ceil(rect.top())));
        const QPoint bottomRight(int(std::floor(rect.right())), int(std::floor(rect.bottom())));
        around -= QRect(topLeft, bottomRight).adjusted(0, 0, -1, -1);
    }
    for (const QRect &part : around)
        painter.fillRect(part, backdrop);
    for (int i = first; i <= last; ++i) {
        const QRectF rect = pageRectInView(i);
        if (!rect.intersects(visible))
            continue;
        const PageImage drawn = renderedPage(i, rect, visible);
        // Paper where the rendered pixels do not reach.
        if (!drawn.whole || drawn.target.width() < rect.width() || drawn.target.height() < rect.height())
            painter.fillRect(rect, Qt::white);
        if (m_undrawable.contains(i))
            drawUndrawableNotice(painter, rect, visible);
        if (!drawn.image.isNull()) {
            // An image at its own size is drawn by its corner alone, without scaling; one borrowed
            // from another scale is stretched over the page.
            if (drawn.target.size() == drawn.image.deviceIndependentSize())
                painter.drawImage(drawn.target.topLeft(), drawn.image);
            else
                painter.drawImage(drawn.target, drawn.image);
        }
        // A one-pixel outline just outside the page, as four bands: a stroked
        // rectangle goes through the path filler, several times the cost.
        const QRect page(QPoint(int(std::lround(rect.left())), int(std::lround(rect.top()))),
                         QPoint(int(std::lround(rect.right())) - 1, int(std::lround(rect.bottom())) - 1));
        const QColor outline(0, 0, 0, 60);
        painter.fillRect(QRect(page.left() - 1, page.top() - 1, page.width() + 2, 1), outline);
        painter.fillRect(QRect(page.left() - 1, page.bottom() + 1, page.width() + 2, 1), outline);
        painter.fillRect(QRect(page.left() - 1, page.top(), 1, page.height()), outline);
        painter.fillRect(QRect(page.right() + 1, page.top(), 1, page.height()), outline);
    }
    auto drawRects = [&](const QList<QPair<int, QRectF>> &rects, const QColor &fill) {
        for (const auto &entry : rects) {
            if (entry.first >= first && entry.first <= last)
                painter.fillRect(toViewRect(entry.first, entry.second), fill);
        }
    };
    drawRects(m_selectionRects, QColor(64, 128, 255, 80));
    drawRects(m_searchRects, QColor(255, 160, 0, 110));
    if (m_inkPage >= 0 && !m_inkPoints.isEmpty()) {
        // The stroke as it will be stored: 3 points wide, in the ink colour.
        QPainterPath stroke(toViewSpace(m_inkPage, m_inkPoints.front()));
        for (qsizetype i = 1; i < m_inkPoints.size(); ++i)
            stroke.lineTo(toViewSpace(m_inkPage, m_inkPoints[i]));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_inkColor, 3 * m_scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(stroke);
    }
    paintKeyboardFocus(painter, backdrop);
    evictFarPages();
}

void PdfPageView::paintKeyboardFocus(QPainter &painter, const QColor &backdrop)
{
    // Once the keyboard has moved in the window, as every control's ring
    // shows; inside the edges, over the backdrop or a page's paper, with a
    // halo against whatever a page shows there.
    if (!hasFocus() || !window()->testAttribute(Qt::WA_KeyboardFocusChange))
        return;
    const QColor ring = FocusRing::colorAgainst(palette(), {backdrop, Qt::white});
    FocusRing::paintWithHalo(painter, QRectF(viewport()->rect()), 6, ColorContrast::blackOrWhiteOn(ring), ring);
}

void PdfPageView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void PdfPageView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void PdfPageView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // Gestures act on the document: none before it is there.
    const int page = m_document ? pageAt(event->position()) : -1;
    // The handler is asked first. Once it takes the press, the moves and the release go to it, and
    // no text selection starts.
    m_pointerTaken = page >= 0 && m_pointerHandler
        && m_pointerHandler->pointerPressed(page, toPageSpace(page, event->position()));
    m_selectStart.reset();
    m_selectDragged = false;
    if (!m_pointerTaken && page >= 0 && m_tool == QuillPDFDrawingTool::none) {
        // The start is kept in page space, so scrolling or zooming during the drag does not shift
        // it on the page.
        m_selectStart = qMakePair(page, toPageSpace(page, event->position()));
        emit clicked(page, m_selectStart->second);
    }
}

void PdfPageView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pointerTaken) {
        // The handler gets view coordinates here and on release, unlike the page point it gets
        // with the press.
        m_pointerHandler->pointerDragged(event->position());
        viewport()->update();
        return;
    }
    if (m_selectStart) {
        const int page = pageAt(event->position());
        // A single move makes it a drag, so the release no longer counts as a click.
        m_selectDragged = true;
        if (page >= 0)
            emit textDragged(m_selectStart->first, m_selectStart->second, page, toPageSpace(page, event->position()));
    }
}

void PdfPageView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pointerTaken) {
        // Cleared before the call, so that anything the handler sets off finds the gesture over.
        m_pointerTaken = false;
        if (m_pointerHandler)
            m_pointerHandler->pointerReleased(event->position());
        viewport()->update();
        return;
    }
    if (m_selectStart && !m_selectDragged)
        emit clickReleased(m_selectStart->first, m_selectStart->second);
    m_selectStart.reset();
}

void PdfPageView::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_menuFactory) {
        QAbstractScrollArea::contextMenuEvent(event);
        return;
    }
    // The menu belongs to this call: exec() returns once it closes, and it is then deleted. A
    // factory that returns null shows no menu.
    std::unique_ptr<QMenu> menu(m_menuFactory());
    if (menu)
        menu->exec(event->globalPos());
}
