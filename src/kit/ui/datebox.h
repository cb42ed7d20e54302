#pragma once
// The keys of a date box with a calendar: Alt+Down, Alt+Up and F4 open its
// calendar, as they open a drop-down list. Without this Alt+Down stepped the
// day back unseen (a bill renumbered to the day before) and no key opened the
// calendar.

// Once for the application: every date box, of every window, answers them.
void OpenCalendarsByKey();
