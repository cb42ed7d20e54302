#pragma once
// Bills saved by a version that kept no save order (djxh) get their places
// when the file is upgraded, so that every removal is judged by the order
// the bills were saved in, whatever their dates.
//
// The rows tell most of that order: every table hands its row ids out in
// the order the rows were written, so the ledger (spzhd) orders receipts,
// purchase returns, sales and sales returns among themselves, and each
// header table orders its own transfers, counts and price protections. Those
// three are put among the ledger's bills by what their rows need: a
// transfer goes where its handsets and goods were in its source warehouse,
// a count where its holdings held the book quantities it read (at the cost
// it kept), a price protection before the first sale whose profit was worked
// from the lowered cost. Where no row tells, a bill goes before the first
// ledger bill dated after it (bills are entered on their day or later), and
// of two bills on one day the ledger's comes first.
//
// A receipt's ledger rows then keep the cost price and stock before them,
// as a save of this version writes them, where the replay of the goods
// item's bills ends on the cost price its next kept figure (or the catalogue)
// holds; otherwise they stay empty, as the removal then knows.
#include <functional>

class Db;

// Whether a bill that moves stock has no place in the save order: the
// oldest of each kind, since the order was kept from some save on. Reads
// only; djxh must exist.
bool HasBillsWithoutPlace(Db& db);

// Gives every bill without a place one, before every bill that has one (the
// places handed out so far move on, with every place the file remembers),
// and writes the receipts' kept cost prices. Runs inside the caller's
// transaction; `tick` is called now and then while it works.
void PlaceOlderBills(Db& db, const std::function<void()>& tick = {});
