/*
 * Builds the customer config shared by the list, the editor, the search dialog and the quick add.
 * Besides the standard tools it adds printing and two enquiry buttons, which open one window class
 * on different pages. The config is filled on the first call and stays in a function-local static,
 * so references to it remain valid.
 */
#include "masterdata/frmkhxx.h"

#include "app/logic/dm.h"
#include "masterdata/partytools.h"

using namespace Qt::StringLiterals;

namespace {

// Holds what the two enquiry buttons have in common: window class, permission, the KhBillFromMenu
// flag, the message for an empty list and the key column. Callers supply just the button name, the
// caption, the page and whether to load.
EnquiryTool enquiry(const QString& name, const QString& caption, int page, bool load) {
    return {.name = name,
            .caption = caption,
            .windowClass = u"Tfrmkhxs_bill_info"_s,
            .permission = u"tjcx_khbill"_s,
            .fromMenu = &KhBillFromMenu,
            .empty = {u"表格内没有要查询的客户数据！"_s},
            .keyColumn = u"khmc"_s,
            .page = page,
            .load = load};
}

} // namespace

const DictionaryConfig& CustomerDictionary() {
    static const DictionaryConfig config = [] {
        DictionaryConfig c;
        c.caption = u"客户信息设置"_s;
        c.table = u"khxx"_s;
        c.select = u"select id,khmc,pyjm,lxr,dh,cz,yhzh,lxdz,bz from khxx"_s;
        c.keyColumn = u"khmc"_s;
        c.entry = u"客户"_s;
        c.columns = {
            CentredColumn(u"khmc"_s, u"客户名称"_s, 130, GridFooter::label(u"合计："_s)),
            CentredColumn(u"pyjm"_s, u"拼音简码"_s, 86, GridFooter::count()),
            CentredColumn(u"lxr"_s, u"联系人"_s, 90),
            CentredColumn(u"dh"_s, u"电话"_s, 96),
            CentredColumn(u"cz"_s, u"传真"_s, 96),
            CentredColumn(u"yhzh"_s, u"银行帐号"_s, 120),
            CentredColumn(u"lxdz"_s, u"联系地址"_s, 150),
            CentredColumn(u"bz"_s, u"备注"_s, 150),
        };
        c.hint = u"双击客户所在栏进行修改，单击列表头进行排序！"_s;
        // The warehouse and unit configs leave this at its default.
        c.resizable = true;
        c.size = QSize(980, 560);
        // A pointer to the shared flag, which DictListWindow writes before makeEditor runs.
        c.addMode = &KhxxAddMode;
        // The first enquiry button opens page 0 without loading, the second page 1 with loading.
        // Both need the same permission, so a user has either both or neither.
        c.tools = StandardTools(u"导出Excel(&E)"_s,
                                {PrintTool(),
                                 MakeEnquiryTool(enquiry(u"TBtnBuyinfo"_s, u"消费情况(&I)"_s, 0, false)),
                                 MakeEnquiryTool(enquiry(u"TBtnBill"_s, u"往来帐务(&B)"_s, 1, true))});
        c.modifyEmpty = {u"表格内没有要修改的客户数据！"_s};
        c.deleteEmpty = {u"表格里没有可删除的客户数据！"_s};
        c.deleteQuestion = {u"确实要删除客户〖%1〗吗？"_s};
        // Asked twice by DictListWindow::remove, before the question and inside the transaction,
        // because business may be booked while the question stands open.
        c.deleteGuard =
            UsageGuard(CustomerUsage, u"khmc"_s,
                       {u"该客户已产生过业务，暂时不能删除！"_s, u"删除错误"_s, Msg::Icon::Error});
        c.printing = KhxxGridPrint;
        c.exporting = {
            .emptyMessage = u"表格内没有要导出的客户数据！"_s, .fileName = u"客户资料"_s, .widthAddend = 20};
        // Deferred, since the editor's constructor calls CustomerDictionary(), which must not be
        // entered again during its own initialisation.
        c.makeEditor = [] { return new Tfrmkhxx_add; };
        c.makeSearch = [](ListWindow&) { return new Tfrmkhxx_search; };

        EditorConfig& e = c.editor;
        e.addCaption = u"新增客户信息"_s;
        e.editCaption = u"修改客户信息"_s;
        // Full-width spaces pad the two-character labels to the width of four characters, so the
        // colons line up.
        e.fields = {
            {.column = u"khmc"_s, .name = u"Edtkhmc"_s, .label = u"客户名称："_s},
            {.column = u"pyjm"_s, .name = u"Edtpyjm"_s, .label = u"拼音简码："_s},
            {.column = u"lxr"_s, .name = u"Edtlxr"_s, .label = u"联 系 人："_s},
            {.column = u"dh"_s, .name = u"Edtphone"_s, .label = u"电　　话："_s},
            {.column = u"cz"_s, .name = u"Edtfax"_s, .label = u"传　　真："_s},
            {.column = u"yhzh"_s, .name = u"Edtbankid"_s, .label = u"银行帐号："_s},
            {.column = u"lxdz"_s, .name = u"Edtaddress"_s, .label = u"联系地址："_s},
            {.column = u"bz"_s, .name = u"Edtbz"_s, .label = u"备　　注："_s},
        };
        // One message serves both a new customer and a renamed one.
        const DictMessage taken{u"客户名称重复，请检查！"_s, u"提示"_s, Msg::Icon::Error};
        e.keys = {{.column = u"khmc"_s,
                   .empty = {u"请填写客户名称信息！"_s},
                   .quote = {u"客户名称中不能出现引号！"_s},
                   .addTaken = taken,
                   .editTaken = taken}};
        e.pinyinSource = u"khmc"_s;
        e.pinyinTarget = u"pyjm"_s;
        e.added = {u"客户〖%1〗信息录入成功！"_s};
        e.edited = {u"该客户资料修改成功！"_s};
        e.cascade = RenameCascadeOf(CustomerRename);

        // The same columns as the editor, but the object names differ in one place: the cz box is
        // Edtcz here and Edtfax there. Code that looks boxes up by name has to know which dialog
        // it has.
        c.search.fields = {
            {.column = u"khmc"_s, .name = u"Edtkhmc"_s, .label = u"客户名称："_s},
            {.column = u"pyjm"_s, .name = u"Edtpyjm"_s, .label = u"拼音简码："_s},
            {.column = u"lxr"_s, .name = u"Edtlxr"_s, .label = u"联 系 人："_s},
            {.column = u"dh"_s, .name = u"Edtphone"_s, .label = u"电　　话："_s},
            {.column = u"cz"_s, .name = u"Edtcz"_s, .label = u"传　　真："_s},
            {.column = u"yhzh"_s, .name = u"Edtbankid"_s, .label = u"银行帐号："_s},
            {.column = u"lxdz"_s, .name = u"Edtaddress"_s, .label = u"联系地址："_s},
            {.column = u"bz"_s, .name = u"Edtbz"_s, .label = u"备　　注："_s},
        };
        return c;
    }();
    return config;
}
