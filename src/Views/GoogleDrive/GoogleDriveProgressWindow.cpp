/*
 * Builds the dialog once and then only changes its contents: showStep() starts a step with a busy
 * bar, and setBytes() refines it as counts arrive. The Cancel button and reject() both just emit
 * cancelRequested, so hiding the window is left to whoever owns it.
 */
#include "GoogleDriveProgressWindow.h"

#include "Platform/SemanticFont.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// With QLabel's default format, a name containing HTML tags could be rendered as rich text instead
// of being shown as written.
QLabel *plainLabel(QWidget *parent, const QString &name)
{
    auto *label = new QLabel(parent);
    // File names come from Drive.
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(name);
    return label;
}

} // namespace

GoogleDriveProgressWindow::GoogleDriveProgressWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("googleDriveProgressWindow"));
    setWindowTitle(QStringLiteral("Google Drive"));
    setWindowModality(Qt::WindowModal);
    setMinimumWidth(380);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(8);
    m_step = plainLabel(this, QStringLiteral("progressStep"));
    m_step->setFont(SemanticFont::font(SemanticFont::Role::body, QFont::DemiBold));
    layout->addWidget(m_step);
    m_file = plainLabel(this, QStringLiteral("progressFile"));
    m_file->setFont(SemanticFont::font(SemanticFont::Role::callout));
    layout->addWidget(m_file);
    m_bar = new QProgressBar(this);
    m_bar->setTextVisible(false);
    m_bar->setAccessibleName(QStringLiteral("Progress"));
    layout->addWidget(m_bar);
    m_bytes = plainLabel(this, QStringLiteral("progressBytes"));
    m_bytes->setFont(SemanticFont::font(SemanticFont::Role::caption));
    m_bytes->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(m_bytes);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setAccessibleName(QStringLiteral("Cancel"));
    // In a dialog, Enter would otherwise press this button and cancel the run by accident.
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &GoogleDriveProgressWindow::cancelRequested);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    showStep(QString());
}

void GoogleDriveProgressWindow::showStep(const QString &step, const QString &fileName)
{
    m_step->setText(step);
    m_file->setText(fileName);
    m_file->setVisible(!fileName.isEmpty());
    // Clears the previous step's figures, since a new step may never report bytes of its own.
    setBytes(0, -1);
}

void GoogleDriveProgressWindow::setBytes(qint64 done, qint64 total)
{
    if (total > 0) {
        // Scaled to the bar's int range.
        m_bar->setRange(0, 1000);
        // For 3,000,000 of 4,000,000 bytes the value is 750. The product is worked out in 64 bits,
        // and the minimum keeps a count beyond the total at 1000.
        m_bar->setValue(int(std::min<qint64>(done, total) * 1000 / total));
    } else {
        // An empty range from 0 to 0 puts QProgressBar in its busy state.
        m_bar->setRange(0, 0);
    }
    m_bytes->setText(done > 0 || total > 0 ? bytesLabel(done, total) : QString());
}

QString GoogleDriveProgressWindow::stepText() const { return m_step->text(); }
QString GoogleDriveProgressWindow::fileText() const { return m_file->text(); }
QString GoogleDriveProgressWindow::bytesText() const { return m_bytes->text(); }

QString GoogleDriveProgressWindow::bytesLabel(qint64 done, qint64 total)
{
    const QLocale locale;
    // SI units count in thousands, so 1,200,000 bytes reads "1.2 MB" in an English locale.
    const QString moved = locale.formattedDataSize(done, 1, QLocale::DataSizeSIFormat);
    if (total <= 0)
        return moved;
    return moved + QStringLiteral(" of ") + locale.formattedDataSize(total, 1, QLocale::DataSizeSIFormat);
}

// The base class is deliberately not called, because it would hide the dialog while work is still
// going on. QDialog sends the window's close button through here as well.
void GoogleDriveProgressWindow::reject()
{
    // Escape asks to cancel; the run closes the window when it has stopped.
    emit cancelRequested();
}
