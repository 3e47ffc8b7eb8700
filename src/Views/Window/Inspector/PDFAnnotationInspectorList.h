#pragma once

#include "InspectorViewState.h"

#include "Utilities/Pdf/PDFAnnotationSummary.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The rules of the inspector's PDF annotation list: order, filters and names.
namespace PDFAnnotationInspectorList {

// By page, then by type text in code-point order; ties keep their order.
QList<PDFAnnotationSummary> sorted(QList<PDFAnnotationSummary> summaries);
// The type with every "/" and space removed, lower-cased.
QString normalizedType(const QString &type);
bool matchesType(const PDFAnnotationSummary &summary, PDFAnnotationInspectorFilter filter);
QString displayName(const PDFAnnotationSummary &summary);
// "#RRGGBB" with any "#" at either end removed; exactly six hexadecimal digits.
std::optional<QColor> colorFromHex(const std::optional<QString> &text);

struct Listing {
    QList<PDFAnnotationSummary> all;      // sorted
    QStringList colorOptions;             // distinct present colours, ascending
    QList<qint64> pageOptions;            // distinct pages, ascending
    std::optional<qint64> selectedPage;   // a stale or unreadable page filter gives none
    QList<PDFAnnotationSummary> filtered; // in sorted order
};

Listing listing(QList<PDFAnnotationSummary> summaries, PDFAnnotationInspectorFilter typeFilter,
                const QString &colorFilter, const QString &pageFilter);

} // namespace PDFAnnotationInspectorList
