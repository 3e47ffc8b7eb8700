#pragma once

#include "QuillProjectRecord.h"

#include "Platform/Result.h"

#include <QObject>

#include <map>
#include <memory>

// A project folder copied in a file manager keeps its manifest's id, so the
// library gives the copy a new one; the copy's root notes still name the
// old id as their container. They move to the new id in the store
// transaction that writes the manifest, so neither is written without the
// other (the store is rolled back if the manifest cannot be written). The
// store's check reads the whole file, seconds for a large project, and a
// store of an earlier version is brought up to date first, so both run
// beside the main thread while the copy stays out of the listing; `moved`
// then asks for the listing again. Main thread only.
class CopiedProjectIDMoves final : public QObject {
    Q_OBJECT
public:
    static CopiedProjectIDMoves &instance();
    ~CopiedProjectIDMoves() override;

    enum class Start {
        // The copy, which has no store, has its new id in `project`.
        done,
        // Under way, or already: the copy is not to be listed until `moved`.
        underWay,
    };
    // Gives the copy `project` a new id. An error (its store is in use, or
    // cannot be opened for a passing reason) leaves it as it was, to be
    // tried again at the next listing; so does one met under way.
    Result<Start> start(QuillProjectRecord &project);
    // Whether a copy's move is under way: its folder is not listed meanwhile,
    // whatever id its manifest holds.
    bool isUnderWay(const QString &rootURL) const { return m_moves.count(rootURL) > 0; }

signals:
    // A copy whose move start() left under way has its new id.
    void moved();

private:
    struct Move;
    explicit CopiedProjectIDMoves(QObject *parent);
    void settle(const QString &rootURL);

    std::map<QString, std::unique_ptr<Move>> m_moves;
};
