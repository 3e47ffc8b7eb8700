#pragma once

#include <QString>

#include <optional>

// A PDF note's annotations gathered into text for a new note.
struct PDFAnnotationExtraction {
    // "Page <n>: <contents>" blocks with a blank line between them; empty when nothing matched.
    QString text;
    // A PDF link to the first extracted annotation; absent when nothing matched.
    std::optional<QString> sourceURLString;

    bool operator==(const PDFAnnotationExtraction &other) const = default;
};
