#pragma once

#include <QString>

// A folder of the project library with a manifest that does not read: listed
// as damaged, with what is wrong, rather than left out without a word.
struct DamagedProjectFolder {
    QString rootURL;
    QString manifestURL;
    // One sentence for the user.
    QString problem;

    bool operator==(const DamagedProjectFolder &) const = default;
};
