#pragma once

#include <QFont>
#include <QString>

// The editor font from a stored font setting: ".AppleSystemUIFont" stands for
// the system font, "Menlo" for the system's monospaced font when no font of
// that name is installed, and any other name that names no installed family
// falls back to the system font. Never fails.
QFont editorFont(const QString &name, double pointSize);
