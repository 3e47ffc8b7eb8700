#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>

class QAction;
class QObject;
class QWidget;

// A named action of one of the app's own controls: its keys do it while the
// control has the keyboard focus, and assistive technologies are offered it
// under its name (the accessibility factory lists a plain widget's actions).
// It runs once the key press or the accessible call has returned, so it may
// rebuild the control; `context` going first cancels it.
namespace WidgetActions {

QAction *add(QWidget *widget, const QString &name, const QList<QKeySequence> &keys, QObject *context,
             std::function<void()> perform);

} // namespace WidgetActions
