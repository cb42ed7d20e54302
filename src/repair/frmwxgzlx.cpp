/*
 * Describes the `wxgzlx` table as data: the list's columns, texts and export, and the fields and
 * key checks of its edit and search dialogs. The list window and both dialogs pass this one object
 * to their base classes, which do the work from it. A column that is renamed has to be changed in
 * the select, the grid, the editor and the search alike.
 */
#include "repair/frmwxgzlx.h"

#include "repair/logic/repair.h"

using namespace Qt::StringLiterals;

const DictionaryConfig& FaultTypeDictionary() {
    static const DictionaryConfig config = [] {
        DictionaryConfig c;
        c.caption = u"维修故障类型设置"_s;
        c.table = u"wxgzlx"_s;
        c.select = u"select id,gzmc,pyjm from wxgzlx"_s;
        // The name is the key here, not `id`; the editor's key rule below is set on the same
        // column.
        c.keyColumn = u"gzmc"_s;
        c.entry = u"故障类型"_s;
        c.columns = {
            {.field = u"gzmc"_s,
             .title = u"故障类型名称"_s,
             .width = 200,
             .alignment = Qt::AlignCenter,
             .footer = GridFooter::label(u"合计："_s)},
            {.field = u"pyjm"_s,
             .title = u"拼音简码"_s,
             .width = 120,
             .alignment = Qt::AlignCenter,
             .footer = GridFooter::count()},
        };
        c.hint = u"双击故障类型所在栏进行修改，单击列表头进行排序！"_s;
        c.size = QSize(560, 420);
        // The address of the flag is stored, not its value, so a configuration built once still
        // follows later changes of FaultTypeAddMode.
        c.addMode = &FaultTypeAddMode;
        c.tools = StandardTools(u"导出(&E)"_s);
        c.modifyEmpty = {u"没有要修改的故障类型数据！"_s};
        c.deleteEmpty = {u"没有要删除的故障类型数据！"_s};
        c.deleteQuestion = {u"确实要删除故障类型〖%1〗吗？"_s};
        c.exporting = {.emptyMessage = u"表格内没有要导出的故障类型信息！"_s,
                       .fileName = u"故障类型资料"_s,
                       .widthAddend = 20};
        // These factories must run later and not here: the dialogs' constructors call
        // FaultTypeDictionary() themselves, and entering it again while `config` is being
        // initialised is undefined behaviour.
        c.makeEditor = [] { return new Tfrmwxgzlx_add; };
        c.makeSearch = [](ListWindow&) { return new Tfrmwxgzlx_search; };

        EditorConfig& e = c.editor;
        e.addCaption = u"新增维修故障类型"_s;
        e.editCaption = u"修改维修故障类型"_s;
        e.fields = {
            {.column = u"gzmc"_s, .name = u"Edtgzmc"_s, .label = u"故障类型："_s},
            {.column = u"pyjm"_s, .name = u"Edtpyjm"_s, .label = u"拼音简码："_s},
        };
        e.keys = {{.column = u"gzmc"_s,
                   .empty = {u"请填写故障类型名称！"_s},
                   .quote = {u"故障类型名称中不能出现引号！"_s},
                   .addTaken = {u"故障类型名称重复，请检查！"_s, u"提示"_s, Msg::Icon::Error},
                   .editTaken = {u"准备修改的故障类型名称重复，请检查！"_s, u"提示"_s, Msg::Icon::Error}}};
        e.pinyinSource = u"gzmc"_s;
        e.pinyinTarget = u"pyjm"_s;
        e.added = {u"故障类型〖%1〗信息录入成功！"_s};
        e.edited = {u"该故障类型资料修改成功！"_s};

        c.search.buttonName = u"BtnSearch"_s;
        c.search.fields = {
            {.column = u"gzmc"_s, .name = u"Edtgzmc"_s, .label = u"故障类型："_s},
            {.column = u"pyjm"_s, .name = u"Edtpyjm"_s, .label = u"拼音简码："_s},
        };
        return c;
    }();
    return config;
}
