#pragma once

#include "QXChartModels.h"
#include "QuillNoteImageWrapMode.h"

#include <QList>
#include <QString>
#include <QUuid>

class QuillNoteImageAttachment;
class QXChartAttachment;

// The selected picture as the inspector shows it.
struct SelectedImageInfo {
    QUuid attachmentID;
    double width = 0;
    double height = 0;
    double originalWidth = 0;
    double originalHeight = 0;
    bool aspectRatioLocked = true;
    QuillNoteImageWrapMode wrapMode = QuillNoteImageWrapMode::inlineWithText;
    double offsetX = 0;
    double offsetY = 0;

    static SelectedImageInfo of(const QuillNoteImageAttachment &attachment);
    bool operator==(const SelectedImageInfo &) const = default;
};

// One data point of the selected chart; a point without a colour of its own
// shows its palette colour.
struct SelectedChartDataPointInfo {
    QUuid id;
    QString label;
    double value = 0;
    QXChartRGBAColor color;

    bool operator==(const SelectedChartDataPointInfo &) const = default;
};

// The selected chart as the inspector shows it.
struct SelectedChartInfo {
    QUuid chartID;
    QXChartKind kind = QXChartKind::bar;
    QString title;
    QString caption;
    double width = 0;
    double height = 0;
    QXChartRGBAColor backgroundColor;
    QList<SelectedChartDataPointInfo> dataPoints;

    static SelectedChartInfo of(const QXChartAttachment &attachment);
    bool operator==(const SelectedChartInfo &) const = default;
};
