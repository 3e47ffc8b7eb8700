#pragma once

#include "State/Pdf/PDFReadingViewport.h"
#include "Views/Editor/Pdf/PdfPageRenderer.h"

#include <QAbstractScrollArea>
#include <QCache>
#include <QHash>
#include <QColor>
#include <QImage>
#include <QList>
#include <QSet>
#include <QPointF>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

class AnnotatedPDFDocument;
class PdfPageSource;
class QMenu;
class QPainter;

// The pages of one PDF in a continuous column with gaps, laid out from its
// page source as the source measures them. Only the pages in sight are rendered, at the scale times the screen's pixel ratio, on a
// worker thread (a page shows as blank paper, or as it was, until its render
// arrives), and kept in a small cache by page and scale; a page too large
// for the pixel budget is rendered only where it is visible. A page poppler
// cannot draw, or not within the renderer's time limit, says so on its paper
// and is not asked for again.
//
// Page space is PDF points with y up, converted through the document so
// every caller agrees with the stored annotation geometry: without a
// document, pages show but take no gestures and convert no points.
class PdfPageView final : public QAbstractScrollArea, public PDFReadingViewport {
    Q_OBJECT
public:
    static constexpr double pageGap = 8;
    static constexpr double minimumScale = 0.1;
    static constexpr double maximumScale = 8.0;
    // Pixels of one rendered image at most (about 64 MB).
    static constexpr qint64 pixelBudget = 16LL * 1024 * 1024;

    explicit PdfPageView(QWidget *parent = nullptr);
    ~PdfPageView() override;

    // What is shown, from its first page; none shows nothing. Pages show
    // once the source has opened, and more as it measures them.
    void setPageSource(std::shared_ptr<PdfPageSource> source);
    const std::shared_ptr<PdfPageSource> &pageSource() const { return m_source; }
    // Points convert through the document, the caller's, read from the same
    // bytes as the source; none until it is ready.
    void setDocument(AnnotatedPDFDocument *document);
    AnnotatedPDFDocument *document() const { return m_document; }
    int currentPageIndex() const { return m_currentPage; }

    // Page space ↔ view (viewport) coordinates.
    QRectF pageRectInView(int pageIndex) const;
    // The page under the point, else the nearest one; -1 without pages.
    int pageAt(const QPointF &viewPoint) const;
    QPointF toPageSpace(int pageIndex, const QPointF &viewPoint) const;
    QPointF toViewSpace(int pageIndex, const QPointF &pagePoint) const;
    QRectF toViewRect(int pageIndex, const QRectF &pageRect) const;

    // Pages held rendered now (at any scale), by index.
    QList<int> cachedPages() const;
    // The page is rendered again (its annotations changed); it shows as it
    // was until then, and is painted once, when the new render arrives.
    void invalidatePage(int pageIndex);
    // The document's bytes as they now are (annotations written into them):
    // what pages are rendered from from now on. Pages in sight show as they
    // were until their new renders arrive.
    void setRenderSource(const QByteArray &bytes);
    // Whether a page asked for is still being rendered.
    bool isRendering() const { return m_renderer->isBusy(); }
    // Pages that could not be drawn, shown with undrawablePageText.
    const QSet<int> &undrawablePages() const { return m_undrawable; }
    static QString undrawablePageText();

    // Outlines drawn over the pages, in page space.
    void setHighlightRects(const QList<QPair<int, QRectF>> &selection, const QList<QPair<int, QRectF>> &searchHit);
    // The ink stroke being drawn, in its page's space; an empty list hides it.
    void setInkStroke(int pageIndex, const QList<QPointF> &points, const QColor &color);

    // The menu shown on a right click, made afresh each time.
    void setContextMenuFactory(std::function<QMenu *()> factory) { m_menuFactory = std::move(factory); }

    // Mouse gestures go to this handler first; true takes the event.
    struct PointerHandler {
        virtual ~PointerHandler() = default;
        virtual bool pointerPressed(int pageIndex, const QPointF &pagePoint) = 0;
        virtual bool pointerDragged(const QPointF &viewPoint) = 0;
        virtual bool pointerReleased(const QPointF &viewPoint) = 0;
    };
    void setPointerHandler(PointerHandler *handler) { m_pointerHandler = handler; }

    // PDFReadingViewport
    int pageCount() const override;
    void goToPage(int pageIndex) override;
    void goToRect(int pageIndex, const QRectF &pageRect) override;
    double scaleFactor() const override { return m_scale; }
    void setScaleFactor(double scale) override;
    double scaleFactorForSizeToFit() const override;
    void applyFitMode(FitMode mode) override;
    PDFReadingPosition readingPosition() const override;
    QuillPDFDrawingTool drawingTool() const override { return m_tool; }
    void setDrawingTool(QuillPDFDrawingTool tool) override;

