#pragma once

#include "Models/Records/QuillNoteImageWrapMode.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

class QuillNoteImageAttachment;
class QTextEdit;

// The selected-picture commands of the editor command bus, on any text edit,
// and the one way a picture changes in place: a changed copy swapped into its
// character, so the change is a named undo step and is reported like typing.
// Each command acts on the picture at the caret or just before it (a given id
// must match that picture) and changes nothing when there is none.
namespace EditorImageCommands {

namespace UndoName {
inline const QString resizeImage = QStringLiteral("Resize Image");
inline const QString moveImage = QStringLiteral("Move Image");
inline const QString imageSize = QStringLiteral("Image Size");
inline const QString resetImageSize = QStringLiteral("Reset Image Size");
inline const QString imagePlacement = QStringLiteral("Image Placement");
inline const QString replaceImage = QStringLiteral("Replace Image");
inline const QString deleteImage = QStringLiteral("Delete Image");
} // namespace UndoName

struct SelectedImage {
    std::shared_ptr<QuillNoteImageAttachment> attachment;
    int position = 0;
};

// The picture at the selection's start, else the one before it; selects it.
std::optional<SelectedImage> selectedImageAttachment(QTextEdit *view, const std::optional<QUuid> &attachmentID);
// `updated` takes the place of the picture at `position`, as one step named `actionName`.
void replaceAttachment(QTextEdit *view, int position, const std::shared_ptr<QuillNoteImageAttachment> &updated,
                       const QString &actionName);

// Width or height absent keeps the current one; a locked ratio sets the height
// from the width; the result is at least 60 x 48.
void setImageSize(QTextEdit *view, const std::optional<QUuid> &attachmentID, std::optional<double> width,
                  std::optional<double> height, std::optional<bool> aspectLocked);
// The inline modes clear the floating offset; Top and Bottom also puts the
// picture on a line of its own.
void applyImageWrapMode(QTextEdit *view, const std::optional<QUuid> &attachmentID, QuillNoteImageWrapMode mode);
// The default display size of the picture's own size.
void resetSelectedImageSize(QTextEdit *view, const std::optional<QUuid> &attachmentID);
// New bytes and their size; id, wrap mode and offset stay. Bytes that are no image change nothing.
void replaceSelectedImage(QTextEdit *view, const std::optional<QUuid> &attachmentID,
                          const std::optional<QByteArray> &imageData);
// The selected picture character, or the one just before the caret.
void removeSelectedImage(QTextEdit *view, const std::optional<QUuid> &attachmentID);

} // namespace EditorImageCommands
