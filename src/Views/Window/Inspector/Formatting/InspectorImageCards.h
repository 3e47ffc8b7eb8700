#pragma once

#include "Models/Records/SelectedAttachmentInfo.h"

#include <QObject>
#include <QString>

#include <optional>

class AppState;
class InspectorSectionCard;
class QComboBox;
class QLabel;

namespace InspectorControls {
class StepperRow;
class ToggleRow;
} // namespace InspectorControls

// The two cards of a selected picture: "Image" (size, aspect lock, original
// size, reset, replace, remove) heads the Style sub-tab and "Text Wrap" the
// Layout sub-tab. Every post names the picture by its attachment id.
class InspectorImageCards final : public QObject {
    Q_OBJECT
public:
    static QString wrapExplanation(QuillNoteImageWrapMode mode);

    explicit InspectorImageCards(const AppState *appState, QObject *parent = nullptr);

    // Made once; the sections own them once placed.
    InspectorSectionCard *styleCard() const { return m_styleCard; }
    InspectorSectionCard *layoutCard() const { return m_layoutCard; }

    // Shows the picture's values, or hides both cards without one.
    void update(const std::optional<SelectedImageInfo> &info);

    void postImageSize(std::optional<double> width, std::optional<double> height, std::optional<bool> locked);
    void postSimpleNotification(const QString &name);
    void postImageWrapMode(QuillNoteImageWrapMode mode);
    // Asks for an image file, reads it beside the main thread as the bytes a
    // note keeps and posts them; nothing is posted when the user cancels,
    // the file is no readable image (said so) or another note is shown by then.
    void replaceSelectedImage();

private:
    const AppState *m_appState;
    SelectedImageInfo m_info;
    InspectorSectionCard *m_styleCard;
    InspectorSectionCard *m_layoutCard;
    InspectorControls::StepperRow *m_width;
    InspectorControls::StepperRow *m_height;
    InspectorControls::ToggleRow *m_aspect;
    QLabel *m_original;
    QComboBox *m_wrap;
    QLabel *m_position;
    QLabel *m_explanation;
};
