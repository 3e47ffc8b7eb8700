#pragma once

#include <QString>

// A link's target as a URI of 7-bit ASCII, as a PDF link action must hold
// it. A note keeps its links as typed, as IRIs ("…/wiki/東京"): each
// character outside ASCII becomes its UTF-8 bytes percent-encoded, and so
// do the ASCII characters a URI may not hold (space, controls, "<>\"{}|\\^`");
// everything else, escapes already there, queries and fragments included,
// stays as it is. Percent-decoding the result gives the target back.
namespace LinkTargetURI {

QString fromIRI(const QString &target);

} // namespace LinkTargetURI
