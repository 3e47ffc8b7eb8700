// bench_Launch's floor: a window of the main window's size showing one line
// of text, linked against Qt Widgets alone; with --bare, the window empty.

#include "LaunchFirstPaint.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>
#include <optional>

int main(int argc, char **argv)
{
    const bool bare = argc > 1 && std::strcmp(argv[argc - 1], "--bare") == 0;
    QApplication application(argc, argv);
    LaunchFirstPaint reporter;
    QWidget window;
    window.resize(1320, 820);
    std::optional<QLabel> label;
    if (!bare)
        label.emplace(QStringLiteral("Projects"), &window);
    window.show();
    return QApplication::exec();
}
