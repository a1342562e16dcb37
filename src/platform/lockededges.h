#pragma once

#include <QFlags>

class QWidget;

/// The edges of its parent that a control keeps its distance to when the parent is resized, as
/// the framework's locks do: locked left and right it grows with the parent's width, locked right
/// only it moves with the right edge and keeps its width; likewise top and bottom. A control that
/// code moves or sizes keeps the distances of its new place from then on.
enum class Edge { Left = 1, Top = 2, Right = 4, Bottom = 8 };
Q_DECLARE_FLAGS(Edges, Edge)
Q_DECLARE_OPERATORS_FOR_FLAGS(Edges)

/// Locks the control to those edges of its parent widget; call it once the control has its place.
/// Locking again replaces the earlier edges.
void lockEdges(QWidget* control, Edges edges);

/// The edges the control is locked to; none for a control never locked.
Edges lockedEdges(const QWidget* control);
