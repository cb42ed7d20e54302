/*
 * Checks how a list is printed through a report template and how that template is opened for
 * design: which message comes first when something is missing, what reaches the preview and what
 * is left in the database. Fixture tests start from a temporary program holding three customers
 * and five goods, with no templates until copyReports() or the test itself puts them there.
 * Message boxes and modal dialogs are scripted, so what a test does in a dialog is queued before
 * the call that opens it. Output is judged from the report in the open preview or from an exported
 * PDF.
 */
#include "kit/report/designcanvas.h"
#include "kit/report/report.h"
#include "kit/report/reportdesigner.h"
#include "kit/report/reportpreview.h"
#include "masterdata/gridprint.h"
#include "support/logic/pgserver.h"
#include "support/support.h"

#include <sqlcipher/sqlite3.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>

using namespace Qt::StringLiterals;

namespace {

// Qt writes a PDF's text map from the font's glyphs, and where a radical
// shares its glyph with an ideograph the radical's code point comes out
// (⼿ for 手, ⻚ for 页, ⼾ for 户); read them back as the simplified
// ideographs.
QString pdfText(const QString& pdf) {
    QProcess p;
    // The dash sends the text to standard output, so no text file is left behind.
    p.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    // An empty string stands for a tool that did not start, ran over 30 seconds or exited with an
    // error; the contains() checks of the callers then fail.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    // Radicals that lie outside the range normalized below, and 戶, which that normalization
    // yields.
    static const char16_t simplified[][2] = {{u'⻚', u'页'}, {u'⻔', u'门'}, {u'⻋', u'车'}, {u'⻉', u'贝'},
                                             {u'⻅', u'见'}, {u'⻓', u'长'}, {u'⻢', u'马'}, {u'⻛', u'风'},
                                             {u'⻜', u'飞'}, {u'⻩', u'黄'}, {u'⻬', u'齐'}, {u'⻰', u'龙'},
                                             {u'戶', u'户'}};
    QString out;
    for (QChar c : QString::fromUtf8(p.readAllStandardOutput())) {
        // The order matters: ⼾ (U+2F3E) is normalized to the traditional 戶 and the table then
        // turns that into 户, while ⻚ is outside the range and goes straight to the table.
        // Normalizing the whole text instead would also turn the full-width colon into an ASCII
        // one, and the expected labels contain it.
        QString piece = c.unicode() >= 0x2F00 && c.unicode() <= 0x2FD5
                            ? QString(c).normalized(QString::NormalizationForm_KC)
                            : QString(c);
        for (QChar& x : piece)
            for (const auto& m : simplified)
                if (x == QChar(m[0]))
                    x = QChar(m[1]);
        out += piece;
    }
    return out;
}

// customers() and goods() both read into DM->FDQuery8 and return that same data set, so a call to
// one replaces the rows behind a reference got from the other.
class GridPrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        db().exec(u"update baseset set gs_name=?"_s, {u"晴岩通讯"_s});
        const char16_t* names[] = {u"张三", u"李四", u"王五"};
        for (const char16_t* n : names)
            db().exec(u"insert into khxx (khmc, pyjm, dh) values (?, ?, ?)"_s,
                      {QString::fromUtf16(n), u"PY"_s, u"0571-1234"_s});
        // The figures are derived from i, so a row can be recognised by its numbers: item 4 is
        // SP004 with 8 in stock at a price of 1003. The tests take the ids to be 1 to 5 in this
        // order.
        for (int i = 1; i <= 5; ++i)
            db().exec(u"insert into kcxx (spbh, spmc, dw, kcsl, sj, sjtc) values (?, ?, '部', ?, ?, 1.5)"_s,
                      {u"SP00%1"_s.arg(i), u"手机%1号"_s.arg(i), i * 2, 999 + i});
    }
    Db& db() { return program.db(); }
    DataSet& customers() {
        DM->FDQuery8->open(u"select khmc,pyjm,lxr,dh,cz,yhzh,lxdz,bz from khxx order by id"_s);
        return *DM->FDQuery8;
    }
    DataSet& goods() {
        DM->FDQuery8->open(u"select id,spbh,spmc,peijian,dw,cd,bxsj,kcsl,jj,sj,pfj,zjjj,zjjhrq,"_s
                           u"cbj,kcsx,kcxx,gdtc,sjtc,lrtc,bz,pyjm,lbmc from kcxx order by id"_s);
        return *DM->FDQuery8;
    }
    QString reportDir() { return program.dir() + u"report/"_s; }

    // Declared first, so it is built before the two scripts and destroyed after them.
    TempProgram program;
    MsgScript msgs;
    ModalScript modals;
};

