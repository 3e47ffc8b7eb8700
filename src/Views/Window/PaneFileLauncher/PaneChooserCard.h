#pragma once

#include <QWidget>

class PaneChooserNoteList;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The card the pane choosers share: a header with the chooser's title and a
// Close button over the chooser's content, on rounded glass with a white
// wash and white and accent strokes. Only Close asks to close it; clicks on
// the card never reach what lies behind it.
class PaneChooserCard : public QWidget {
    Q_OBJECT
public:
    static constexpr double cornerRadius = 14;

    PaneChooserCard(const QString &title, QWidget *parent = nullptr);

    QString title() const;
    QPushButton *closeButton() const { return m_close; }
    // The captions' colour: the text faded, held to 4.5:1 on the card drawn
    // in `palette`.
    static QColor captionColor(const QPalette &palette);

signals:
    void closeRequested();

protected:
    // Where a chooser lays out what follows the header.
    QVBoxLayout *contentLayout() const { return m_content; }
    // A caption in the secondary style.
    QLabel *makeCaption(const QString &text, bool smaller = false);

    // What a file chooser shows under its source picker: a search field, then
    // a stack of the Files page (the supported kinds and a Choose button), the
    // empty label and the list, at indexes 0, 1 and 2.
    struct FileChooserTexts {
        QString search;
        QString supported;
        QString choose;
        QString empty;
        QString listName;
    };
    struct FileChooserParts {
        QLineEdit *searchField;
        QStackedWidget *body;
        QPushButton *choose;
        QLabel *emptyLabel;
        PaneChooserNoteList *list;
    };
    FileChooserParts addFileChooserParts(const FileChooserTexts &texts);

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QLabel *m_title;
    QPushButton *m_close;
    QVBoxLayout *m_content;
};
