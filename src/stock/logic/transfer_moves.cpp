#include "stock/logic/transfer_moves.h"

#include "app/logic/serials.h"
#include "kit/db/saverefused.h"
#include "purchase/logic/drafts.h"

using namespace Qt::StringLiterals;

static SaveRefused refusal(const QString& text) {
    return SaveRefused(text, u"错误"_s, SaveRefused::Kind::Warning);
}

// A serial must be where the movement takes it from: moving a handset that
// was sold or moved on meanwhile would put it back into stock.
void RefuseSerialsNotIn(Db& db, const QList<DraftLine>& lines, const QString& warehouse,
                        const QString& message) {
    QList<const DraftLine*> withSerial;
    QList<QVariantList> each;
    for (const DraftLine& l : lines)
        if (l.serial()) {
            withSerial << &l;
            each.append(SerialParamsOf(l.chId) + QVariantList{l.spbh, warehouse});
        }
    // "+" keeps the planner on the serial's index.
    const QList<Result> found = db.queryEach(
        u"select count(*) from spch where "_s + SerialIs(u"ch_id") + u" and +spbh=? and +ck=?"_s, each);
    for (qsizetype i = 0; i < withSerial.size(); ++i)
        if (found[i].rows.front().value(0).toLongLong() == 0)
            throw refusal(message.arg(withSerial[i]->chId, withSerial[i]->spbh, warehouse));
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
        db.write(u"update spch set ck=? where "_s + SerialIs(u"ch_id") + u" and +spbh=? and +ck=?"_s,
                 QVariantList{to} + SerialParamsOf(l.chId) + QVariantList{l.spbh, from});
    db.write(u"update sprkinfo set rksl=rksl-? where spbh=? and ck=? and ghs=?"_s,
             {l.sl, l.spbh, from, l.ghs});
    AddToHolding(db, l, l.sl, to, l.ghs);
}
