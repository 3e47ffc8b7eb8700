#pragma once

#include "Platform/Result.h"

#include <QByteArray>
#include <QString>

class QTextDocument;

// Pictures that come from outside (pastes, drops, imports, chosen files):
// which a note takes, as which bytes, judged from their header and then by
// their decoder within its bounds; and the pictures a paste or import left
// out, told once.
namespace PictureIntake {

enum class Refusal {
    // No picture of a format a note takes, or one whose header states no size.
    NotAPicture,
    // More pixels than ImageDecoding::maxPixels, or more bytes than a reader takes.
    TooLarge,
    // A decode past its bound of work (ImageDecoding::workBound, or a JPEG
    // of more scans than ImageDecoding::maxJpegScans): seconds to draw at any size.
    TooCostly,
    // A JPEG of more bits a sample than the JPEG library reads.
    SampleDepth,
};

// PNG and JPEG as they came; GIF, BMP and TIFF made PNG. The format is told
// by the bytes' signature, whatever type they were given as, and the sizes
// by the header; only a picture within the decoding limits is decoded, to
// check that it shows, and the decoder stops where it finds the picture
// past them.
Result<QByteArray, Refusal> keptBytes(const QByteArray &bytes);

// The pictures one paste or import left out, by why.
struct LeftOut {
    int notPictures = 0;
    int tooLarge = 0;
    int tooCostly = 0;
    int sampleDepth = 0;

    static LeftOut of(Refusal why);
    void add(Refusal why);
    void add(const LeftOut &other);
    bool any() const { return notPictures + tooLarge + tooCostly + sampleDepth > 0; }
    // One sentence per reason, for the alert.
    QString message() const;
    bool operator==(const LeftOut &) const = default;
};

// A reader keeps its tally on the document it read into, so that whoever
// takes the text tells the user.
void noteLeftOut(QTextDocument &document, Refusal why);
LeftOut leftOut(const QTextDocument &document);

inline const QString alertTitle = QStringLiteral("Some Pictures Were Left Out");
// One alert when any were left out; nothing otherwise.
void tell(const LeftOut &leftOut);
// The alert for one picture refused.
void tell(Refusal why);

} // namespace PictureIntake
