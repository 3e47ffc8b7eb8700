#pragma once

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;

// The bar for finding and replacing text in a note. Every search and
// replacement goes to the editor bridge, which acts on the active note view.
// The editor pane's is a small floating bar that searches as the user types;
// a floating editor window's is a strip across the window whose fields search
// nothing by themselves, not even on Return: only its buttons do. Escape
// anywhere in it does what Done does, and the keyboard goes back to where it
// was before the strip came.
class EditorFindStrip final : public QWidget {
    Q_OBJECT
public:
    enum class Kind { pane, floatingWindow };

    explicit EditorFindStrip(QWidget *parent = nullptr, Kind kind = Kind::pane);

    QString query() const;
    QString replacement() const;
    bool showsReplace() const;
    // Shows these values without searching.
    void setState(const QString &query, const QString &replacement, bool showsReplace);

    QLineEdit *findField() const { return m_findField; }
    QLineEdit *replaceField() const { return m_replaceField; }
    QToolButton *previousButton() const { return m_previousButton; }
    QToolButton *nextButton() const { return m_nextButton; }
    QCheckBox *replaceToggle() const { return m_replaceToggle; }
    QPushButton *doneButton() const { return m_doneButton; }
    QPushButton *replaceButton() const { return m_replaceButton; }
    QPushButton *replaceAllButton() const { return m_replaceAllButton; }

signals:
    void dismissed();
    // The query, the replacement or the replace row changed in the strip.
    void stateEdited();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void findFromField(bool forward);
    void queryEdited();

    Kind m_kind;
    QLineEdit *m_findField = nullptr;
    QToolButton *m_previousButton = nullptr;
    QToolButton *m_nextButton = nullptr;
    QCheckBox *m_replaceToggle = nullptr;
    QPushButton *m_doneButton = nullptr;
    QWidget *m_replaceRow = nullptr;
    QLineEdit *m_replaceField = nullptr;
    QPushButton *m_replaceButton = nullptr;
    QPushButton *m_replaceAllButton = nullptr;
    bool m_settingState = false;
};
