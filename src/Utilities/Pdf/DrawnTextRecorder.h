#pragma once

#include <QList>
#include <QPaintDevice>
#include <QString>

#include <memory>

// One run of glyphs as a painter hands it to a paint engine: the characters
// it stands for, in logical order, whether it is drawn right to left, and
// whether it lies wholly outside the clip (Qt's layout draws the line above
// a clip too, counting on the clip to hide it; its text would still copy out).
struct DrawnTextRun {
    QString text;
    bool rightToLeft = false;
    bool hidden = false;
};
// Runs in drawing order, page by page.
using DrawnTextPages = QList<QList<DrawnTextRun>>;

// A paint device that draws nothing and keeps the text runs painted on it.
// Painting the same pages on it as on a PDF writer lists the runs in the
// order the writer puts their glyphs on each page: runs the writer leaves
// out (drawn without a pen, clipped away entirely, or of nothing but hidden
// soft hyphens) are left out here too.
class DrawnTextRecorder final : public QPaintDevice {
public:
    DrawnTextRecorder();
    ~DrawnTextRecorder() override;

    // Runs painted from now on belong to a new page.
    void startPage();
    const DrawnTextPages &pages() const;

    QPaintEngine *paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;
    std::unique_ptr<Engine> m_engine;
};
