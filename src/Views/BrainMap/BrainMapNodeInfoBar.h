#pragma once

#include <QWidget>

class BrainMapViewModel;
class QLabel;
class QPushButton;

// The bar describing the selected node: its colour, note title and tag, with
// Pin/Unpin, Open Note and a close button clearing the selection. It follows
// the store's selected node; the window hides it while none is selected.
class BrainMapNodeInfoBar final : public QWidget {
    Q_OBJECT
public:
    explicit BrainMapNodeInfoBar(BrainMapViewModel *vm, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    QLabel *tagLabel() const { return m_tag; }
    QPushButton *pinButton() const { return m_pin; }
    QPushButton *openButton() const { return m_open; }
    QWidget *closeButton() const { return m_close; }

    // Shows the store's selected node, if any.
    void refresh();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void elideTitle();

    BrainMapViewModel *m_vm;
    QColor m_dotColor;
    QString m_fullTitle;
    QLabel *m_title;
    QLabel *m_tag;
    QPushButton *m_pin;
    QPushButton *m_open;
    QWidget *m_close;
};
