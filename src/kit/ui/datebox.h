#pragma once
// The keys of a date box with a calendar: Alt+Down, Alt+Up and F4 open its
// calendar, as they open a drop-down list. Without this Alt+Down stepped the
// day back unseen (a bill renumbered to the day before) and no key opened the
// calendar.
//
// The calendar changes the box only when a day is chosen: Enter, Space or a
// click on a day. Moving about it leaves the box alone, so Esc and a click
// outside close it on the date it opened with. Left to itself the box
// followed the highlight, and a bill renumbered to a day nobody chose.

// Tab and Shift+Tab leave a date box, as they leave every other box; its
// year, month and day are reached by the arrow keys and by typing.
//
// Once for the application: every date box, of every window, answers them.
void OpenCalendarsByKey();
