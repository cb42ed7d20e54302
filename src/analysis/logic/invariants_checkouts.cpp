#include "analysis/logic/invariants_rules.h"
#include "kit/db/cells.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace invariants {

namespace {

// 128 random bits as the till writes them: a version-4 UUID in lower case.
bool randomCheckout(const QString& id) {
    static const QRegularExpression form(
        u"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"_s);
    return form.match(id).hasMatch();
}

// A number an older version took from the sequence of jzxh, as it wrote it.
bool numberedCheckout(const QString& id) {
    static const QRegularExpression form(u"^[1-9][0-9]{0,17}$"_s);
    return form.match(id).hasMatch();
}

// The newest number the older version's sequence handed out; none while the
// file keeps no such sequence.
std::optional<qint64> checkoutSequence(Db& db) {
    if (db.count(u"select count(*) from sqlite_master where name='sqlite_sequence'"_s) == 0)
        return std::nullopt;
    const QVariant seq = db.scalar(u"select max(seq) from sqlite_sequence where name='jzxh'"_s);
    return seq.isNull() ? std::nullopt : std::optional(seq.toLongLong());
}

// What is wrong with a checkout identity as the file keeps it; empty when
// it is one no one can give again.
QString identityFault(const QString& id, const std::optional<qint64>& sequence) {
    if (randomCheckout(id))
        return {};
    if (!numberedCheckout(id))
        return u"is no checkout identity"_s;
    if (!sequence)
        return u"is numbered, and the file keeps no sequence that handed it out"_s;
    if (id.toLongLong() > *sequence)
        return u"is past the numbers handed out (%1): a later checkout would take it again"_s.arg(*sequence);
    return {};
}

} // namespace

