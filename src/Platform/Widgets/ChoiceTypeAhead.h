#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QComboBox;

// Keys typed in a choice box whose list is still empty are kept, shown after
// its waiting text, and looked up once rows arrive: the first title starting
// with them, in any case, is selected. Keys that follow within the toolkit's
// type-ahead interval add to that text; after it, the box's own search takes
// over. Owned by the box.
class ChoiceTypeAhead final : public QObject {
public:
    ChoiceTypeAhead(QComboBox *box, QString waitingText);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rowsArrived();
    // Selects the first title starting with the text typed; whether one does.
    bool lookUp();
    void showTyped();

    QComboBox *m_box;
    QString m_waitingText;
    QString m_typed;
    // Typed while the list was empty and not found yet: looked up again as
    // more rows arrive.
    bool m_unmatched = false;
    QElapsedTimer m_sinceLastKey;
};