// The placeholder takes the file name of the template.
const QString Missing = u"找不到报表文件“%1”，重新安装软件可能会解决问题。"_s;

} // namespace

TEST_F(GridPrintTest, EmptyGridMessageComesBeforeTheTemplateCheck) {
    const GridPrint* members[] = {&KhxxGridPrint, &GhsxxGridPrint, &CkxxGridPrint,
                                  &YgxxGridPrint, &SpzlGridPrint,  &KcalertGridPrint};
    // No templates have been copied, so both calls in the loop would fail the template check too;
    // getting the empty message shows which check runs first.
    DataSet empty(db());
    for (const GridPrint* m : members) {
        SCOPED_TRACE(m->templateName.toStdString());
        msgs.clear();
        // Closes what the previous round opened, so that the first call meets a closed data set
        // again and not one that is open with no rows.
        empty.close();
        PrintGridReport(empty, *m); // closed
        empty.open(u"select * from khxx where 0"_s);
        PrintGridReport(empty, *m); // no rows
        ASSERT_EQ(msgs.shown().size(), 2);
        for (const Msg::Record& r : msgs.shown()) {
            EXPECT_EQ(r.text, m->emptyMessage);
            EXPECT_EQ(r.caption, u"提示"_s);
            EXPECT_EQ(r.icon, Msg::Icon::Information);
        }
    }
    EXPECT_TRUE(modals.opened().isEmpty());
}

TEST_F(GridPrintTest, MissingTemplateNamesTheFile) {
    // Three customers get past the empty check, which leaves the missing template as the reason.
    PrintGridReport(customers(), KhxxGridPrint);
    ASSERT_EQ(msgs.shown().size(), 1);
    EXPECT_EQ(msgs.last().text, u"找不到报表文件“khxx.rmf”，重新安装软件可能会解决问题。"_s);
    EXPECT_EQ(msgs.last().caption, u"报表文件丢失"_s);
    EXPECT_EQ(msgs.last().icon, Msg::Icon::Warning);
    EXPECT_TRUE(modals.opened().isEmpty());
}

TEST_F(GridPrintTest, PrintsTheRowsWithCompanyAndCount) {
    program.copyReports();
    const QString pdf = program.dir() + u"khxx.pdf"_s;
    // Queued first because the preview opens and is dealt with inside PrintGridReport. The report
    // is read and exported here, while the dialog that holds it is open.
    modals.then([&](QDialog& d) {
        Report& r = dynamic_cast<ReportPreview&>(d).report();
        EXPECT_EQ(r.memoText(u"Meo_Name"), u"制表单位：晴岩通讯"_s);
        // SetUp inserted three customers; the leading blanks belong to the label.
        EXPECT_EQ(r.memoText(u"Meo_hj"), u"    共打印记录数：3"_s);
        r.exportPdf(pdf);
    });
    PrintGridReport(customers(), KhxxGridPrint);
    // The streamed part is evaluated when the expectation fails, so last() is not called on an
    // empty list of messages.
    EXPECT_TRUE(msgs.shown().isEmpty()) << msgs.last().text.toStdString();
    EXPECT_EQ(modals.opened(), QStringList{u"ReportPreview"_s});
    // The memos checked in the preview cover the filled-in labels; the PDF text shows that the
    // customer rows reach the page as well.
    const QString text = pdfText(pdf);
    for (const QString& s : {u"客户资料列表"_s, u"制表单位：晴岩通讯"_s, u"客户名称"_s, u"张三"_s, u"李四"_s,
                             u"王五"_s, u"0571-1234"_s, u"共打印记录数：3"_s})
        EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();
}

