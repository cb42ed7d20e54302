/*
 * Lays out the checkout ticket in code, fills it from the settings row and the sale, and hands it
 * to the print system under a title that lets it be found again. The fixed memos are filled by
 * name, while the goods lines come from the dataset through bracketed fields. Failures are turned
 * into messages that say what happened and what the cashier can do. The last part lists held
 * tickets that could not be settled and explains how to deal with each by hand.
 */
#include "sales/salesticket.h"

#include "kit/db/dataset.h"
#include "kit/os/printsystem.h"
#include "sales/logic/ticketsettings.h"

using namespace Qt::StringLiterals;

namespace {

// A plain aggregate, so that the layout can be written as a table: a row may stop after its text
// and then gets 9 points and no number format.
struct TicketMemo {
    const char16_t* name;
    double left, top, width, height;
    const char16_t* text; // design text; the Meo_ memos are filled at print
    double points = 9;
    const char16_t* format = u"";
};

// Turns table rows into report memos. The texts are copied into QStrings here, so the pointers in
// the rows need to live no longer than the call.
Band band(BandKind kind, double height, std::initializer_list<TicketMemo> memos) {
    Band b;
    b.kind = kind;
    b.height = height;
    for (const TicketMemo& t : memos) {
        Memo m;
        m.name = QString::fromUtf16(t.name);
        m.rect = QRectF(t.left, t.top, t.width, t.height);
        m.font.family = u"宋体"_s;
        m.font.size = t.points;
        m.text = QString::fromUtf16(t.text);
        m.format = QString::fromUtf16(t.format);
        // Every box of the ticket is one line high: a text that does not
        // fit (a long goods name) is cut to the box on its line, never
        // broken into lines that the box shows halves of.
        m.wrap = false;
        b.memos << m;
    }
    return b;
}

} // namespace

ReportTemplate SalesTicketLayout() {
    const QString equals(31, u'='), dashes(31, u'-');
    // These point into the buffers of the two strings above, which must stay alive and unchanged
    // until the bands are built.
    const auto eq = reinterpret_cast<const char16_t*>(equals.utf16());
    const auto dash = reinterpret_cast<const char16_t*>(dashes.utf16());
    ReportTemplate t;
    t.title = u"手机销售小票打印"_s;
    // A 58 mm roll without margins: the boxes carry their own left offset of 4.2, and the widest
    // end at 54.5, so nothing reaches the edge.
    t.page.size = QSizeF(58, 297);
    t.page.margins = QMarginsF(0, 0, 0, 0);
    // Offsets count from the top of each band. A goods line takes three rows, at 0, 5.3 and 10.6;
    // the last is 4.8 high and ends at 15.4, inside the band's 15.9. A taller or additional row
    // needs a higher band too.
    t.bands = {
        band(BandKind::PageHeader, 23.8,
             {{u"Meo_title", 4.2, 1.1, 50.0, 4.8, u"", 14},
              {u"Meo_title2", 4.2, 6.9, 50.0, 4.8, u"", 11},
              {u"Memo2", 4.2, 11.6, 50.0, 1.6, eq},
              {u"Meo_date1", 4.2, 13.2, 14.8, 4.8, u"销售单号:"},
              {u"Meo_xsdh", 19.5, 13.2, 35.0, 4.8, u""},
              {u"Memo4", 4.2, 18.5, 14.8, 4.8, u"客户名称:"},
              {u"Meo_khmc", 19.5, 18.5, 35.0, 4.8, u""}}),
        // The dashed rules are as tall as the "=" ones: in a lower box no
        // line of text shows, and the rule printed as an ellipsis.
        band(BandKind::ColumnHeader, 8.0,
             {{u"Memo7", 4.2, 0.0, 50.0, 1.6, dash},
              {u"Memo5", 4.2, 1.6, 49.9, 4.8, u"商品名称  单价  数量 金额"},
              {u"Memo9", 4.2, 6.4, 50.0, 1.6, dash}}),
        band(BandKind::MasterData, 15.9,
             {{u"Memo1", 4.2, 0.0, 49.9, 4.8, u"[spmc]"},
              {u"Memo11", 10.7, 5.3, 16.8, 4.8, u"[dj]", 9, u"0.00"},
              {u"Memo15", 28.6, 5.3, 7.3, 4.8, u"[sl]"},
              {u"Memo14", 36.7, 5.3, 17.2, 4.8, u"[zje]", 9, u"0.00"},
              {u"Memo17", 4.2, 10.6, 9.0, 4.8, u"串号:"},
              {u"Memo16", 12.6, 10.6, 41.9, 4.8, u"[ch_id]"}}),
        band(BandKind::ColumnFooter, 55.0,
             {{u"Memo3", 4.2, 0.0, 50.0, 1.6, dash},
              {u"Meo_hjxf", 4.2, 1.6, 50.0, 4.8, u""},
              {u"Meo_xf_and_zl", 4.2, 6.9, 50.0, 4.8, u""},
              {u"Memo6", 4.2, 11.6, 50.0, 1.6, eq},
              {u"Memo8", 4.2, 13.8, 11.6, 4.8, u"操作员:"},
              {u"Meo_czy", 16.3, 13.8, 37.7, 4.8, u""},
              {u"Meo_jsr1", 4.2, 19.1, 11.6, 4.8, u"经办人:"},
              {u"Meo_jsr", 16.3, 19.1, 37.7, 4.8, u""},
              {u"Meo_date", 4.2, 24.3, 50.0, 4.8, u""},
              {u"Meo_endstr1", 4.2, 29.6, 50.0, 4.8, u"", 10},
              {u"Meo_endstr2", 4.2, 34.9, 50.0, 4.8, u"", 10},
              {u"Memo10", 4.2, 40.2, 50.0, 8.2, u".\n."}}),
    };
    return t;
}