    // The scale at which a whole page fits.
    double scaleFactorForPageFit() const;
    // The viewport's width less a vertical scroll bar that is not shown.
    double fittingWidth() const;

signals:
    void currentPageChanged(int pageIndex);
    void scaleChanged(double scale);
    void visibleRectChanged();
    void drawingToolChanged(QuillPDFDrawingTool tool);
    void textDragged(int pageIndex, const QPointF &fromPagePoint, int toPageIndex, const QPointF &toPagePoint);
    void clicked(int pageIndex, const QPointF &pagePoint);
    // A press released where it started, without selecting text.
    void clickReleased(int pageIndex, const QPointF &pagePoint);

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    enum class AutoScale { none, width, page };

    bool isShowing() const;
    // The ring that shows the pages have the keyboard, drawn last.
    void paintKeyboardFocus(QPainter &painter, const QColor &backdrop);
    void showFirstPage();
    void pagesMeasured();
    // Where the current page was as last laid out, kept there when the
    // layout changes: its top where it showed, else the part of its height
    // a third down the view, where a reader looks.
    struct ReadingPoint {
        int page = -1;
        bool topShown = true;
        double top = 0;
        double y = 0;
        double part = 0;
    };
    void rememberReadingPoint();
    void keepReadingPoint(const ReadingPoint &point);
    // Lays the pages out again (a new width, new sizes, a new fitting scale)
    // with the page being read where it was: in a long PDF every page above
    // it moves too.
    void relayoutKeepingReadingPoint();
    // A page's top in content coordinates at the current scale.
    double pageTop(int pageIndex) const;
    void relayout();
    void updateScrollRanges();
    void updateCurrentPage();
    double contentWidth() const;
    // What to draw of a page: its image in view coordinates, and whether it
    // covers the whole page.
    struct PageImage {
        QImage image;
        QRectF target;
        bool whole = false;
    };
    // Asks for the page's render when what is held is not current.
    PageImage renderedPage(int pageIndex, const QRectF &pageRect, const QRect &visible);
    void requestPagesInSight();
    void pageRendered(const PdfPageRenderer::Request &request, const QImage &image);
    void drawUndrawableNotice(QPainter &painter, const QRectF &pageRect, const QRect &visible) const;
    // A screen reader hears the notice of the page being read.
    void describeCurrentPage();
    void evictFarPages();
    void setScaleKeepingCentre(double scale);

    std::shared_ptr<PdfPageSource> m_source;
    AnnotatedPDFDocument *m_document = nullptr;
    double m_contentHeight = 0;
    double m_scale = 1.0;
    AutoScale m_autoScale = AutoScale::width;
    int m_currentPage = -1;
    ReadingPoint m_readingPoint;
    QuillPDFDrawingTool m_tool = QuillPDFDrawingTool::none;
    // A rendered page and the source it was rendered from: a page rendered
    // at another scale or from older bytes is drawn until its new render
    // arrives, and a scale shown before is drawn at once when it comes back.
    struct CachedPage {
        QImage image;
        int sourceVersion = 0;
    };
    struct CacheKey {
        int pageIndex = -1;
        double dpi = 0;
        bool operator==(const CacheKey &) const = default;
        friend size_t qHash(const CacheKey &key, size_t seed = 0) { return qHashMulti(seed, key.pageIndex, key.dpi); }
    };
    QCache<CacheKey, CachedPage> m_cache;
    // The sharpest image of the page held at another resolution.
    const CachedPage *otherScale(int pageIndex, double dpi) const;
    // The visible parts of pages too large to hold whole, by page.
    struct PagePart {
        PdfPageRenderer::Request request;
        QImage image;
        int sourceVersion = 0;
    };
    QHash<int, PagePart> m_parts;
    QSet<int> m_undrawable;
    PdfPageRenderer *m_renderer;
    int m_sourceVersion = 0;
    QList<QPair<int, QRectF>> m_selectionRects;
    QList<QPair<int, QRectF>> m_searchRects;
    std::function<QMenu *()> m_menuFactory;
    PointerHandler *m_pointerHandler = nullptr;
    bool m_pointerTaken = false;
    std::optional<QPair<int, QPointF>> m_selectStart;
    bool m_selectDragged = false;
    int m_inkPage = -1;
    QList<QPointF> m_inkPoints;
    QColor m_inkColor;
};
