#pragma once

// `velmo ctl [--root DIR] COMMAND ...`: drives the running device's screen through its
// display, as the page does. Commands:
//
//   screen [--text]            the screen description (JSON), or a plain rendering
//   url                        the display's address with its token
//   tap TEXT                   a row, button, bar button or alert action by its text
//   set TEXT VALUE             a switch (on/off), slider, segment or text field by its row title
//   type TEXT                  into the focused text field
//   back
//   scroll top|bottom|up|down|POINTS
//   move S.R S.R               a row of an editable table, to another place
//   delete S.R
//   search TEXT
//   appearance light|dark
//   wait TEXT [--timeout S]    until TEXT is on screen (default 10 s)
//   preset FILE                posts FILE's dictionary as the preset notification
//
// Texts are compared without the blanks around them; tap and set scroll the table to a
// row above or below the visible part. "--help" (anywhere) prints the usage of the
// command named, or of all, on standard output. Exit status 0 when done, 1 when the
// target is not on screen or the device refused, 64 for a malformed command.

#include <string>
#include <vector>

namespace launcher::ctlcommand {

int main(const std::vector<std::string>& arguments);

} // namespace launcher::ctlcommand
