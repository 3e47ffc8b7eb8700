#pragma once

#include "Models/Records/NoteRecord.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QUuid>

#include <deque>
#include <optional>

// Hands copies of trashed notes over to the user's Trash on a thread of its
// own, one at a time in the order they were added: each is written as an
// RTF file in a private folder, moved to the Trash and read back whole
// there, listed by its record. The first copy that fails ends the run and
// the copies after it are dropped. Made, fed and read on the main thread.
class TrashHandOver final : public QObject {
    Q_OBJECT
public:
    // What a note's copy is made from, taken on the main thread.
    struct Copy {
        QUuid id;
        QString fileName;
        QString body;
        std::optional<QByteArray> bodyRTF;
    };
    struct Results {
        // In the order they were added.
        QList<QUuid> handedOver;
        std::optional<QString> failure;
    };

    // A plain body is written in `plainFont` and `plainColor`, which only
    // the main thread may ask the platform for.
    TrashHandOver(QString directory, QFont plainFont, QColor plainColor);
    // Stops as stop() does.
    ~TrashHandOver() override;

    // "<title>-XXXXXXXX.rtf": the note's list title made safe as one path
    // component and cut at a character boundary so the name fits the Trash.
    static QString fileName(const NoteRecord &note);
    // Where the copies are written before they move; absent when no private
    // folder can be made.
    static std::optional<QString> makeDirectory();

    // False once the thread stopped at a failure or was stopped: nothing
    // more is taken.
    bool add(Copy copy);
    // Copies added whose outcome has not been taken yet.
    int unfinished() const;
    // What came of the copies since the last take.
    Results takeResults();
    // Ends the run once the copy being handed over is done, waiting for it;
    // its outcome is then in takeResults(). The copies after it are dropped.
    void stop();

signals:
    // Outcomes wait in takeResults(); emitted once until they are taken.
    void resultsReady();

private:
    // On the worker: hands the queued copies over until none is left.
    void handOverQueued();
    // Any thread.
    std::optional<QString> handOver(const Copy &copy) const;

    const QString m_directory;
    const QFont m_plainFont;
    const QColor m_plainColor;
    mutable QMutex m_mutex;
    std::deque<Copy> m_queue;
    Results m_results;
    int m_unfinished = 0;
    // The worker is handing copies over or about to.
    bool m_running = false;
    bool m_stopping = false;
    // A copy failed: later ones are refused.
    bool m_ended = false;
    // Last: it goes first, once its thread has let go of the members above.
    QThreadPool m_worker;
};
