#pragma once

#include <QPlainTextEdit>

// The field laid over a shape while its text is edited. Return and leaving
// the field ask to keep the text, Escape to drop it; the owner decides.
class ShapeInlineTextField final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ShapeInlineTextField(QWidget *parent = nullptr);

    // The shape's text size in the note's pixels, shown magnified by the text
    // view's zoom so the typed text is as large as the shape's drawn text.
    void setTextSize(double pixels);
    void setZoom(double zoom);
    double textSize() const { return m_textSize; }
    double zoom() const { return m_zoom; }

signals:
    void commitRequested();
    void cancelRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void applySize();

    double m_textSize = 14;
    double m_zoom = 1;
};
