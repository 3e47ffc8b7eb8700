/*
 * Builds the teleprompter pane: a note's text in the scrolling view, with a capsule bar of
 * playback controls above it. setNote extracts the text, refreshScript gives it font and colour
 * and passes it on, and refreshControls mirrors the controller on the bar. The buttons and slider
 * act on the controller, whose signals bring the new state back. Colours are derived in layers,
 * from backdropBehind through dimming to the script's colour and the bar's ink. A change of
 * palette or stored colour, or showing the pane, runs refreshScript again.
 */
#include "TeleprompterView.h"

#include "Models/Teleprompter/TeleprompterModels.h"
#include "Platform/MainThread.h"
#include "Platform/NotificationCenter.h"
#include "Platform/SemanticFont.h"
#include "Platform/SystemSymbolIcons.h"
#include "Platform/UserDefaults.h"
#include "State/Teleprompter/TeleprompterController.h"
#include "State/Workspace/AppCommandEvents.h"
#include "Views/Editor/Pane/EditorPaneCanvas.h"
#include "Utilities/Painting/ColorContrast.h"
#include "Utilities/Painting/GlassPainter.h"
#include "Utilities/RichText/Rtf/RtfDocumentReader.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QSlider>
#include <QTextDocument>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// The view's settings listener matches on this prefix too, so a change to any key that begins with
// it refreshes the script.
const QString colorKeyPrefix = QStringLiteral("settings.teleprompter.textColor");
constexpr double barGlassOpacity = 0.92;

double colorComponent(const char *name)
{
    // The name completes the key: "Red" reads settings.teleprompter.textColorRed.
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
        // Half a pixel inwards, the one-pixel outline fills whole pixels and is not cut off at the
        // widget's edge.
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath capsule;
        capsule.addRoundedRect(frame, frame.height() / 2, frame.height() / 2);
        GlassPainter::paint(painter, capsule, palette(), barGlassOpacity);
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

// A bar button whose symbol is tinted as it is drawn, in the ink the bar's
// colours of that moment give: set once, it would keep the colours of when
// it was made.
class BarSymbolButton final : public QToolButton {
public:
    BarSymbolButton(std::function<QColor()> ink, QWidget *parent) : QToolButton(parent), m_ink(std::move(ink)) {}

    void setSymbol(const QString &symbol)
    {
        m_symbol = symbol;
        // The button itself holds the untinted icon; paintEvent looks up the tinted one by the
        // name kept here.
        setIcon(SystemSymbolIcons::icon(symbol));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        // Only this option's copy is tinted. Calling setIcon while painting would ask for yet
        // another paint.
        option.icon = SystemSymbolIcons::tintedIcon(m_symbol, m_ink());
        painter.drawComplexControl(QStyle::CC_ToolButton, option);
    }

private:
    std::function<QColor()> m_ink;
    QString m_symbol;
};

// The bar's speed, in the colour of the moment as the symbols are.
class BarLabel final : public QLabel {
public:
    BarLabel(std::function<QColor()> ink, QWidget *parent) : QLabel(parent), m_ink(std::move(ink)) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The colour goes into the pen, not the label's palette, since changing the palette here
        // would ask for a new paint.
        painter.setPen(m_ink());
        painter.drawText(contentsRect(), int(alignment()), text());
    }

private:
    std::function<QColor()> m_ink;
};

QToolButton *barButton(std::function<QColor()> ink, int frame, int iconSize, QWidget *parent)
{
    // What is returned is really a BarSymbolButton; the static casts in makeBar and
    // refreshControls rely on that.
    auto *button = new BarSymbolButton(std::move(ink), parent);
    button->setAutoRaise(true);
    button->setIconSize(QSize(iconSize, iconSize));
    button->setFixedSize(frame, frame);
    // A click leaves the focus where it was, so the script's selection keys go on working after
    // the bar is used.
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
    // The scrolling view fills the whole pane, so the bar overlaps it and must be stacked on top.
    m_bar->raise();

    if (controller) {
        connect(controller, &TeleprompterController::isPlayingChanged, this, &TeleprompterView::refreshControls);
        connect(controller, &TeleprompterController::currentSpeedPercentChanged, this,
                &TeleprompterView::refreshControls);
    }
    // Passing this as the context ends the connection when the view is destroyed.
    connect(&UserDefaults::standard(), &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (key.startsWith(colorKeyPrefix))
            refreshScript();
    });
    // Both calls need the children made above: setNote writes to the scrolling view,
    // refreshControls to the bar.
    setNote(note);
    refreshControls();
}