TEST_F(GridPrintTest, ATemplateWithoutAMemoStillPrintsTheOther) {
    QDir().mkpath(reportDir());
    QFile f(reportDir() + u"kcalert.rmf"_s);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One memo and a data band without any, so the five goods print no text and the page holds the
    // label alone. The memo is spelled in capitals here and Meo_Name elsewhere, so it has to be
    // found regardless of case; if it were not, the page would show x.
    f.write(u"[band title]\n[memo MEO_NAME]\nrect = 10 0 100 6\ntext = x\n[band masterdata]\n[end]\n"_s.toUtf8());
    f.close();
    db().exec(u"update baseset set gs_name=null"_s);
    DM->FDQuery1->open(u"select spbh,spmc,peijian,dw,cd,kcsl,kcsx,kcxx from kcxx"_s);
    modals.then([&](QDialog& d) {
        Report& r = dynamic_cast<ReportPreview&>(d).report();
        // The record count has no memo to go into, and the print has to carry on without it.
        EXPECT_FALSE(r.hasMemo(u"Meo_hj"));
        // No company name: the label alone.
        EXPECT_EQ(r.pageText(0), u"制表单位："_s);
    });
    PrintGridReport(*DM->FDQuery1, KcalertGridPrint);
    EXPECT_TRUE(msgs.shown().isEmpty());
    EXPECT_EQ(modals.opened(), QStringList{u"ReportPreview"_s});
}

TEST_F(GridPrintTest, PrintSelectedCopiesTheSelectionInOrder) {
    program.copyReports();
    // Stands for the rows of an earlier print; the three rows found below mean that it was cleared
    // out.
    db().exec(u"insert into kcxx_temp (spbh) values ('OLD')"_s);
    DataSet& list = goods();
    const QString pdf = program.dir() + u"spzl.pdf"_s;
    modals.then([&](QDialog& d) {
        Report& r = dynamic_cast<ReportPreview&>(d).report();
        EXPECT_TRUE(r.memoText(u"Meo_hj").endsWith(u'3'));
        r.exportPdf(pdf);
    });
    // These are ids in the order of selection, not in the order of the list, so kcxx_temp must
    // come out as SP004, SP001, SP003.
    PrintSelectedGoods(list, {4, 1, 3});
    EXPECT_TRUE(msgs.shown().isEmpty()) << msgs.last().text.toStdString();
    Result copied = db().query(u"select * from kcxx_temp order by id"_s);
    ASSERT_EQ(copied.size(), 3);
    EXPECT_EQ(copied.rows[0].text(u"spbh"), u"SP004"_s);
    EXPECT_EQ(copied.rows[1].text(u"spbh"), u"SP001"_s);
    EXPECT_EQ(copied.rows[2].text(u"spbh"), u"SP003"_s);
    // Item 4 as SetUp made it: 4 * 2 in stock, and 999 + 4 as the price.
    EXPECT_EQ(copied.rows[0].integer(u"kcsl"), 8);
    EXPECT_EQ(copied.rows[0].money(u"sj"), Currency(1003));
    // The cursor of the list ends on the last id passed.
    EXPECT_EQ(list.currentRow().integer(u"id"), 3);
    const QString text = pdfText(pdf);
    // Item 2 was not selected, which tells a print of the selection from a print of the whole
    // list.
    EXPECT_TRUE(text.contains(u"手机4号"_s) && text.contains(u"手机1号"_s) && !text.contains(u"手机2号"_s));
    EXPECT_TRUE(text.contains(u"1003.00"_s) && text.contains(u"1.50%"_s)) << text.toStdString();
    // indexOf gives -1 for a missing text, which would pass as coming first; the contains() checks
    // above rule that out.
    EXPECT_TRUE(text.indexOf(u"手机4号"_s) < text.indexOf(u"手机1号"_s));
}

TEST_F(GridPrintTest, PrintSelectedChecksInOrder) {
    DataSet empty(db());
    // The list is closed and the template is missing at the same time, and the list is what gets
    // reported.
    PrintSelectedGoods(empty, {1});
    EXPECT_EQ(msgs.last().text, u"表格内没有要打印的商品数据！"_s);
    // Now there are rows and one is selected, so the missing template is the reason left.
    PrintSelectedGoods(goods(), {1});
    EXPECT_EQ(msgs.last().text, Missing.arg(u"spzl.rmf"_s));
    program.copyReports();
    // With rows and template both present, an empty selection is refused for its own sake.
    PrintSelectedGoods(goods(), {});
    EXPECT_EQ(msgs.last().text, u"请在表格内选择要打印的行！"_s);
    EXPECT_EQ(msgs.last().icon, Msg::Icon::Warning);
    // One message for each call: a refusal ends the print and no second reason is reported after
    // it.
    EXPECT_EQ(msgs.shown().size(), 3);
    EXPECT_TRUE(modals.opened().isEmpty());
}

