#pragma once
// A statement of the window's thread that waits for another computer (a
// save held off by computers reading, a lock another computer's save holds)
// keeps that thread for up to Db::WaitMs, painting nothing. After a moment
// the window in front says why, and how long it has waited, until the wait
// is over: painted at once, since no event of the thread runs meanwhile.
#include <QString>
#include <QtGlobal>

// Shows every connection's lasting waits so (Db::watchWaits). Called once,
// after the application object is made.
void ShowLastingWaits();

// What the notice says after a save has waited `ms` in all, held off now by
// computers reading (`readers`) or by one saving, for at most `leftMs` more.
QString WaitNoticeText(qint64 ms, qint64 leftMs, bool readers);
