#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// Shows what a Drive run is doing while it waits: the step, the file, the
// bytes moved, and "Cancel". It keeps the main window's event loop running
// (it is shown, never exec'd) and blocks input to the main window meanwhile.
class GoogleDriveProgressWindow final : public QDialog {
    Q_OBJECT
public:
    explicit GoogleDriveProgressWindow(QWidget *parent = nullptr);

    // A new step: its text and the file it concerns (may be empty); the bytes start unknown.
    void showStep(const QString &step, const QString &fileName = QString());
    // Bytes done of total; a total below 1 shows a busy bar and the bytes alone.
    void setBytes(qint64 done, qint64 total);

    QString stepText() const;
    QString fileText() const;
    QString bytesText() const;
    QPushButton *cancelButton() const { return m_cancel; }

    // "1.2 MB of 3.4 MB", or "1.2 MB" when the total is unknown.
    static QString bytesLabel(qint64 done, qint64 total);

signals:
    void cancelRequested();

protected:
    void reject() override;

private:
    QLabel *m_step = nullptr;
    QLabel *m_file = nullptr;
    QLabel *m_bytes = nullptr;
    QProgressBar *m_bar = nullptr;
    QPushButton *m_cancel = nullptr;
};
