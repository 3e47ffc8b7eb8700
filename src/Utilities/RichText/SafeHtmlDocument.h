#pragma once

#include <QTextDocument>
#include <QUrl>
#include <QVariant>

#include <optional>

// A document for HTML from outside (the clipboard). It never reads a file or the
// network for a resource: only inline "data:" images are decoded, within the
// image limits; everything else resolves to an empty resource.
class SafeHtmlDocument final : public QTextDocument {
    Q_OBJECT
public:
    using QTextDocument::QTextDocument;

    static QVariant safeResource(int type, const QUrl &name);

    // Sets the HTML once its structure is bounded (see HtmlStructureGuard);
    // false, leaving the document as it was, when it is too long to import.
    // A link the page gives no colour has none (not the theme's link colour).
    bool setBoundedHtml(const QString &html);

    // Turns inline "data:" pictures into image attachments (PictureIntake's
    // kept bytes) and drops every other picture, whose source was never read.
    // Inline pictures a note does not take are noted as left out.
    void adoptInlineImages();
    static bool isDataUrl(const QUrl &url);
    // The bytes of a "data:" URL; absent for any other URL, a malformed one
    // or one holding more than maxDataUrlBytes.
    static std::optional<QByteArray> dataUrlBytes(const QUrl &url);
    // Whether a "data:" URL holds more than maxDataUrlBytes, told from its length.
    static bool isDataUrlTooLarge(const QUrl &url);

    static constexpr qsizetype maxDataUrlBytes = 64 * 1024 * 1024;

protected:
    QVariant loadResource(int type, const QUrl &name) override;
};