// Each memo name must match one in the layout. The goods lines are not copied into memos: the
// report gets the address of the dataset.
Report SalesTicketReport(Db& db, const SalesTicket& ticket, const DataSet& lines) {
    Report report(SalesTicketLayout());
    const TicketSettings settings = ReadTicketSettings(db);
    report.setMemo(u"Meo_title", settings.title1);
    report.setMemo(u"Meo_title2", settings.title2);
    report.setMemo(u"Meo_endstr1", settings.end1);
    report.setMemo(u"Meo_endstr2", settings.end2);
    report.setMemo(u"Meo_xsdh", ticket.saleNo);
    report.setMemo(u"Meo_khmc", ticket.customer.trimmed());
    // With 3 pieces and 2999.00 due this prints 消费3项,合计：2999.00. The amounts arrive as text
    // already formatted, so paper and screen agree.
    report.setMemo(u"Meo_hjxf", u"消费%1项,合计：%2"_s.arg(ticket.quantity).arg(ticket.due));
    report.setMemo(u"Meo_xf_and_zl",
                   u"付款金额:%1,找零:%2"_s.arg(ticket.tendered.toString2(), ticket.change));
    report.setMemo(u"Meo_czy", ticket.cashier);
    report.setMemo(u"Meo_jsr", ticket.handler.trimmed());
    report.setMemo(u"Meo_date", u"出单时间："_s + ticket.clock);
    report.setDataSet(&lines);
    return report;
}

// Measures against the real layout, so a change to a box's width or font there carries over to
// this result. The printer name passes through unchanged.
TicketSettings TicketTextsThatPrint(const TicketSettings& settings) {
    const ReportTemplate layout = SalesTicketLayout();
    const auto fit = [&](QStringView memo, const QString& text) {
        // The result of findMemo is dereferenced unchecked: renaming one of these four memos in
        // the layout means renaming it here.
        return CutToMemoWidth(*layout.findMemo(memo), text);
    };
    TicketSettings out = settings;
    out.title1 = fit(u"Meo_title", settings.title1);
    out.title2 = fit(u"Meo_title2", settings.title2);
    out.end1 = fit(u"Meo_endstr1", settings.end1);
    out.end2 = fit(u"Meo_endstr2", settings.end2);
    return out;
}

QString TicketPrinter(Db& db) {
    // Trimmed on reading too, so a column holding just blanks counts as empty and selects the
    // default printer.
    return ReadTicketSettings(db).printer.trimmed();
}

