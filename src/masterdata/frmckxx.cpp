/*
 * Builds the warehouse config that the list, the editor, the search dialog and the quick add
 * share. A lambda fills it on the first call; the function-local static then keeps it until the
 * program ends, so the references those windows hold stay valid.
 */
#include "masterdata/frmckxx.h"

#include "app/logic/dm.h"
#include "masterdata/partytools.h"

using namespace Qt::StringLiterals;

const DictionaryConfig& WarehouseDictionary() {
    static const DictionaryConfig config = [] {
        DictionaryConfig c;
        c.caption = u"仓库信息设置"_s;
        c.table = u"ckxx"_s;
        // The id is read with the rows but has no entry in c.columns, so the config gives it no
        // grid column.
        c.select = u"select id,ckmc,pyjm,fzr,lxdh,bz from ckxx"_s;
        // DictListWindow::remove takes the name for its question and its busy text from this
        // column.
        c.keyColumn = u"ckmc"_s;
        c.entry = u"仓库"_s;
        c.columns = {
            CentredColumn(u"ckmc"_s, u"仓库名称"_s, 130, GridFooter::label(u"合计："_s)),
            CentredColumn(u"pyjm"_s, u"拼音简码"_s, 90, GridFooter::count()),
            CentredColumn(u"fzr"_s, u"负责人"_s, 90),
            CentredColumn(u"lxdh"_s, u"联系电话"_s, 110),
            CentredColumn(u"bz"_s, u"备注"_s, 200),
        };
        c.hint = u"双击仓库所在栏进行修改，单击列表头进行排序！"_s;
        c.size = QSize(680, 460);
        // The address, not the value: DictListWindow writes the flag through this pointer just
        // before it calls makeEditor.
        c.addMode = &CkxxAddMode;
        c.tools = StandardTools(u"导出Excel(&E)"_s, {PrintTool()});
        c.modifyEmpty = {u"没有要修改的仓库信息数据！"_s};
        c.deleteEmpty = {u"表格里没有可删除的仓库数据！"_s};
        c.deleteQuestion = {u"确实要删除仓库信息〖%1〗吗？"_s};
        // Bills keep the name of a deleted warehouse; a stock lot would be lost.
        c.deleteGuard = UsageGuard(WarehouseUsage, u"ckmc"_s,
                                   {u"该仓库还存有商品，暂时不能删除！"_s, u"删除错误"_s, Msg::Icon::Error});
        c.printing = CkxxGridPrint;
        c.exporting = {
            .emptyMessage = u"表格内没有要导出的仓库数据！"_s, .fileName = u"仓库资料"_s, .widthAddend = 20};
        // Has to stay a deferred call. The editor's constructor calls WarehouseDictionary() again,
        // and entering it while the static is still being initialised is undefined behaviour.
        c.makeEditor = [] { return new Tfrmckxx_add; };
        c.makeSearch = [](ListWindow&) { return new Tfrmckxx_search; };

        // A reference into c, so what is set through e belongs to the config returned below.
        EditorConfig& e = c.editor;
        e.addCaption = u"新增仓库信息"_s;
        e.editCaption = u"修改仓库信息"_s;
        e.fields = {
            {.column = u"ckmc"_s, .name = u"Edtckmc"_s, .label = u"仓库名称："_s},
            {.column = u"pyjm"_s, .name = u"Edtpyjm"_s, .label = u"拼音简码："_s},
            {.column = u"fzr"_s, .name = u"Edtfzr"_s, .label = u"负 责 人："_s},
            {.column = u"lxdh"_s, .name = u"Edtphone"_s, .label = u"联系电话："_s},
            {.column = u"bz"_s, .name = u"Edtbz"_s, .label = u"备    注："_s},
        };
        // Adding and renaming report a taken name with the same message.
        const DictMessage taken{u"仓库名称重复，请检查！"_s, u"提示"_s, Msg::Icon::Error};
        e.keys = {{.column = u"ckmc"_s,
                   .empty = {u"请填写仓库名称信息！"_s},
                   .quote = {u"仓库名称中不能出现引号！"_s},
                   .addTaken = taken,
                   .editTaken = taken}};
        e.pinyinSource = u"ckmc"_s;
        e.pinyinTarget = u"pyjm"_s;
        e.added = {u"仓库〖%1〗信息录入成功！"_s};
        e.edited = {u"该仓库资料修改成功！"_s};
        e.cascade = RenameCascadeOf(WarehouseRename);

        c.search.buttonName = u"BtnSearch"_s;
        c.search.fields = {
            {.column = u"ckmc"_s, .name = u"Edtckmc"_s, .label = u"仓库名称："_s},
            {.column = u"pyjm"_s, .name = u"Edtpyjm"_s, .label = u"拼音简码："_s},
            {.column = u"fzr"_s, .name = u"Edtfzr"_s, .label = u"负 责 人："_s},
            {.column = u"lxdh"_s, .name = u"Edtphone"_s, .label = u"联系电话："_s},
            {.column = u"bz"_s, .name = u"Edtbz"_s, .label = u"备    注："_s},
        };
        return c;
    }();
    return config;
}
