#pragma once

#include "Models/Editor/EditorListStyle.h"
#include "Models/Editor/EditorParagraphStyleRole.h"
#include "Models/Records/SelectedAttachmentInfo.h"
#include "EditorSelectionSnapshotNotifications.h"

#include <QColor>
#include <QFont>
#include <QMetaType>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>

#include <optional>

class QTextDocument;

// What the formatting toolbar and the inspector learn about the selection: the
// values of one sample character and of the line that holds it. A selection
// spanning several formats reports its first character; there is no mixed state.
struct EditorSelectionSnapshot {
    QString fontName;
    double fontSize = 0;
    QColor foregroundColor;
    std::optional<QColor> highlightColor;
    EditorParagraphStyleRole paragraphRole = EditorParagraphStyleRole::body;
    Qt::Alignment alignment = Qt::AlignLeft;
    QString listKind = QStringLiteral("none");
    std::optional<EditorListStyle> listStyle;
    double lineSpacing = 0;
    double paragraphSpacingBefore = 0;
    double paragraphSpacingAfter = 0;
    double firstLineHeadIndent = 0;
    double headIndent = 0;
    double tailIndent = 0;
    double defaultTabInterval = 0;
    double hyphenationFactor = 0;
    bool keepsLinesTogether = false;
    bool keepWithNext = false;
    bool widowControl = false;
    std::optional<QColor> paragraphBackgroundColor;
    std::optional<SelectedImageInfo> selectedImage;
    std::optional<SelectedChartInfo> selectedChart;

    // Reads one character run, one block and one attachment; cheap enough for every keystroke.
    // `typingFormat` is the format the next typed character would get; `viewFont`
    // the document's font; `standardTextColor` the colour of text that sets none.
    static EditorSelectionSnapshot make(const QTextDocument *document, const QTextCursor &selection,
                                        const QTextCharFormat &typingFormat, const QFont &viewFont,
                                        const QColor &standardTextColor);
};

Q_DECLARE_METATYPE(EditorSelectionSnapshot)