namespace {

// A figure too long for its box on the ticket, as the cashier is told it:
// the till has no designer to widen the box, so the figure of the sale is
// named with what to change in it.
QString figureTooLongText(const FigureTooWide& e, const DataSet& lines) {
    // Keyed by the memo names of the layout, giving the words the cashier knows. A box missing
    // here still gets a message, with the general word used below.
    static const QHash<QString, QString> figures = {{u"Memo11"_s, u"单价"_s},
                                                    {u"Memo15"_s, u"数量"_s},
                                                    {u"Memo14"_s, u"金额"_s},
                                                    {u"Memo16"_s, u"串号"_s},
                                                    {u"Meo_hjxf"_s, u"消费项数和合计"_s},
                                                    {u"Meo_xf_and_zl"_s, u"付款金额和找零"_s}};
    const QString figure = figures.value(e.memo, u"文字"_s);
    // Tells a figure on a goods line from one in the ticket's footer. The check also guards the
    // row access below.
    const bool line = e.row >= 0 && e.row < lines.rowCount();
    // Rows count from 0 in the dataset and from 1 for the cashier: row 0 becomes 第 1 行. For a
    // figure outside the goods lines this stays empty and drops out of the sentence.
    const QString where =
        line ? u"第 %1 行商品“%2”的"_s.arg(e.row + 1).arg(lines.row(e.row).value(u"spmc"_s).toString())
             : QString();
    // The placeholders are filled in one call, so a percent sign in a goods name or figure is not
    // taken for another placeholder. The last one depends on the place: shrink the figure on that
    // line, or split the sale.
    return u"小票打印失败，本单没有保存：小票只有 %1 毫米宽，印不下%2%3“%4”。%5；"
           u"也可以按 F1 去掉“是否打印小票”的勾，不打印小票结账。"_s.arg(
               QString::number(SalesTicketLayout().page.size.width()), where, figure, e.text,
               line ? u"请把这一行的%1改小，分成几单结账"_s.arg(figure) : u"请分成几单结账"_s);
}

} // namespace

QString PrintSalesTicket(Db& db, const SalesTicket& ticket, const DataSet& lines, const QString& printer,
                         const QString& title) {
    Report report = SalesTicketReport(db, ticket, lines);
    // The print job's title names this checkout, so that a till that ended
    // before it learned the job's id finds it in the queue again.
    report.layout().title = title;
    // PrintSystemError is handled ahead of ReportError, its base class; in the other order its
    // queue state would never be looked at.
    try {
        return report.printDirectHeld(printer);
    } catch (const PrintSystemError& e) {
        // A separate type, because here failure does not mean that no ticket exists: the job may
        // sit in the queue and still has to be dealt with.
        if (e.jobMayBeQueued())
            throw TicketMayBeQueued(TicketNotPrintedText(e).toStdString());
        throw ReportError(TicketNotPrintedText(e));
    } catch (const FigureTooWide& e) {
        // Needs the goods lines as well as the error, to name the article whose figure does not
        // fit.
        throw ReportError(figureTooLongText(e, lines));
    } catch (const ReportError& e) {
        throw ReportError(TicketNotPrintedText(e));
    }
}

QString TicketNotPrintedText(const ReportError& e) {
    // Null for an ordinary report error, which then keeps the general advice and supplies its own
    // text as the cause.
    const auto* failure = dynamic_cast<const PrintSystemError*>(&e);
    const QString settings = u"“小票打印参数设置”"_s;
    QString advice = u"请检查小票打印机和%1；仍然不行，请联系系统管理员"_s.arg(settings);
    if (failure) {
        // There is no default branch: a kind of trouble not listed keeps the general advice set
        // above.
        switch (failure->trouble()) {
        case PrintTrouble::NotRunning:
            advice = u"请启动打印服务（或重新启动电脑）后再结账"_s;
            break;
        case PrintTrouble::NotAnswering:
            advice = u"请重新启动打印服务（或重新启动电脑）后再结账"_s;
            break;
        case PrintTrouble::NoSuchPrinter:
            advice = u"请在%1里检查小票打印机的名称，并确认打印服务在运行"_s.arg(settings);
            break;
        case PrintTrouble::NoDefaultPrinter:
            advice = u"请在%1里选择小票打印机，或在系统里设一台默认打印机"_s.arg(settings);
            break;
        case PrintTrouble::NotAccepting:
            advice = u"请在打印机设置里让它接受任务，或在%1里改用别的打印机"_s.arg(settings);
            break;
        case PrintTrouble::Forbidden:
            advice = u"请联系系统管理员在打印系统里给予权限，或在%1里改用别的打印机"_s.arg(settings);
            break;
        case PrintTrouble::NotInstalled:
            advice = u"请联系系统管理员安装打印系统"_s;
            break;
        case PrintTrouble::CommandFailed:
        case PrintTrouble::Refused:
            advice = u"请再结账一次；仍然不行，请联系系统管理员检查打印系统"_s;
            break;
        }
    }
    return u"小票打印失败，本单没有保存：%1%2；也可以按 F1 去掉“是否打印小票”的勾，不打印小票结账。"_s.arg(
        failure ? failure->happened() : e.text(), advice);
}

