#pragma once

class QLineEdit;
class QString;

namespace SearchField {

// `name` shows in the empty field and names it; its clear button, a control
// of its own, is named for what it does.
void setUp(QLineEdit *field, const QString &name);

} // namespace SearchField
