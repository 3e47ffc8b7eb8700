#include "TeleprompterView.h"

#include "Models/Teleprompter/TeleprompterModels.h"
#include "Platform/MainThread.h"
#include "Platform/SemanticFont.h"
#include "Platform/SystemSymbolIcons.h"
#include "Platform/UserDefaults.h"
#include "State/Teleprompter/TeleprompterController.h"
#include "Utilities/Painting/GlassPainter.h"
#include "Utilities/RichText/Rtf/RtfDocumentReader.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QSlider>
#include <QTextDocument>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

const QString colorKeyPrefix = QStringLiteral("settings.teleprompter.textColor");

double colorComponent(const char *name)
{
    return UserDefaults::standard().boundedDouble(colorKeyPrefix + QLatin1String(name), 1.0, 0.0, 1.0);
}

// The bar's background: the glass in a capsule, outlined faintly.
class CapsuleBar final : public QWidget {
public:
    explicit CapsuleBar(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath capsule;
        capsule.addRoundedRect(frame, frame.height() / 2, frame.height() / 2);
        GlassPainter::paint(painter, capsule, palette(), 0.92);
        QColor outline = palette().color(QPalette::WindowText);
        outline.setAlphaF(0.14f);
        painter.setPen(QPen(outline, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(capsule);
    }
};

QLabel *symbolLabel(const QString &symbol, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(SystemSymbolIcons::icon(symbol).pixmap(size, size));
    label->setFixedSize(size, size);
    label->setEnabled(false); // the secondary style
    return label;
}

QToolButton *barButton(const QString &symbol, int frame, int iconSize, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(SystemSymbolIcons::icon(symbol));
    button->setIconSize(QSize(iconSize, iconSize));
    button->setFixedSize(frame, frame);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

TeleprompterView::TeleprompterView(TeleprompterController *controller, const NoteRecord &note, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    assertMainThread();
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(tr("Teleprompter"));
    m_scrollingView = new TeleprompterScrollingTextView(controller, this);
    m_bar = makeBar();
    m_bar->raise();

    if (controller) {
        connect(controller, &TeleprompterController::isPlayingChanged, this, &TeleprompterView::refreshControls);
        connect(controller, &TeleprompterController::currentSpeedPercentChanged, this,
                &TeleprompterView::refreshControls);
    }
    connect(&UserDefaults::standard(), &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (key.startsWith(colorKeyPrefix))
            refreshScript();
    });
    setNote(note);
    refreshControls();
}

QString TeleprompterView::scriptText(const NoteRecord &note)
{
    QString text = note.body;
    if (note.bodyRTF) {
        if (const auto document = RtfDocumentReader::read(*note.bodyRTF))
            text = document->toPlainText();
    }
    return text.isEmpty() ? emptyScriptText : text;
}

TeleprompterScript TeleprompterView::styledScript(const QString &text)
{
    QFont font = QFontDatabase::hasFamily(QStringLiteral("Georgia")) ? QFont(QStringLiteral("Georgia"))
                                                                     : QApplication::font();
    font.setPixelSize(28);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    const QColor color = QColor::fromRgbF(float(colorComponent("Red")), float(colorComponent("Green")),
                                          float(colorComponent("Blue")), float(colorComponent("Alpha")));
    return {text, font, color};
}

TeleprompterScript TeleprompterView::buildAttributedString(const NoteRecord &note)
{
    return styledScript(scriptText(note));
}

void TeleprompterView::setNote(const NoteRecord &note)
{
    assertMainThread();
    // Reading a long note's RTF is the costly part: only new content is read.
    const bool sameContent = m_note.id == note.id && m_note.body == note.body && m_note.bodyRTF == note.bodyRTF
        && !m_text.isNull();
    m_note = note;
    if (!sameContent)
        m_text = scriptText(note);
    refreshScript();
}

void TeleprompterView::refreshScript()
{
    m_scrollingView->setScript(styledScript(m_text));
}

QWidget *TeleprompterView::makeBar()
{
    auto *bar = new CapsuleBar(this);
    bar->setObjectName(QStringLiteral("teleprompterPlaybackControls"));
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(14);

    m_playPause = barButton(QStringLiteral("play.fill"), 28, 16, bar);
    connect(m_playPause, &QToolButton::clicked, this, [this] {
        if (m_controller)
            m_controller->setPlaying(!m_controller->isPlaying());
    });
    layout->addWidget(m_playPause);

    m_stop = barButton(QStringLiteral("stop.fill"), 24, 14, bar);
    m_stop->setToolTip(tr("Stop and return to top"));
    m_stop->setAccessibleName(tr("Stop teleprompter and return to top"));
    connect(m_stop, &QToolButton::clicked, this, [this] {
        if (m_controller)
            m_controller->setPlaying(false);
        TeleprompterScrollCoordinatorRegistry::shared().resetScrollToTop();
    });
    layout->addWidget(m_stop);

    auto *divider = new QFrame(bar);
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedHeight(18);
    layout->addWidget(divider);

    auto *speed = new QHBoxLayout;
    speed->setSpacing(8);
    speed->addWidget(symbolLabel(QStringLiteral("tortoise.fill"), 11, bar));
    m_slider = new QSlider(Qt::Horizontal, bar);
    m_slider->setRange(50, 300);
    m_slider->setSingleStep(5);
    m_slider->setPageStep(25);
    m_slider->setFixedWidth(160);
    m_slider->setFocusPolicy(Qt::NoFocus);
    m_slider->setAccessibleName(tr("Teleprompter speed"));
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        const qint64 snapped = TeleprompterFile::clampSpeedPercent(value);
        if (m_controller)
            m_controller->setCurrentSpeedPercent(snapped);
        if (snapped != value)
            m_slider->setValue(int(snapped));
    });
    speed->addWidget(m_slider);
    speed->addWidget(symbolLabel(QStringLiteral("hare.fill"), 11, bar));
    m_speedLabel = new QLabel(bar);
    m_speedLabel->setTextFormat(Qt::PlainText);
    m_speedLabel->setFont(SemanticFont::font(SemanticFont::Role::caption, QFont::Medium));
    m_speedLabel->setForegroundRole(QPalette::PlaceholderText);
    m_speedLabel->setFixedWidth(44);
    m_speedLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    speed->addWidget(m_speedLabel);
    layout->addLayout(speed);

