/*
 * Collects typed text in one buffer, fed by the box's key presses and searched when its model
 * reports rows. While the box is empty, printable keys are swallowed into the buffer; later keys
 * either extend it within the interval or clear it and pass on to the box.
 */
#include "ChoiceTypeAhead.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLocale>

ChoiceTypeAhead::ChoiceTypeAhead(QComboBox *box, QString waitingText)
    : QObject(box), m_box(box), m_waitingText(std::move(waitingText))
{
    box->installEventFilter(this);
    // Only the model set at construction is watched, so the box needs its final model before this
    // object is made.
    connect(box->model(), &QAbstractItemModel::modelReset, this, &ChoiceTypeAhead::rowsArrived);
    connect(box->model(), &QAbstractItemModel::rowsInserted, this, &ChoiceTypeAhead::rowsArrived);
}

bool ChoiceTypeAhead::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_box || event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    const bool waiting = m_box->count() == 0;
    // The timer is invalid until the first key is kept, and elapsed() means nothing before then.
    const bool goingOn = !m_typed.isEmpty() && m_sinceLastKey.isValid()
                         && m_sinceLastKey.elapsed() <= QApplication::keyboardInputInterval();
    if (waiting && key->key() == Qt::Key_Backspace) {
        m_typed.chop(1);
        showTyped();
        return true;
    }
    // As the box's own search takes a key: its text, when printable.
    const QString text = key->text();
    if (!(waiting || goingOn) || text.isEmpty() || !text.at(0).isPrint()) {
        if (!waiting) {
            m_typed.clear();
            m_unmatched = false;
        }
        return false;
    }
    m_typed += text;
    m_sinceLastKey.start();
    if (waiting) {
        m_unmatched = true;
        showTyped();
    } else {
        // With "B" kept and rows present, a quick "e" searches for "Be"; a miss is retried when
        // more rows come.
        m_unmatched = !lookUp();
    }
    return true;
}

void ChoiceTypeAhead::rowsArrived()
{
    // A reset can leave the model empty; the typed text then stays shown.
    if (m_box->count() == 0)
        return;
    m_box->setPlaceholderText(m_waitingText);
    if (!m_unmatched)
        return;
    m_unmatched = !lookUp();
    // A key just after the rows arrive goes on with the text typed before.
    m_sinceLastKey.start();
}

bool ChoiceTypeAhead::lookUp()
{
    const int row = m_box->findText(m_typed, Qt::MatchStartsWith);
    if (row >= 0)
        m_box->setCurrentIndex(row);
    return row >= 0;
}

void ChoiceTypeAhead::showTyped()
{
    if (m_typed.isEmpty()) {
        m_box->setPlaceholderText(m_waitingText);
        return;
    }
    const QString typed = QLocale().quoteString(m_typed);
    m_box->setPlaceholderText(m_waitingText.isEmpty() ? typed : m_waitingText + u' ' + typed);
}