// A checkout's identity is given once and nothing can give it again: 128
// random bits, or, in a file of an older version, a number its sequence
// handed out and keeps behind it. Each computer's ticket book notes only
// checkouts of that computer: its sale's lines, when the sale is in the
// books, carry the computer, and so does the note's key.
void checkoutIdentities(Db& db, QStringList& out) {
    const std::optional<qint64> sequence = checkoutSequence(db);
    struct Till {
        qint64 place; // 0: none
        QString xsid, jzid;
    };
    std::vector<Till> tills;
    for (const Row& r : db.query(u"select xsid, jzid, (select min(x.id) from djxh x where x.djh=xsd.xsid and "
                                 u"x.bj='xs') as xh from xsd where jzid is not null order by id"_s)
                            .rows) {
        const QString fault = identityFault(r.text(u"jzid"), sequence);
        if (!fault.isEmpty())
            out << u"xsd %1: checkout \u201c%2\u201d %3"_s.arg(r.text(u"xsid"), r.text(u"jzid"), fault);
        if (!r.isNull(u"xh"))
            tills.push_back({r.integer(u"xh"), r.text(u"xsid"), r.text(u"jzid")});
    }

    // The till writes a line without a serial with none; the sales-out
    // bill's picker drafts it with an empty one, which its save keeps.
    for (const Row& r : db.query(u"select d.xsid, d.jzid, min(i.id) as line from xsd d join xsinfo i on "
                                 u"i.xsid=d.xsid where d.jzid is not null and i.ch_id='' and "_s +
                                 dated("i.xsrq") + u" group by d.xsid, d.jzid order by d.xsid"_s)
                            .rows)
        out << u"xsd %1: checkout \u201c%2\u201d on a sale whose line %3 was drafted with an empty "
               u"serial, as a sales-out bill's lines are: not the till's"_s.arg(
                   r.text(u"xsid"), r.text(u"jzid"), r.text(u"line"));

    // The till writes its sale's lines at the checkout, after every line of
    // the sales saved before it; a sales-out bill saves lines entered
    // beforehand. Only what this version saved keeps its order for sure.
    const qint64 upgraded = newestUpgrade(db);
    if (std::any_of(tills.begin(), tills.end(), [&](const Till& t) { return t.place > upgraded; })) {
        QHash<QByteArray, std::pair<qint64, qint64>> lines; // sale -> its first and last line
        EachRow(db, u"select xsid, min(id), max(id) from xsinfo where "_s + dated("xsrq") + u" group by xsid"_s,
                [&](const Cells& c) { lines.insert(c.utf8(0).toByteArray(), {c.integer(1), c.integer(2)}); });
        struct Sale {
            qint64 place;
            QByteArray xsid;
        };
        std::vector<Sale> sales;
        EachRow(db, u"select min(id), djh from djxh where bj='xs' and djh is not null group by djh"_s,
                [&](const Cells& c) { sales.push_back({c.integer(0), c.utf8(1).toByteArray()}); });
        std::sort(sales.begin(), sales.end(), [](const Sale& a, const Sale& b) { return a.place < b.place; });
        QHash<QByteArray, std::pair<qint64, QByteArray>> linesBefore; // sale -> the last line saved before it
        qint64 last = 0;
        QByteArray lastSale;
        for (const Sale& s : sales) {
            linesBefore.insert(s.xsid, {last, lastSale});
            const auto l = lines.constFind(s.xsid);
            if (l != lines.cend() && l->second > last) {
                last = l->second;
                lastSale = s.xsid;
            }
        }
        for (const Till& t : tills) {
            if (t.place <= upgraded)
                continue;
            const QByteArray xsid = t.xsid.toUtf8();
            const auto l = lines.constFind(xsid);
            const auto before = linesBefore.constFind(xsid);
            if (l != lines.cend() && before != linesBefore.cend() && l->first <= before->first)
                out << u"xsd %1: checkout \u201c%2\u201d on a sale whose line %3 was written before line %4 of "
                       u"%5, saved ahead of it: not the till's"_s.arg(t.xsid, t.jzid, QString::number(l->first),
                                                                      QString::number(before->first),
                                                                      QString::fromUtf8(before->second));
        }
    }

    const QString path = db.path();
    if (path.isEmpty() || path.startsWith(u':'))
        return;
    const QDir folder = QFileInfo(path).absoluteDir();
    const QString prefix = u"ticketjobs-"_s, suffix = u".txt"_s;
    for (const QString& name : folder.entryList({prefix + u'*' + suffix}, QDir::Files, QDir::Name)) {
        const QString computer = QUrl::fromPercentEncoding(
            name.mid(prefix.size(), name.size() - prefix.size() - suffix.size()).toLatin1());
        QFile f(folder.filePath(name));
        if (!f.open(QIODevice::ReadOnly)) {
            out << u"ticket book of %1: unreadable"_s.arg(computer);
            continue;
        }
        int n = 0;
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (line.isEmpty())
                continue;
            ++n;
            const QStringList parts = QString::fromUtf8(line).split(u'\t');
            const QString job = parts.value(0), billNo = parts.value(1), key = parts.value(2),
                          checkout = parts.value(3);
            const QString note = u"ticket book of %1, note %2"_s.arg(computer).arg(n);
            // A note the till cannot read is a job it never settles. One the
            // cashier was told of carries a sixth field.
            const bool told = parts.size() == 6 && parts[5] == u"told"_s;
            if ((parts.size() != 3 && parts.size() != 5 && !told) || (job.isEmpty() && checkout.isEmpty())) {
                out << note + u": unreadable"_s;
                continue;
            }
            if (key != billNo + computer)
                out << note + u": sale %1 keyed \u201c%2\u201d, not on %3"_s.arg(billNo, key, computer);
            if (checkout.isEmpty())
                continue;
            if (const QString fault = identityFault(checkout, sequence); !fault.isEmpty())
                out << note + u": checkout \u201c%1\u201d %2"_s.arg(checkout, fault);
            for (const Row& s :
                 db.query(u"select distinct d.xsid from xsd d join xsinfo i on i.xsid=d.xsid where "
                          u"d.jzid=? and i.xsid_bak is not d.xsid || ? order by d.xsid"_s,
                          {checkout, computer})
                     .rows)
                out << note + u": checkout \u201c%1\u201d saved %2, a sale of another computer"_s.arg(
                                  checkout, s.text(u"xsid"));
        }
    }
}

} // namespace invariants
