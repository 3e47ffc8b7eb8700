#pragma once

class QLineEdit;
class QString;

namespace SearchField {

// `name` shows in the empty field and names it; its clear button, a control
// of its own, is named for what it does and drawn in the field's placeholder
// colour of the moment.
void setUp(QLineEdit *field, const QString &name);

} // namespace SearchField
