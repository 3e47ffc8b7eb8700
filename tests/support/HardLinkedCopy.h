#pragma once

#include <QString>

// A copy of the folder `from` made as `cp -al` makes it: new folders, every
// file a hard link to the original's. False when any part can't be made.
bool copyWithHardLinks(const QString &from, const QString &to);
