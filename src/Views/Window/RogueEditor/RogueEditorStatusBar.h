#pragma once

#include <QWidget>

class QLabel;

// The strip along the bottom of a floating editor window: 40 points of glass
// with the body's word count centred on it, "<n> words", under a faint line.
class RogueEditorStatusBar final : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 40;

    explicit RogueEditorStatusBar(QWidget *parent = nullptr);

    void setWordCount(qint64 count);
    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_label = nullptr;
};
