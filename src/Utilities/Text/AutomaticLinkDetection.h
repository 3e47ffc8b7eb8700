#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Finds the web or e-mail address that a typed space, line break or closing
// mark has just ended: "https://…", "http://…", "www.…" or "name@host.domain".
// Punctuation that ends a sentence or closes a bracket stays outside it.
namespace AutomaticLinkDetection {

struct DetectedLink {
    // Within the text given.
    int start = 0;
    int length = 0;
    QString href;
};

// Whether typing `text` may end an address: white space or a closing mark.
bool endsAddress(QStringView text);

// The address that ends at `end` of `text` (the text of one paragraph up to
// the character just typed), if any.
std::optional<DetectedLink> addressEndingAt(QStringView text, int end);

} // namespace AutomaticLinkDetection
