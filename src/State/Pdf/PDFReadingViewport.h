#pragma once

#include "Models/Records/QuillPDFDrawingTool.h"

#include <QPointF>
#include <QRectF>

#include <optional>

// Where the reader is: a page from 0 and, when known, a point on it in page space.
struct PDFReadingPosition {
    int pageIndex = 0;
    std::optional<QPointF> point;
};

// What the reading state needs of the view that shows a PDF. Page space is
// PDF points with y up.
class PDFReadingViewport {
public:
    enum class FitMode {
        // One continuous column, scaled to the width as the view resizes.
        fitWidth,
        // Scaled so a whole page fits, then scrolling on as one column.
        fitPage,
        // The scale stays where it is set.
        manual,
    };

    virtual ~PDFReadingViewport() = default;

    virtual int pageCount() const = 0;
    virtual void goToPage(int pageIndex) = 0;
    // Scrolls the rectangle of the page into view.
    virtual void goToRect(int pageIndex, const QRectF &pageRect) = 0;
    virtual double scaleFactor() const = 0;
    virtual void setScaleFactor(double scale) = 0;
    virtual double scaleFactorForSizeToFit() const = 0;
    virtual void applyFitMode(FitMode mode) = 0;
    // The page at the centre of the visible area (the nearest one between
    // pages) and that centre in its space; the current page without a point
    // when no page is near.
    virtual PDFReadingPosition readingPosition() const = 0;
    virtual QuillPDFDrawingTool drawingTool() const = 0;
    // Sets the tool and its label; saves nothing.
    virtual void setDrawingTool(QuillPDFDrawingTool tool) = 0;
};
