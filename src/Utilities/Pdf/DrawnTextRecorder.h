#pragma once

#include <QByteArray>
#include <QList>
#include <QPaintDevice>
#include <QString>

#include <memory>

class QPainter;

// One run of glyphs as a painter hands it to a paint engine: the characters
// it stands for, in logical order, whether it is drawn right to left,
// whether it lies wholly outside the clip (Qt's layout draws the line above
// a clip too, counting on the clip to hide it; its text would still copy
// out), and whether it is one missing glyph standing in for its text
// (StandInText).
struct DrawnTextRun {
    QString text;
    bool rightToLeft = false;
    bool hidden = false;
    bool standIn = false;
};
// Runs in drawing order, page by page.
using DrawnTextPages = QList<QList<DrawnTextRun>>;

// One image as a painter hands it to a paint engine, and the picture file it
// shows whole where the painter named one (PictureFile); else empty.
struct DrawnPicture {
    QByteArray file;
};
// Images in drawing order, page by page.
using DrawnPicturePages = QList<QList<DrawnPicture>>;

// A paint device that draws nothing and keeps the text runs and the images
// painted on it. Painting the same pages on it as on a PDF writer lists the
// runs in the order the writer puts their glyphs on each page, and the
// images in the order it places them: runs the writer leaves out (drawn
// without a pen, clipped away entirely, or of nothing but hidden soft
// hyphens) are left out here too.
class DrawnTextRecorder final : public QPaintDevice {
public:
    DrawnTextRecorder();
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

    // Runs and images painted from now on belong to a new page.
    void startPage();
    const DrawnTextPages &pages() const;
    const DrawnPicturePages &pictures() const;

    QPaintEngine *paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;
    std::unique_ptr<Engine> m_engine;
};
