#pragma once

#include <QColor>
#include <QString>

#include "controlmaker.h"

class QLabel;
class QLineEdit;
class QWidget;
class QzRectangle;
class QzTextArea;
class QzTextField;

/// The look that the e-mail window and the template editor share: their controls as the control
/// maker makes them, in these colours. Every text control shows plain text only.
namespace EmailControls {
inline const QColor windowBackground{0xEA, 0xEA, 0xEA};
inline const QColor fieldBackground{0xF2, 0xF2, 0xF2};
inline const QColor fieldText{0x33, 0x33, 0x33};
inline const QColor labelText{0xB8, 0xB8, 0xB8};

/// A window of the sheet kind: a title but no close, minimise or maximise button.
void makeSheetWindow(QWidget* window, const QString& title);
QzRectangle* makeBox(QWidget* window, const char* name);
QzTextField* makeField(QWidget* window, const char* name, const QString& cue);
QzTextArea* makeBodyArea(QWidget* window, const char* name);
QLabel* makeLabel(QWidget* window, const char* name, const QString& text, int pixels = ControlMaker::bodyText,
                  bool bold = false, const QColor& colour = labelText);
/// The hidden field that is first in the tab order, so no visible field has the focus at first.
QLineEdit* makeFirstTabOrder(QWidget* window);
/// Makes a single-line field drop CR and LF from whatever is typed, pasted or set into it.
void dropLineBreaks(QLineEdit* field);
} // namespace EmailControls
