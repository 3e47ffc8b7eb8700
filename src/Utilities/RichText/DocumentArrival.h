#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

class QTextDocument;

// The rest of a shown document still being built into it, a few parts per
// turn of the event loop: a long note shows at once and input is never held
// for the whole of it. Whatever needs the whole text (encoding it to save,
// searching it) calls complete() first. Belongs to the document; deleting it
// stops the building, what is built staying. Main thread only.
class DocumentArrival final : public QObject {
    Q_OBJECT
public:
    // Builds one part; false once nothing is left.
    using BuildPart = std::function<bool()>;

    // Builds the rest of `document` by `buildPart` from the next turn on.
    static DocumentArrival *start(QTextDocument *document, BuildPart buildPart);
    // The arrival still building into `document`, or null.
    static DocumentArrival *of(const QTextDocument *document);
    // Builds all the rest of `document` now, if any is still to come.
    static void complete(const QTextDocument *document);

    void complete();

signals:
    // Everything is in; the arrival then goes away.
    void arrived();

private:
    DocumentArrival(QTextDocument *document, BuildPart buildPart);
    void buildTurn();
    // False once the last part is in.
    bool buildOne();
    void finish();

    BuildPart m_buildPart;
    QTimer m_turns;
    bool m_building = false;
    bool m_finished = false;
};
