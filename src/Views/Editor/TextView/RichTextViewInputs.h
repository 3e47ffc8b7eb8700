#pragma once

#include "Models/Editor/EditorMode.h"

#include <QByteArray>
#include <QColor>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class AppState;
class DeferredRichContent;

// What a note editor hands its rich text view: the note's stored content and
// the editor settings, plus the callbacks that receive edits. The builder
// fills every field on every update; the view reloads only for another note,
// another editor mode or another content generation.
struct RichTextViewInputs {
    // Every report names the note whose text it was made from: the note
    // loaded in the view, which can lag behind `noteID` until the view
    // reloads. The edited text is read on demand: its plain text in every
    // mode, and in "Rich Text" mode its RTF and rich payload too.
    using ContentCallback =
        std::function<void(const QUuid &noteID, const std::shared_ptr<DeferredRichContent> &content)>;
    using TypingAttributesCallback = std::function<void(const QUuid &noteID, const std::optional<QByteArray> &payload)>;
    // After each shape edit, with the shapes payload (none for no shapes).
    using ShapesCallback = std::function<void(const QUuid &noteID, const std::optional<QByteArray> &payload)>;

    QUuid noteID;
    // Moves on when the stored note replaced what the view shows (a restored
    // version), so the view loads the content again.
    quint64 contentGeneration = 0;
    std::optional<QByteArray> rtfData;
    std::optional<QByteArray> richContentPayload;
    QString plainFallback;
    std::optional<QByteArray> editorTypingAttributesData;
    // The note's floating shapes.
    std::optional<QByteArray> shapesPayload;
    // ".AppleSystemUIFont" stands for the system font.
    QString fontName = QStringLiteral(".AppleSystemUIFont");
    double fontSize = 16;
    QColor textColor = Qt::black;
    QColor cursorColor = Qt::black;
    QColor backgroundColor = Qt::white;
    QString editorMode = EditorModes::richText;
    double bottomDocumentPadding = 0;
    bool typewriterModeEnabled = false;
    // Completions offered after a few letters of a word.
    bool wordCompletionEnabled = false;
    // The text is shown this many times larger and wraps as at 1 (see clampedVisualZoom).
    double visualZoom = 1;
    std::optional<double> fixedLayoutWidth;
    std::optional<double> fixedLayoutHorizontalMargin;
    std::optional<double> fixedLayoutVerticalMargin;
    bool pageViewEnabled = false;
    // A ruler strip above the text: point marks and the caret paragraph's indents.
    bool rulerVisible = false;
    double pageMarginH = 72;
    double pageMarginV = 72;
    bool focusModeEnabled = false;
    QString focusModeGranularity = QStringLiteral("paragraph");
    double focusModeDimOpacity = 0.3;
    bool smartPasteEnabled = true;
    bool autoBracketingEnabled = true;
    // The workspace store; linked notes open through it and shape edits are saved to it.
    QPointer<AppState> appState;
    ContentCallback onContentChange;
    TypingAttributesCallback onTypingAttributesChange;
    ShapesCallback onShapesChange;
};