TEST_F(GridPrintTest, PrintSelectedRollsTheCopyBackOnError) {
    QDir().mkpath(reportDir());
    QFile f(reportDir() + u"spzl.rmf"_s);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file exists, so the check for a missing template passes and the print fails on the
    // unknown band name instead.
    f.write("[band nonsense]\n");
    f.close();
    db().exec(u"insert into kcxx_temp (spbh) values ('OLD')"_s);
    PrintSelectedGoods(goods(), {1, 2});
    ASSERT_EQ(msgs.shown().size(), 1);
    EXPECT_EQ(msgs.last().icon, Msg::Icon::Error);
    EXPECT_TRUE(msgs.last().text.contains(u"未知的栏目"_s));
    // The table must hold its earlier row and neither of the two selected goods, with no
    // transaction left open behind the error.
    Result left = db().query(u"select spbh from kcxx_temp"_s);
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.rows[0].text(u"spbh"), u"OLD"_s);
    EXPECT_FALSE(db().inTransaction());
}

// A selected goods item that another computer deleted after the list was
// read: the print is refused naming it, where fewer rows printed than were
// selected without a word; kcxx_temp keeps what it held.
TEST_F(GridPrintTest, PrintSelectedRefusesAGoodsItemDeletedMeanwhile) {
    program.copyReports();
    // Read before the delete below, so the list still shows SP002 after the table has lost it.
    DataSet& rows = goods();
    db().exec(u"insert into kcxx_temp (spbh) values ('OLD')"_s);
    db().exec(u"delete from kcxx where spbh='SP002'"_s);
    // Rows 0 and 1 are SP001, which still exists, and SP002; one missing item is enough to refuse
    // the whole print.
    PrintSelectedGoods(rows, {rows.row(0).integer(u"id"), rows.row(1).integer(u"id")});
    ASSERT_EQ(msgs.shown().size(), 1);
    EXPECT_EQ(msgs.last().text,
              u"选中的商品〖SP002〗已被其他电脑删除，没有打印。请刷新商品列表后重新选择要打印的行。"_s);
    EXPECT_EQ(msgs.last().icon, Msg::Icon::Warning);
    EXPECT_TRUE(modals.opened().isEmpty());
    Result left = db().query(u"select spbh from kcxx_temp"_s);
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.rows[0].text(u"spbh"), u"OLD"_s);
    EXPECT_FALSE(db().inTransaction());
}

// The cases with neither permission nor template settle the order: the goods catalogue then
// reports the template, the stock alert the permission.
TEST(GridPrint, DesignEntriesCheckInTheirOrder) {
    struct Case {
        const ReportDesign* member;
        bool permitted;
        bool present;
        QString message; // empty: the designer opens
    } cases[] = {
        // Goods catalogue: template first.
        {&SpzlReportDesign, false, false, Missing.arg(u"spzl.rmf"_s)},
        {&SpzlReportDesign, false, true, u"对不起，您没有这个权限！"_s},
        {&SpzlReportDesign, true, false, Missing.arg(u"spzl.rmf"_s)},
        {&SpzlReportDesign, true, true, {}},
        // Stock alert: permission first.
        {&KcalertReportDesign, false, false, u"对不起，您没有这个权限！"_s},
        {&KcalertReportDesign, true, false, Missing.arg(u"kcalert.rmf"_s)},
        {&KcalertReportDesign, true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.member->templateName + (c.permitted ? u" permitted"_s : u" refused"_s) +
                      (c.present ? u" present"_s : u" missing"_s))
                         .toStdString());
        // Built anew for each case, as a withdrawn permission or copied templates would otherwise
        // carry over into the next one.
        TempProgram fresh;
        MsgScript m;
        ModalScript dialogs;
        // The permission is the name of a column, which SQL cannot take as a bound value, so it is
        // put into the statement, while the operator is bound. The permitted cases rely on the
        // column being set in a new program.
        if (!c.permitted)
            fresh.db().exec(u"update operator set %1=0 where czy=?"_s.arg(c.member->permission),
                            {CurrentOperator});
        if (c.present)
            fresh.copyReports();
        DesignReportTemplate(*c.member);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(m.shown().isEmpty());
            EXPECT_EQ(dialogs.opened(), QStringList{u"ReportDesigner"_s});
        } else {
            ASSERT_EQ(m.shown().size(), 1);
            EXPECT_EQ(m.last().text, c.message);
            // A missing template has a caption of its own; a refused permission comes under the
            // general one.
            EXPECT_EQ(m.last().caption,
                      c.message == Missing.arg(c.member->templateName) ? u"报表文件丢失"_s : u"提示"_s);
            EXPECT_TRUE(dialogs.opened().isEmpty());
        }
    }
}