// Bundles the print system's functions behind one struct, so the code that settles tickets depends
// on these three calls alone.
HeldJobs TicketJobs() {
    const auto list = [] {
        QList<ListedJob> jobs;
        // Asks the queue afresh at each call and keeps just id and title.
        for (const QueuedPrintJob& j : ListPrintJobs())
            jobs.append({j.id, j.title});
        return jobs;
    };
    return {ReleasePrintJob, CancelPrintJob, list};
}

namespace {

// One paragraph per ticket between a heading and a closing line. A ticket can match several jobs,
// so the ids are collected first and named together.
QString unclearTicketsText(const QList<UnclearTicket>& tickets) {
    QStringList lines{u"下面的小票还暂停在打印队列里没有打印，本机也不会再自动打印或取消它："
                      u"打印系统列出的任务名称太短，认不出是哪一单的小票。"_s};
    for (const UnclearTicket& t : tickets) {
        QStringList ids, heads;
        for (const ListedJob& j : t.jobs) {
            ids << j.id;
            // As the list shows it: cut by bytes, perhaps within a character.
            QString head = j.title.trimmed();
            // A cut inside a character decodes to one or more replacement marks at the end; they
            // are dropped, as the cashier could not find them in the queue.
            while (head.endsWith(QChar::ReplacementCharacter))
                head.chop(1);
            // Equal beginnings are kept once, so two jobs with the same cut title still count as
            // one in the test below.
            if (!head.isEmpty() && !heads.contains(head))
                heads << head;
        }
        QString job = u"打印任务 "_s + ids.join(u"、"_s);
        // The beginning is quoted when the jobs share a single one; with none or several the ids
        // have to do.
        if (heads.size() == 1)
            job += u"（名称以“%1”开头）"_s.arg(heads.front());
        const QString where =
            u"请打开系统的打印队列，在%1里找到%2，"_s.arg(PrinterCaption(t.note.printer), job);
        // Both sentences take the bill number and then the place, so one arg call serves either.
        // The advice is opposite: a saved sale's ticket may print, an unsaved one's must be
        // cancelled.
        lines << (t.saleSaved ? u"· 销售单 %1 已经保存：%2让它继续打印；不要这张小票时把它取消。"_s
                              : u"· 单号 %1 的销售没有保存：%2把它取消，不要打印。"_s)
                     .arg(t.note.billNo, where);
    }
    lines << u"打印或取消以后就不再提示；不会操作时请联系系统管理员。"_s;
    return lines.join(u'\n');
}

// These have no job id to point to. A saved sale is sent to the ordinary reprint; for an unsaved
// one the job title is rebuilt from computer and checkout, so the cashier can recognise the job if
// it turns up.
QString unlistedTicketsText(const QList<UnlistedTicket>& tickets, const QString& computer) {
    QStringList lines{u"下面的小票在打印队列里找不到，本机不会再自动打印或取消它："_s};
    for (const UnlistedTicket& t : tickets)
        lines << (t.saleSaved
                      ? u"· 销售单 %1 已经保存：小票如果没有打印出来，请在“销售出库单管理”里选中这一单，"
                        u"用“报表打印”里的“打印单个销售单”打印给顾客。"_s.arg(t.note.billNo)
                      : u"· 单号 %1 的销售没有保存，不打印小票：%2的打印队列里如果出现名称以“%3”开头的打印任务，"
                        u"请把它取消。"_s.arg(t.note.billNo, PrinterCaption(t.note.printer),
                                              TicketJobTitle(computer, t.note.checkout)));
    lines << u"这些小票以后不再提示；不会操作时请联系系统管理员。"_s;
    return lines.join(u'\n');
}

} // namespace

// Empty when both lists are empty, which tells the caller there is nothing to show. Otherwise the
// groups are parted by a blank line.
QString HeldTicketsText(const SettledTickets& settled, const QString& computer) {
    QStringList parts;
    if (!settled.unclear.isEmpty())
        parts << unclearTicketsText(settled.unclear);
    if (!settled.unlisted.isEmpty())
        parts << unlistedTicketsText(settled.unlisted, computer);
    return parts.join(u"\n\n"_s);
}
