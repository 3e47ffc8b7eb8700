#pragma once

// A document's text, structure (frames, tables and their cells, lists) and
// every format written out, so two documents can be compared whole.
// Attachments are described by their coded fields, not by identity.

#include <QString>
#include <QTextFormat>
#include <QTextFrame>

class QTextDocument;

namespace DocumentDescription {

QString describeFormat(const QTextFormat &format);
QString describe(QTextFrame::iterator it);
QString describe(const QTextDocument &document);

} // namespace DocumentDescription