// Another computer has the file to itself past the busy timeout: the design
// entry's permission and the print's company name are not read, which is
// said as the reading that waited, and neither the designer nor a preview opens.
TEST_F(GridPrintTest, ABusyFileAtAPrintOrDesignEntrySaysWhatWasNotDone) {
    if (OnTestServer())
        GTEST_SKIP() << "the file's locks: on a server a save holds no reading off";
    program.copyReports();
    DataSet& rows = customers();
    // A data set of its own, because rows already refers to FDQuery8 and goods() would read over
    // it. Both lists are read before the lock is taken, so what remains to be held off is the
    // reading the entries do themselves.
    DataSet goodsRows(db());
    goodsRows.open(u"select id, spbh, spmc from kcxx order by id"_s);
    Db other(db().path(), DatabasePassword());
    // A tenth of a second, so that each entry gives up quickly.
    sqlite3_busy_timeout(db().handle(), 100);
    // Exclusive, because the entries are to be stopped at a read; a transaction that has merely
    // reserved the right to write still lets others read.
    other.exec(u"BEGIN EXCLUSIVE"_s);
    const QString notPrinted = u"另一台电脑正在保存数据，数据库忙，报表没有打印。请稍后再打印一次。"_s;
    const struct {
        std::function<void()> entry;
        QString said;
    } cases[] = {
        {[] { DesignReportTemplate(KcalertReportDesign); }, BusyTexts::Reading},
        {[] { DesignReportTemplate(SpzlReportDesign); }, BusyTexts::Reading},
        {[&] { PrintGridReport(rows, KhxxGridPrint); }, notPrinted},
        {[&] { PrintSelectedGoods(goodsRows, {1, 2}); }, notPrinted},
    };
    for (const auto& c : cases) {
        msgs.clear();
        c.entry();
        ASSERT_EQ(msgs.shown().size(), 1);
        EXPECT_EQ(msgs.last().text, c.said);
        EXPECT_EQ(msgs.last().caption, u"提示"_s);
        EXPECT_EQ(msgs.last().icon, Msg::Icon::Warning);
    }
    other.exec(u"ROLLBACK"_s);
    EXPECT_TRUE(modals.opened().isEmpty());
}

TEST_F(GridPrintTest, DesignerOpenedFromTheEntryEditsTheShippedTemplate) {
    program.copyReports();
    modals.then([&](QDialog& d) {
        auto& designer = dynamic_cast<ReportDesigner&>(d);
        // The goods columns are offered for insertion.
        EXPECT_GE(Find<QComboBox>(&d, u"CmbField"_s)->findData(u"[spmc]"_s), 0);
        // The new memo goes into the selected band, which the check on the title band at the end
        // depends on.
        designer.canvas()->select(0); // the title band
        Click(Find(&d, u"BtnAddMemo"_s));
        Type(Find(&d, u"EdtMemoText"_s), u"联系电话：0571-88888888"_s);
        Click(Find(&d, u"BtnSave"_s));
    });
    // The handler above runs during this call. The goods list is passed along so that its columns,
    // spmc among them, can be offered.
    DesignReportTemplate(SpzlReportDesign, nullptr, &goods());
    // Loaded again from disk, so the saved file is checked and not what the designer held. The
    // pointer m leads into saved, which has to outlive it.
    ReportTemplate saved = ReportTemplate::load(reportDir() + u"spzl.rmf"_s);
    const Memo* m = saved.findMemo(u"Memo1");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->text, u"联系电话：0571-88888888"_s);
    EXPECT_TRUE(saved.band(BandKind::Title)->memos.contains(*m));
    EXPECT_TRUE(msgs.shown().isEmpty());
}

