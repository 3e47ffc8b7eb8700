#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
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

signals:
    void closeRequested();

protected:
    // Where a chooser lays out what follows the header.
    QVBoxLayout *contentLayout() const { return m_content; }
    // A caption in the secondary style.
    QLabel *makeCaption(const QString &text, bool smaller = false);

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QLabel *m_title;
    QPushButton *m_close;
    QVBoxLayout *m_content;
};