    auto *shadow = new QGraphicsDropShadowEffect(bar);
    shadow->setColor(QColor::fromRgbF(0, 0, 0, 0.22f));
    shadow->setBlurRadius(20);
    shadow->setOffset(0, 4);
    bar->setGraphicsEffect(shadow);
    return bar;
}

void TeleprompterView::refreshControls()
{
    const bool playing = m_controller && m_controller->isPlaying();
    const qint64 speed = m_controller ? m_controller->currentSpeedPercent() : 100;
    m_playPause->setIcon(SystemSymbolIcons::icon(playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill")));
    m_playPause->setToolTip(playing ? tr("Pause (Space)") : tr("Play (Space)"));
    m_playPause->setAccessibleName(playing ? tr("Pause teleprompter") : tr("Play teleprompter"));
    const QString percent = QString::number(speed) + QLatin1Char('%');
    m_speedLabel->setText(percent);
    m_slider->setAccessibleDescription(percent);
    {
        // Showing a stored speed outside the range is not a change of speed.
        const QSignalBlocker blocker(m_slider);
        m_slider->setValue(int(std::clamp<qint64>(speed, m_slider->minimum(), m_slider->maximum())));
    }
}

void TeleprompterView::placeBar()
{
    m_bar->adjustSize();
    const QSize size = m_bar->sizeHint();
    m_bar->setGeometry((width() - size.width()) / 2, height() - size.height() - barBottomSpace, size.width(),
                       size.height());
}

void TeleprompterView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_scrollingView->setGeometry(rect());
    placeBar();
}
