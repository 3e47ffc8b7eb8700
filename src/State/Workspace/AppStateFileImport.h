#pragma once

#include "AppState.h"
#include "ImportFileReader.h"

#include "Utilities/Process/SliceTurn.h"

#include <QElapsedTimer>

#include <deque>

// One import of files under way: read in order beside the main thread,
// made into notes here a slice per turn, and filed at the end of the
// project root and stored a batch at a time.
struct AppState::FileImport {
    FileImport(QStringList paths, std::function<void()> slice)
        : reader(std::move(paths))
        , turn(std::move(slice))
    {
    }

    int done() const { return importedCount + int(failures.size()); }

    // Read, not yet made into notes.
    std::deque<ImportFileReader::Read> waiting;
    // Made, not yet filed.
    QList<NoteRecord> unfiled;
    int importedCount = 0;
    std::optional<NoteRecord> lastImported;
    QList<FileImportOutcome::Failure> failures;
    PictureIntake::LeftOut picturesLeftOut;
    // The last progress told.
    int toldDone = -1;
    QElapsedTimer sinceFiled;
    ImportFileReader reader;
    SliceTurn turn;
};
