#include "NoteOutputProgressSheet.h"

#include "Platform/SemanticFont.h"
#include "Platform/Widgets/SheetKeyboard.h"
#include "Utilities/RichText/NoteOutputJob.h"
#include "Views/Window/X11WindowStacking.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

namespace {

int appearanceDelay = NoteOutputProgressSheet::appearanceDelayMilliseconds;

// How often the bar follows the job: often enough to look alive, no more.
constexpr int followInterval = 100;

} // namespace

NoteOutputProgressSheet::NoteOutputProgressSheet(NoteOutputJob *job, const Texts &texts, QWidget *window)
    : QDialog(window), m_job(job), m_texts(texts)
{
    setObjectName(QStringLiteral("noteOutputProgressSheet"));
    setWindowTitle(texts.title);
    setAccessibleName(texts.title);
    setWindowModality(Qt::WindowModal);
    setMinimumWidth(360);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(10);
    m_label = new QLabel(texts.doing, this);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFont(SemanticFont::font(SemanticFont::Role::body, QFont::DemiBold));
    layout->addWidget(m_label);
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 100);
    m_bar->setTextVisible(false);
    m_bar->setAccessibleName(tr("Progress"));
    layout->addWidget(m_bar);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setAccessibleName(tr("Cancel"));
    m_cancel->setAccessibleDescription(tr("Stops it; no file is left behind."));
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &NoteOutputProgressSheet::reject);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);

    // Its job ended, or gone with its owner.
    const auto close = [this] {
        hide();
        deleteLater();
    };
    connect(job, &NoteOutputJob::ended, this, close);
    connect(job, &QObject::destroyed, this, close);
    if (window)
        window->installEventFilter(this);
    auto *follow = new QTimer(this);
    follow->setInterval(followInterval);
    connect(follow, &QTimer::timeout, this, &NoteOutputProgressSheet::showProgress);
    QTimer::singleShot(appearanceDelay, this, [this, follow] {
        if (!m_job)
            return;
        showProgress();
        follow->start();
        QCoreApplication::instance()->installNativeEventFilter(this);
        SheetKeyboard::present(this, m_cancel);
    });
}

void NoteOutputProgressSheet::setAppearanceDelayForTesting(int milliseconds)
{
    appearanceDelay = milliseconds;
}

void NoteOutputProgressSheet::reject()
{
    // Escape and Cancel: the job ends at once, and its end closes the sheet.
    // Past cancelling, neither does anything.
    if (m_job)
        m_job->cancel();
}

bool NoteOutputProgressSheet::eventFilter(QObject *watched, QEvent *event)
{
    // The window closing (its close button, Close Window, the last window
    // ending the run): the job is cancelled, as Quit cancels it.
    if (watched == parentWidget() && event->type() == QEvent::Hide && !event->spontaneous())
        reject();
    return QDialog::eventFilter(watched, event);
}

bool NoteOutputProgressSheet::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    // Qt drops the close button's request while this sheet blocks the
    // window; the window is closed as Quit closes it, which Qt lets through.
    QWidget *window = parentWidget();
    if (!window || !isVisible() || !X11WindowStacking::isCloseRequest(eventType, message, window->windowHandle()))
        return false;
    QMetaObject::invokeMethod(window, [window] { window->close(); }, Qt::QueuedConnection);
    return true;
}

void NoteOutputProgressSheet::showProgress()
{
    if (!m_job)
        return;
    m_bar->setValue(int(std::lround(m_job->progress().fraction() * 100)));
    if (m_job->progress().isCancellable() || !m_cancel->isEnabled())
        return;
    m_label->setText(m_texts.committed);
    m_cancel->setEnabled(false);
}