QString TeleprompterView::scriptText(const NoteRecord &note)
{
    QString text = note.body;
    // Readable rich text wins over the body, which serves when there is none or it cannot be read.
    // Rich text that reads as empty gives the placeholder, not the body.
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
    // Size, weight and slant are set outright, so the fallback font does not bring in the
    // application's own.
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
    // The comparison above has to come before this line replaces the old note. A null m_text means
    // no note has been read yet, so the first is read even if it equals the default record.
    m_note = note;
    if (!sameContent)
        m_text = scriptText(note);
    // Runs for unchanged content as well; setScript drops a script equal to the one shown.
    refreshScript();
}

void TeleprompterView::refreshScript()
{
    TeleprompterScript script = styledScript(m_text);
    // Replaces the stored colour with one that reads on the dimmed backdrop. As this happens
    // before setScript compares, a palette change that leaves the colour alone costs no layout.
    script.color = scriptColor(ColorContrast::composited(dimming(), backdropBehind()));
    m_scrollingView->setScript(script);
    // The dimming painted behind the script may have changed even where the script has not.
    update();
}

void TeleprompterView::keyPressEvent(QKeyEvent *event)
{
    // Escape leaves the teleprompter as the toolbar's button does, asking
    // first while it plays.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_controller
        && m_controller->isActive()) {
        NotificationCenter::defaultCenter().post(AppCommandEvents::toggleTeleprompter);
        event->accept();
        return;
    }
    // Escape also comes here while the controller is inactive, leaving it to the base class.
    QWidget::keyPressEvent(event);
}

