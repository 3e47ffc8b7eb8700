#pragma once

#include <QWidget>

// What a pane shows while a PDF is dragged over it: an accent-tinted
// rounded frame with the host's label on a capsule. It takes no clicks.
class PanePDFDropOverlay final : public QWidget {
    Q_OBJECT
public:
    PanePDFDropOverlay(const QString &label, QWidget *parent = nullptr);

    QString label() const { return m_label; }
    bool isTargeted() const { return m_isTargeted; }
    void setTargeted(bool targeted);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    bool m_isTargeted = false;
};
