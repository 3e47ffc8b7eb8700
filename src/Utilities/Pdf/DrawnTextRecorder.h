#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPaintDevice>
#include <QPointF>
#include <QString>

#include <memory>

class QPainter;

// One run of glyphs as a painter hands it to a paint engine: the characters
// it stands for, in logical order, whether it is drawn right to left,
// whether it lies wholly outside the clip (Qt's layout draws the line above
// a clip too, counting on the clip to hide it; its text would still copy
// out), whether it is one missing glyph standing in for its text
// (StandInText), the colour it is drawn in and where: its baseline's left
// end, its advance and its height on the page, in the writer's units.
struct DrawnTextRun {
    QString text;
    bool rightToLeft = false;
    bool hidden = false;
    bool standIn = false;
    QColor colour;
    QPointF origin;
    double width = 0;
    double height = 0;
};
// Runs in drawing order, page by page. A run's place in its page's list is
// the number its text object carries (markedColour).
using DrawnTextPages = QList<QList<DrawnTextRun>>;

// One image as a painter hands it to a paint engine, and the picture file it
// shows whole where the painter named one (PictureFile); else empty.
struct DrawnPicture {
    QByteArray file;
};
// Images in drawing order, page by page.
using DrawnPicturePages = QList<QList<DrawnPicture>>;

// A paint device that paints on another one, a PDF writer, everything
// painted on it, and keeps the text runs and the images painted. Each run is
// handed to the writer's engine in a colour of its own (markedColour) that
// names the run, so every text object of the PDF says which run it was
// drawn for: a run that puts no text object on the page (one Qt draws as
// outlines or not at all) leaves the others theirs. Images are listed in
// the order the writer places them. Used by one thread at a time; two
// recorders share nothing.
class DrawnTextRecorder final : public QPaintDevice {
public:
    // The colours handed on: as painted, or each made its grey, as Qt's
    // printers print in grey (qGray), its opacity kept; gradients too, which
    // Qt's printers leave in colour. In grey, pictures are handed on grey
    // and named by no file, whose colours would show.
    enum class Ink { asPainted, grey };
    // Whether each run's colour carries its number, for the text layer of
    // the PDF being written; a printer, which no text layer follows, is
    // handed every colour as it is.
    enum class RunNumbers { inColours, none };

    explicit DrawnTextRecorder(QPaintDevice *target, Ink ink = Ink::asPainted,
                               RunNumbers numbers = RunNumbers::inColours);
    ~DrawnTextRecorder() override;

    // While one lives, the next image `painter` draws on a recorder is
    // recorded as showing `file` whole. On any other device it does nothing.
    class PictureFile {
    public:
        PictureFile(QPainter *painter, const QByteArray &file);
        ~PictureFile();
        PictureFile(const PictureFile &) = delete;
        PictureFile &operator=(const PictureFile &) = delete;

    private:
        DrawnTextRecorder *m_recorder;
    };

    // While one lives, the next text `painter` draws on a recorder is
    // recorded as standing for `text`, read right to left when
    // `rightToLeft`: a picture of text drawing a glyph that names nothing,
    // for its text to copy out. On any other device it does nothing.
    class StandInText {
    public:
        StandInText(QPainter *painter, const QString &text, bool rightToLeft);
        ~StandInText();
        StandInText(const StandInText &) = delete;
        StandInText &operator=(const StandInText &) = delete;

    private:
        DrawnTextRecorder *m_recorder;
    };

    // Whether `painter` paints on a recorder: a PDF is being written.
    static bool isRecording(const QPainter *painter);

    // Runs and images painted from now on belong to a new page; the target
    // is given a new page by its owner.
    void startPage();
    const DrawnTextPages &pages() const;
    const DrawnPicturePages &pictures() const;

    // How many runs a page can tell apart.
    static constexpr qsizetype markedRuns = qsizetype(1) << 21;
    // `colour` with `run` (below markedRuns) in the lowest seven of the
    // sixteen bits of its red, green and blue: less than half a step of
    // 8-bit colour away from it.
    static QColor markedColour(const QColor &colour, qsizetype run);
    // The run a colour names.
    static qsizetype markedRun(const QColor &colour);

    QPaintEngine *paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;
    QPaintDevice *m_target;
    std::unique_ptr<Engine> m_engine;
};