// A text far too long for its memo prints its start and "…" on the list,
// the company name and a goods name alike, where the page was once refused
// as too heavy. A page too heavy to print still names what to shorten,
// where the words once sent the operator to the report designer: a goods
// name by its row, its column and its start. The stock list's goods name
// wraps in a box of one line, as on the other enquiry lists.
TEST_F(GridPrintTest, ATextTooLongToPrintIsCutWithASignOrNamed) {
    program.copyReports();
    const GridPrint stock{u"kctj.rmf"_s, u"表格内没有要打印的数据！"_s, u"    单据总数："_s, true};
    // A case with a cutMemo is expected to print, one without to be refused with the words in
    // says. Cases that give no number of goods use the five from SetUp.
    const struct {
        const char* name;
        const GridPrint* member;
        QString change;
        QString value;
        QString cutMemo; // the memo that prints the text's start and "…"; none: refused
        QString says = {};
        int goods = 5;
    } cases[] = {
        {"a company name of a million characters", &stock, u"update baseset set gs_name=?"_s,
         QString(1000000, u'晴'), u"Meo_Name"_s},
        {"goods names of 100,000 characters", &stock, u"update kcxx set spmc=?"_s, QString(100000, u'长'),
         u"MemoData2"_s},
        // Stretching with its text, each name goes on over a thousand pages.
        {"twenty goods names of a million characters on the goods list", &SpzlGridPrint,
         u"update kcxx set spmc=?"_s, QString(1000000, u'长'), {},
         u"报表太大（超过 10000 页），无法预览和打印："
         u"第 1 行“商品名称”一栏的“长长长长长长长长长长……”（文本框“MemoData2”）有 1000000 个字。请把它改短后再试。"_s,
         20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Tops the goods up to what the case needs: from 5 to 20, i runs from 5 to 19 and adds
        // SP105 to SP119. They get their names from the update below.
        for (int i = int(db().first(u"select count(*) as n from kcxx"_s)->integer(u"n")); i < c.goods; ++i)
            db().exec(u"insert into kcxx (spbh, dw) values (?, '部')"_s,
                      {u"SP1%1"_s.arg(i, 2, 10, QChar(u'0'))});
        // Short texts are put back first, or the long ones of one case would still be there in the
        // next.
        db().exec(u"update baseset set gs_name='晴岩通讯'"_s);
        db().exec(u"update kcxx set spmc='手机' || id || '号'"_s);
        db().exec(c.change, {c.value});
        msgs.clear();
        // opened() keeps growing over the cases, so its size before the print marks where the
        // dialogs of this case begin.
        const qsizetype opened = modals.opened().size();
        int cut = 0;
        if (!c.cutMemo.isEmpty())
            modals.then([&](QDialog& d) {
                // Looks through the first page for the memo by name. The matches are counted
                // because a loop that found none would pass without having checked anything.
                for (const PageItem& item : dynamic_cast<ReportPreview&>(d).report().pages()[0].items)
                    if (item.style.name == c.cutMemo) {
                        EXPECT_TRUE(item.text.endsWith(u"晴…"_s) || item.text.endsWith(u"长…"_s))
                            << item.text.left(100).toStdString();
                        EXPECT_LT(item.text.size(), 1000);
                        ++cut;
                    }
            });
        DM->FDQuery8->open(u"select spbh,spmc,peijian,dw,cd,kcsl,cbj from kcxx order by id"_s);
        PrintGridReport(*DM->FDQuery8, *c.member);
        if (!c.cutMemo.isEmpty()) {
            EXPECT_TRUE(msgs.shown().isEmpty()) << msgs.last().text.toStdString();
            EXPECT_EQ(modals.opened().mid(opened), QStringList{u"ReportPreview"_s});
            EXPECT_GT(cut, 0);
            // What follows is for a print that is refused.
            continue;
        }
        // With each name running to over a thousand pages, twenty of them pass the 10000 pages
        // given in the message, which names the first row although the others are just as long.
        ASSERT_EQ(msgs.shown().size(), 1);
        EXPECT_EQ(msgs.last().text.toStdString(), c.says.toStdString());
        EXPECT_EQ(modals.opened().size(), opened);
    }
}
