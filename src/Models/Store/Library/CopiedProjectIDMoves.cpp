#include "CopiedProjectIDMoves.h"

#include "ExclusiveFileLock.h"
#include "Models/Store/NotebookDatabase.h"
#include "Models/Store/PersistenceController.h"
#include "ProjectLibraryController.h"
#include "Models/Store/StoreReadCancellation.h"

#include "Utilities/Process/BackgroundPriority.h"
#include "Platform/Diagnostics.h"
#include "Platform/MainThread.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

#include <future>

namespace {

using Failure = std::optional<NotebookDatabase::OpenFailure>;

// The notes moved with the manifest's write; a store this version cannot use
// as it is (damaged, or from a newer version) is left as it is, and only the
// manifest is written.
Status given(const Failure &failure, const QuillProjectRecord &project)
{
    if (!failure)
        return {};
    if (failure->kind == NotebookDatabase::FailureKind::Other)
        return failure->error;
    return ProjectLibraryController::saveManifest(project);
}

} // namespace

struct CopiedProjectIDMoves::Move {
    QuillProjectRecord project;
    QUuid earlier;
    QString store;
    ExclusiveFileLock lock;
    std::shared_ptr<StoreReadCancellation> reads = std::make_shared<StoreReadCancellation>();
    std::future<Failure> moving;

    Move(const QString &storeFile)
        : store(storeFile), lock(storeFile + QLatin1String(PersistenceController::lockFileSuffix), QFileInfo(storeFile).path())
    {
    }
    // With the application: the check stops, and nothing is written.
    ~Move()
    {
        reads->cancel();
        if (moving.valid())
            moving.wait();
    }

    Failure moveNotes() const
    {
        return NotebookDatabase::moveNotesToContainerApart(store, earlier, project.id,
                                                           [this] { return ProjectLibraryController::saveManifest(project); },
                                                           reads);
    }
};

CopiedProjectIDMoves &CopiedProjectIDMoves::instance()
{
    assertMainThread();
    // The moves under way stop with the application.
    static QPointer<CopiedProjectIDMoves> moves;
    if (!moves)
        moves = new CopiedProjectIDMoves(QCoreApplication::instance());
    return *moves;
}

CopiedProjectIDMoves::CopiedProjectIDMoves(QObject *parent)
    : QObject(parent)
{
}

CopiedProjectIDMoves::~CopiedProjectIDMoves() = default;

Result<CopiedProjectIDMoves::Start> CopiedProjectIDMoves::start(QuillProjectRecord &project)
{
    assertMainThread();
    const QString rootURL = project.rootURL;
    if (isUnderWay(rootURL))
        return Start::underWay;
    QuillProjectRecord renamed = project;
    renamed.id = QUuid::createUuid();
    const QString store = PersistenceController::storeURLIn(ProjectLibraryController::projectDataDirectoryURL(rootURL));
    if (!QFileInfo(store).isFile()) {
        if (Status saved = ProjectLibraryController::saveManifest(renamed); !saved)
            return saved.error();
        project = renamed;
        return Start::done;
    }
    auto move = std::make_unique<Move>(store);
    move->project = renamed;
    move->earlier = project.id;
    // Refused while anyone holds the store, as opening the project would be.
    if (move->lock.tryLock() != ExclusiveFileLock::Outcome::acquired)
        return Error{QStringLiteral("The copy's store is in use.")};
    move->moving = std::async(std::launch::async, [this, rootURL, move = move.get()] {
        BackgroundPriority::applyToCurrentThread();
        Failure failure = move->moveNotes();
        if (!move->reads->isCancelled())
            QMetaObject::invokeMethod(this, [this, rootURL] { settle(rootURL); }, Qt::QueuedConnection);
        return failure;
    });
    m_moves.emplace(rootURL, std::move(move));
    return Start::underWay;
}

void CopiedProjectIDMoves::settle(const QString &rootURL)
{
    assertMainThread();
    const auto found = m_moves.find(rootURL);
    if (found == m_moves.end())
        return;
    std::unique_ptr<Move> move = std::move(found->second);
    m_moves.erase(found);
    const Status done = given(move->moving.get(), move->project);
    // Its store is free to open once listed.
    move.reset();
    if (!done) {
        // Left out until the next listing tries again.
        Diagnostics::printLine(QStringLiteral("Quillstead project manifest error: ") + done.errorMessage());
        return;
    }
    emit moved();
}