QWidget *TeleprompterView::makeBar()
{
    auto *bar = new CapsuleBar(this);
    bar->setObjectName(QStringLiteral("teleprompterPlaybackControls"));
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(14);

    const auto ink = [this] { return barInk(ColorContrast::iconMinimum); };
    m_playPause = barButton(ink, 28, 16, bar);
    connect(m_playPause, &QToolButton::clicked, this, [this] {
        if (m_controller)
            m_controller->setPlaying(!m_controller->isPlaying());
    });
    layout->addWidget(m_playPause);

    m_stop = barButton(ink, 24, 14, bar);
    static_cast<BarSymbolButton *>(m_stop)->setSymbol(QStringLiteral("stop.fill"));
    m_stop->setToolTip(tr("Stop and return to top"));
    m_stop->setAccessibleName(tr("Stop teleprompter and return to top"));
    connect(m_stop, &QToolButton::clicked, this, [this] {
        // Paused before the return to the top, so the script does not start moving again from
        // there.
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
        // The controller gets the clamped speed, and the handle is moved onto it where the two
        // differ. That setValue runs this handler again, and it settles once the clamp returns the
        // value it was given.
        const qint64 snapped = TeleprompterFile::clampSpeedPercent(value);
        if (m_controller)
            m_controller->setCurrentSpeedPercent(snapped);
        if (snapped != value)
            m_slider->setValue(int(snapped));
    });
    speed->addWidget(m_slider);
    speed->addWidget(symbolLabel(QStringLiteral("hare.fill"), 11, bar));
    // Text wants 4.5:1 on the bar, more than its symbols.
    m_speedLabel = new BarLabel([this] { return barInk(ColorContrast::textMinimum); }, bar);
    m_speedLabel->setTextFormat(Qt::PlainText);
    m_speedLabel->setFont(SemanticFont::font(SemanticFont::Role::caption, QFont::Medium));
    // A fixed width keeps the bar from changing size as the speed goes from 95% to 100%.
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
    // Without a controller the bar shows a paused script at 100 %.
    const qint64 speed = m_controller ? m_controller->currentSpeedPercent() : 100;
    static_cast<BarSymbolButton *>(m_playPause)->setSymbol(playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"));
    m_playPause->setToolTip(playing ? tr("Pause (Space)") : tr("Play (Space)"));
    m_playPause->setAccessibleName(playing ? tr("Pause teleprompter") : tr("Play teleprompter"));
    const QString percent = QString::number(speed) + QLatin1Char('%');
    m_speedLabel->setText(percent);
    m_slider->setAccessibleDescription(percent);
    {
        // Showing a stored speed outside the range is not a change of speed.
        const QSignalBlocker blocker(m_slider);
        // For a speed of 400 the handle rests at 300 while the label says 400%. With signals on,
        // the move would send 300 to the controller and overwrite the speed.
        m_slider->setValue(int(std::clamp<qint64>(speed, m_slider->minimum(), m_slider->maximum())));
    }
}

QColor TeleprompterView::barInk(double minimum) const
{
    // The bar's text colour, made to read on its glass over the script's backdrop.
    QColor glass = m_bar->palette().color(QPalette::Window);
    glass.setAlphaF(barGlassOpacity);
    // Stacked as on screen: the backdrop, the dimming over it, then the glass at 0.92. The ink is
    // judged against the colour that results, not the palette's plain window colour.
    const QColor bar = ColorContrast::composited(glass, ColorContrast::composited(dimming(), backdropBehind()));
    return ColorContrast::readableOn(m_bar->palette().color(QPalette::WindowText), bar, minimum);
}

QColor TeleprompterView::scriptColor(const QColor &backdrop) const
{
    // The empty text is no matter here, as only the stored colour is used. That colour may be
    // translucent, so it is laid over the backdrop before its contrast is judged.
    const QColor stored = styledScript(QString()).color;
    // A light script on a backdrop dark enough for it stays as chosen; a dark
    // one is drawn in the nearest shade that reads.
    return ColorContrast::readableOn(ColorContrast::composited(stored, backdrop), backdrop);
}

QColor TeleprompterView::backdropBehind() const
{
    const QPalette &colors = palette();
    // From the bottom up: the window colour, the pane's glass, then the desk background. The
    // result is a single colour that contrast can be measured against.
    const QColor behind = ColorContrast::composited(EditorPaneCanvas::glassColor(colors, 1.0), colors.color(QPalette::Window));
    return ColorContrast::composited(EditorPaneCanvas::deskBackgroundColor(true, colors), behind);
}

QColor TeleprompterView::dimming() const
{
    // Deepens the pane's dimmed canvas until a light script reads on it.
    const QColor stored = ColorContrast::composited(styledScript(QString()).color, backdropBehind());
    // Tries black at 0 %, 5 %, 10 % and so on, and takes the first step at which the script
    // reaches the text contrast, so the pane gets no darker than needed. The script's colour was
    // flattened over the undimmed backdrop, so it stays fixed while the ground darkens.
    for (int percent = 0; percent <= 100; percent += 5) {
        const QColor dim = QColor::fromRgbF(0, 0, 0, float(percent) / 100);
        const QColor ground = ColorContrast::composited(dim, backdropBehind());
        if (ColorContrast::ratio(stored, ground) >= ColorContrast::textMinimum)
            return dim;
        // A script this dark gets only the undimmed try: at a luminance of 0.2 the loop ends after
        // 0 %.
        if (ColorContrast::relativeLuminance(stored) < 0.4)
            break;
    }
    // No step was enough, so the pane stays undimmed and scriptColor shifts the text's shade
    // instead.
    return Qt::transparent;
}

void TeleprompterView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Not before the script is built.
    if (event->type() == QEvent::PaletteChange && m_scrollingView)
        refreshScript();
}

void TeleprompterView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // In the colours of where it is shown.
    refreshScript();
}

void TeleprompterView::paintEvent(QPaintEvent *)
{
    const QColor dim = dimming();
    // Alpha is 0 both when no dimming is needed and when none would help; either way nothing is
    // painted.
    if (dim.alpha() > 0)
        QPainter(this).fillRect(rect(), dim);
}

void TeleprompterView::placeBar()
{
    m_bar->adjustSize();
    const QSize size = m_bar->sizeHint();
    // Centred across the pane: a bar 340 wide in a pane of 800 starts at (800 - 340) / 2 = 230.
    // Its height and the space below are taken from the pane's bottom edge.
    m_bar->setGeometry((width() - size.width()) / 2, height() - size.height() - barBottomSpace, size.width(),
                       size.height());
}

void TeleprompterView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The view gets the full pane, so the script runs on beneath the bar.
    m_scrollingView->setGeometry(rect());
    placeBar();
}
