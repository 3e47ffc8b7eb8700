#pragma once

#include <QLabel>
#include <QString>

#include <optional>

class QTimer;

// A note over the top of the PDF pages while the PDF is still being read:
// how far the reading is and what waits for it. It shows only once the
// reading has taken a moment, so a short PDF opens without it flashing by.
class PdfReadingNotice final : public QLabel {
    Q_OBJECT
public:
    static constexpr int showDelayMilliseconds = 300;

    // Placed over `pages` (the page view's viewport), at its top, kept there as it resizes.
    explicit PdfReadingNotice(QWidget *pages);

    // The text while reading, shown after the delay (at once when shown
    // already); none hides the notice at once.
    void setMessage(const std::optional<QString> &message);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void place();

    QTimer *m_showTimer;
};
