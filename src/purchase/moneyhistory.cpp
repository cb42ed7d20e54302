/*
 * Builds the list window configurations for the money records of a bill and loads the records of
 * one bill into them. Each entry of kinds names a table, its columns and its texts, and
 * makeHistory turns it into a full configuration with the same eight columns. MoneyHistoryOf keeps
 * the four results and hands them out by kind. The records have to be read with LoadMoneyRecords
 * before the window is shown, because the window does not load them itself.
 */
#include "purchase/moneyhistory.h"

using namespace Qt::StringLiterals;

namespace {

// What differs between the four kinds of record.
struct RecordKind {
    QString caption;
    QSize size;
    QString table;
    // Number, date, party, amount and bill columns with their titles.
    std::pair<QString, QString> number, date, party, amount, bill;
    GridExport exporting;
    QString printTemplate;
};

MoneyHistory makeHistory(const RecordKind& k) {
    MoneyHistory h;
    h.billColumn = k.bill.first;
    ListConfig& c = h.config;
    c.caption = k.caption;
    c.resizable = true;
    c.size = k.size;
    // The four kinds share this one query, so loading one kind's records replaces those of
    // another.
    c.data = &TDM::FDQuery8;
    c.table = k.table;
    // For the first kind this gives "select fkid,fkrq,ghs,fkje,jsr,czy,bz,rkid from ghsyfkinfo".
    // It has no condition on the bill; LoadMoneyRecords adds that.
    c.select = u"select %1,%2,%3,%4,jsr,czy,bz,%5 from %6"_s.arg(k.number.first, k.date.first, k.party.first,
                                                                 k.amount.first, k.bill.first, k.table);
    c.order = u"order by id"_s;
    c.key = k.number.first;
    const auto centred = Qt::AlignCenter;
    c.columns = {
        {.field = k.number.first,
         .title = k.number.second,
         .width = 90,
         .alignment = centred,
         .footer = GridFooter::label(u"合计："_s)},
        {.field = k.date.first,
         .title = k.date.second,
         .width = 80,
         .alignment = centred,
         .footer = GridFooter::count()},
        {.field = k.party.first, .title = k.party.second, .width = 120},
        {.field = k.amount.first,
         .title = k.amount.second,
         .width = 80,
         .alignment = centred,
         .format = u"###0.00"_s,
         .footer = GridFooter::sum()},
        {.field = u"jsr"_s, .title = u"经手人"_s, .width = 80, .alignment = centred},
        {.field = u"czy"_s, .title = u"操作员"_s, .width = 80, .alignment = centred},
        {.field = u"bz"_s, .title = u"备注"_s, .width = 150},
        {.field = k.bill.first, .title = k.bill.second, .width = 90, .alignment = centred},
    };
    c.exporting = k.exporting;
    c.printing = {k.printTemplate, u"表格内没有要打印的数据！"_s, u"    共打印记录数："_s, true};
    c.tools = {ExportTool(u"导出Excel(&E)"_s), PrintTool(u"打印(&P)"_s), Separator(), CloseTool()};
    // The bill list reads the records before the window opens.
    c.loadOnShow = false;
    return h;
}

// In the order of MoneyHistoryKind.
const RecordKind kinds[] = {
    {u"向供货商付款记录"_s,
     QSize(724, 390),
     u"ghsyfkinfo"_s,
     {u"fkid"_s, u"付款单号"_s},
     {u"fkrq"_s, u"付款日期"_s},
     {u"ghs"_s, u"供货商名称"_s},
     {u"fkje"_s, u"付款金额"_s},
     {u"rkid"_s, u"入库单号"_s},
     {.emptyMessage = u"表格内没有要导出的向供货商付款记录！"_s,
      .confirmQuestion = u"确实要导出供货商付款记录到EXCEL文件吗？"_s,
      .fileName = u"向供货商付款记录"_s},
     u"cgrk_fkinfo.rmf"_s},
    {u"供货商给我公司退款记录"_s,
     QSize(680, 391),
     u"ghsytkinfo"_s,
     {u"tkid"_s, u"退款单号"_s},
     {u"tkrq"_s, u"退款日期"_s},
     {u"ghs"_s, u"供货商名称"_s},
     {u"tkje"_s, u"退款金额"_s},
     {u"djid"_s, u"单据编号"_s},
     {.emptyMessage = u"表格内没有要导出的供货商退款记录！"_s,
      .confirmQuestion = u"确实要导出供货商给我公司退款数据到EXCEL文件吗？"_s,
      .fileName = u"供货商退款记录"_s},
     u"cgth_tkinfo.rmf"_s},
    {u"向客户收款记录"_s,
     QSize(680, 391),
     u"khyskinfo"_s,
     {u"skid"_s, u"收款单号"_s},
     {u"skrq"_s, u"收款日期"_s},
     {u"khmc"_s, u"客户名称"_s},
     {u"skje"_s, u"收款金额"_s},
     {u"xsid"_s, u"销售单号"_s},
     {.emptyMessage = u"表格内没有要导出的数据！"_s,
      .confirmQuestion = u"确实要导出向客户收款的数据记录到EXCEL文件吗？"_s,
      .fileName = u"向客户收款记录"_s},
     u"xsck_skinfo.rmf"_s},
    {u"向客户付款记录"_s,
     QSize(680, 391),
     u"khyfkinfo"_s,
     {u"fkid"_s, u"付款单号"_s},
     {u"fkrq"_s, u"付款日期"_s},
     {u"khmc"_s, u"客户名称"_s},
     {u"fkje"_s, u"付款金额"_s},
     {u"djid"_s, u"单据编号"_s},
     {.emptyMessage = u"表格内没有要导出的数据！"_s,
      .confirmQuestion = u"确实要导出向客户付款的数据记录到EXCEL文件吗？"_s,
      .fileName = u"向客户付款记录"_s},
     u"xsth_fkinfo.rmf"_s},
};

} // namespace

const MoneyHistory& MoneyHistoryOf(MoneyHistoryKind kind) {
    // Built once, on the first call, so the returned reference stays valid. The array kinds is
    // filled during start-up, so this must not be called from the initialiser of a static in
    // another file.
    static const QList<MoneyHistory> histories = [] {
        QList<MoneyHistory> all;
        for (const RecordKind& k : kinds)
            all << makeHistory(k);
        return all;
    }();
    // The enum value is the index into kinds: a new kind needs its entry at the same position, or
    // a window gets another kind's table and titles.
    return histories.at(static_cast<int>(kind));
}

bool LoadMoneyRecords(const MoneyHistory& history, const QString& billNo) {
    // The condition for receipt payments reads "rkid=?". The column name comes from kinds and the
    // bill number is bound as a value.
    return LoadGrid(history.config, {history.billColumn + u"=?"_s, {billNo}});
}
