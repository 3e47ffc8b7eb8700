#pragma once

class QHBoxLayout;
class QString;
class QWidget;

// The header of a floating brain map panel: its symbol in the secondary text
// colour and its title, then `trailing` (the panel's close button) at the right.
QHBoxLayout *makeBrainMapPanelHeader(const QWidget *panel, const QString &symbolName, const QString &title,
                                     QWidget *trailing);
