#pragma once

#include <QPlainTextEdit>

// The field laid over a shape while its text is edited. Return and leaving
// the field ask to keep the text, Escape to drop it; the owner decides.
class ShapeInlineTextField final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ShapeInlineTextField(QWidget *parent = nullptr);

signals:
    void commitRequested();
    void cancelRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};
