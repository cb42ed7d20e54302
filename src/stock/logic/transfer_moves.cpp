#include "stock/logic/transfer_moves.h"

#include "kit/db/saverefused.h"

using namespace Qt::StringLiterals;

static SaveRefused refusal(const QString& text) {
    return SaveRefused(text, u"错误"_s, SaveRefused::Kind::Warning);
}

// A serial must be where the movement takes it from: moving a handset that
// was sold or moved on meanwhile would put it back into stock.
void RefuseSerialsNotIn(Db& db, const QList<DraftLine>& lines, const QString& warehouse,
                        const QString& message) {
    for (const DraftLine& l : lines) {
        // "+" keeps the planner on the serial's index.
        if (l.serial() && db.count(u"select count(*) from spch where ch_id=? and +spbh=? and +ck=?"_s,
                                   {l.chId.trimmed(), l.spbh, warehouse}) == 0)
            throw refusal(message.arg(l.chId.trimmed(), l.spbh, warehouse));
    }
}

// The lines of one goods code and supplier take from one holding together:
// several lines (from several picker openings) may not add up past it.
void RefuseShortHoldings(Db& db, const QList<DraftLine>& lines, const QString& warehouse,
                         const QString& message) {
    if (const auto s = FirstShortHolding(db, lines, warehouse))
        throw refusal(message.arg(s->spmc, s->spbh, warehouse, s->ghs, QString::number(s->held),
                                  QString::number(s->wanted)));
}

// One line's goods from one warehouse's holding to another's; the serial
// goes along. The receiving holding is created when missing.
void MoveTransferLine(Db& db, const DraftLine& l, const QString& from, const QString& to) {
    if (l.serial())
        db.exec(u"update spch set ck=? where ch_id=? and +spbh=? and +ck=?"_s,
                {to, l.chId.trimmed(), l.spbh, from});
    db.exec(u"update sprkinfo set rksl=rksl-? where spbh=? and ck=? and ghs=?"_s,
            {l.sl, l.spbh, from, l.ghs});
    if (db.exec(u"update sprkinfo set rksl=rksl+? where spbh=? and ck=? and ghs=?"_s,
                {l.sl, l.spbh, to, l.ghs}) == 0)
        db.exec(u"insert into sprkinfo (spbh, spmc, peijian, ys, cd, dw, rksl, ck, ghs) "
                u"values (?,?,?,?,?,?,?,?,?)"_s,
                {l.spbh, l.spmc, l.peijian, l.ys, l.cd, l.dw, l.sl, to, l.ghs});
}
