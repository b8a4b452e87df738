#pragma once

namespace tabulor {

// A wheel turned while the mouse passes over a field must neither take the keyboard focus from the
// field the user types in nor change a value nobody pointed at. Once called (again is harmless),
// for the whole application: no widget takes the focus from a wheel, and a field whose value a
// wheel steps (combo boxes, spin boxes, tab bars) takes a wheel only while it has the focus; a
// wheel it refuses goes on to what holds it, as over any other widget.
void GuardPassingWheels();

}  // namespace tabulor
