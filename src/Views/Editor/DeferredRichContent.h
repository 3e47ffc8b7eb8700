#pragma once

#include <QByteArray>
#include <QPointer>
#include <QTextDocument>

#include <optional>

// A rich note's RTF and rich payload, encoded only when first asked for:
// encoding a long note takes tens of milliseconds, too much for every
// keystroke. The text view's owner freezes it (encodes it at once) before the
// document is reloaded with other content or goes away, so a later read always
// gets the text as it was edited. An empty text encodes as absent.
class DeferredRichContent {
public:
    struct Encoded {
        std::optional<QByteArray> rtf;
        std::optional<QByteArray> payload;
    };

    explicit DeferredRichContent(QTextDocument *document);

    // Encodes on the first call; later calls return the same bytes.
    const Encoded &encoded();

private:
    QPointer<QTextDocument> m_document;
    std::optional<Encoded> m_encoded;
};
