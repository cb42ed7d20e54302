#include "app/logic/serials.h"

#include "kit/db/db.h"
#include "kit/db/saverefused.h"
#include "kit/text/serial.h"

#include <QHash>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

QString SerialIs(QStringView column) {
    return u"%1 in (select cast(? as text) union select ch_id from chxf where gfch=?)"_s.arg(column);
}

QString SerialLike(QStringView column) {
    // A fragment in its one form finds an older writing through its form:
    // "ab１" holds "AB1" though its own text does not.
    return u"(%1 like ? or %1 in (select ch_id from chxf where gfch like ?))"_s.arg(column);
}

QVariantList SerialParams(const QString& form) {
    return {form, form};
}

QVariantList SerialParamsOf(const QString& writing) {
    return SerialParams(NormalSerial(writing));
}

QString SameHandset(QStringView column, QStringView other) {
    // The other row's writing, its form when it is an older writing, and
    // every older writing of that form.
    return u"%1 in (select %2 union select c.gfch from chxf c where c.ch_id=%2 union select c.ch_id from "
           u"chxf c "
           u"where c.gfch=%2 union select d.ch_id from chxf c join chxf d on d.gfch=c.gfch where c.ch_id=%2)"_s
               .arg(column, other);
}

namespace {

// The older writings of the serials in `forms` (one forms each), by form.
QHash<QString, QStringList> olderWritings(Db& db, const QStringList& forms) {
    QHash<QString, QStringList> out;
    // Bounded lists of marks: a bill of thousands of handsets is read in a
    // few statements, not one per line.
    constexpr qsizetype Chunk = 200;
    for (qsizetype i = 0; i < forms.size(); i += Chunk) {
        const QStringList part = forms.mid(i, Chunk);
        QVariantList params;
        for (const QString& f : part)
            params << f;
        QStringList marks(part.size(), u"?"_s);
        const QString sql = u"select gfch, ch_id from chxf where gfch in (%1) order by gfch, ch_id"_s;
        for (const Row& r : db.query(sql.arg(marks.join(u',')), params).rows)
            out[r.text(u"gfch")] << r.text(u"ch_id");
    }
    return out;
}

// Of several writings of one handset, the one its rows go on under.
QString pickWriting(Db& db, const QStringList& writings) {
    QVariantList params;
    for (const QString& w : writings)
        params << w;
    const QString in = QStringList(writings.size(), u"?"_s).join(u',');
    for (const QString& sql : {u"select ch_id from spch where ch_id in (%1) order by id limit 1"_s,
                               u"select ch_id from spzhd where ch_id in (%1) order by id desc limit 1"_s,
                               u"select ch_id from xsspinfo where ch_id in (%1) order by id desc limit 1"_s})
        if (const auto r = db.first(sql.arg(in), params))
            return r->text(u"ch_id");
    return writings.front();
}

} // namespace

QStringList SerialWritings(Db& db, const QString& typed) {
    const QString form = NormalSerial(typed);
    if (form.isEmpty())
        return {};
    return QStringList{form} + olderWritings(db, {form}).value(form);
}

QString StoredSerial(Db& db, const QString& typed) {
    return StoredSerials(db, {typed}).front();
}

QStringList StoredSerials(Db& db, const QStringList& typed) {
    QStringList forms, asked;
    QSet<QString> seen;
    for (const QString& t : typed) {
        forms << NormalSerial(t);
        if (!forms.back().isEmpty() && !seen.contains(forms.back())) {
            seen.insert(forms.back());
            asked << forms.back();
        }
    }
    const QHash<QString, QStringList> older = asked.isEmpty() ? QHash<QString, QStringList>() : olderWritings(db, asked);
    QHash<QString, QString> picked;
    for (QString& f : forms)
        if (older.contains(f)) {
            if (!picked.contains(f))
                picked.insert(f, pickWriting(db, QStringList{f} + older.value(f)));
            f = picked.value(f);
        }
    return forms;
}

QString NewSerialFault(Db& db, const QStringList& typed) {
    for (const QString& t : typed) {
        const QString fault = SerialFault(t);
        if (fault.isEmpty())
            continue;
        // Rare: only a serial the rule refuses is looked up.
        const QVariantList form = SerialParams(NormalSerial(t));
        QVariantList params;
        QStringList known;
        for (const char16_t* table : {u"spch", u"spzhd", u"xsspinfo", u"wxd"}) {
            known << u"select 1 from %1 where "_s.arg(QStringView(table)) + SerialIs(u"ch_id");
            params << form;
        }
        if (!db.first(known.join(u" union all "_s) + u" limit 1"_s, params))
            return fault;
    }
    return {};
}

void RefuseNewSerialFaults(Db& db, const QStringList& typed) {
    if (const QString fault = NewSerialFault(db, typed); !fault.isEmpty())
        throw SaveRefused(fault, u"提示"_s);
}

QList<QPair<QString, QString>> OlderSerialWritings(Db& db) {
    QSet<QString> writings;
    for (QStringView table : SerialTables)
        for (const Row& r :
             db.query(u"select distinct ch_id from %1 where ch_id is not null and ch_id<>''"_s.arg(table))
                 .rows)
            writings.insert(r.text(u"ch_id"));
    QList<QPair<QString, QString>> out;
    for (const QString& w : writings) {
        const QString form = NormalSerial(w);
        if (!form.isEmpty() && form != w)
            out.append({form, w});
    }
    std::sort(out.begin(), out.end());
    return out;
}
