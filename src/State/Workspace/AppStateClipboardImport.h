#pragma once

#include "State/Workspace/AppState.h"
#include "Utilities/Images/PasteboardImageReader.h"
#include "Utilities/Images/PictureIntake.h"
#include "Utilities/RichText/PasteboardRichText.h"

#include <QString>
#include <QTextDocument>

#include <memory>
#include <optional>

// What the clipboard offers for an import, copied off it on the main thread.
struct AppState::ClipboardImportOffer {
    PasteboardRichText::Offer rich;
    std::optional<QString> text;
    std::optional<PasteboardImageReader::Offer> picture;
};

// That offer read, its rich text and picture checked.
struct AppState::ClipboardImportRead {
    std::shared_ptr<QTextDocument> rich;
    std::optional<QString> text;
    std::optional<Result<QByteArray, PictureIntake::Refusal>> picture;
};
