// A developer's check that the server takes every statement the program
// runs on the file: reads the statements a run recorded (QY_SQL_TRACE) and
// prepares each, with values of the kinds recorded, on a shop on the tests'
// server; prints those the server refuses, with its reason.
//   sqlcheck TRACE
#include "support/logic/pgserver.h"
#include "kit/db/db.h"

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QRegularExpression>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        std::fprintf(stderr, "usage: sqlcheck TRACE\n");
        return 2;
    }
    QFile in(app.arguments()[1]);
    if (!in.open(QIODevice::ReadOnly))
        return 2;
    const QString info = TestServer::shared().newShop();
    int bad = 0, all = 0;
    {
        Db db(ServerAddress{info});
        static const QRegularExpression skip(
            QStringLiteral("^\\s*(create|drop|alter|begin|commit|end|rollback|savepoint|release|pragma|vacuum|attach|"
                           "detach|explain)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        QMap<QString, QStringList> byReason;
        while (!in.atEnd()) {
            const QString line = QString::fromUtf8(in.readLine()).chopped(1);
            const qsizetype tab = line.indexOf(u'\t');
            const QString kinds = line.left(tab);
            const QString sql = line.mid(tab + 1).replace(QChar(0x1f), u'\n');
            if (skip.match(sql).hasMatch())
                continue;
            QVariantList params;
            for (QChar k : kinds)
                params << (k == u'i'   ? QVariant(qlonglong(0))
                           : k == u'f' ? QVariant(0.0)
                           : k == u'n' ? QVariant()
                                       : QVariant(QString()));
            ++all;
            try {
                db.columnsOf(sql, params);
            } catch (const DbError& e) {
                ++bad;
                byReason[e.text()] << sql.simplified().left(600);
            }
        }
        for (auto it = byReason.cbegin(); it != byReason.cend(); ++it) {
            std::printf("== %s (%d)\n", qPrintable(it.key()), int(it.value().size()));
            for (const QString& s : it.value())
                std::printf("   %s\n", qPrintable(s));
        }
    }
    TestServer::shared().drop(info);
    std::printf("%d of %d statements refused\n", bad, all);
    return bad ? 1 : 0;
}
