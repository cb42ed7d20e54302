#include "app/logic/serials.h"

#include "kit/db/db.h"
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

QList<QPair<QString, QString>> OlderSerialWritings(Db& db) {
    QSet<QString> writings;
    for (QStringView table : SerialTables)
        for (const Row& r :
             db.query(u"select distinct ch_id from %1 where ch_id is not null and ch_id<>''"_s.arg(table)).rows)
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
