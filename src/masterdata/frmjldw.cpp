/*
 * Builds the config for units of measure, the smallest of the dictionaries here with a name and a
 * pinyin code. It is filled on the first call and kept in a function-local static, so the windows
 * can hold references to it.
 */
#include "masterdata/frmjldw.h"

#include "app/logic/dm.h"

using namespace Qt::StringLiterals;

const DictionaryConfig& UnitDictionary() {
    static const DictionaryConfig config = [] {
        DictionaryConfig c;
        c.caption = u"计量单位设置"_s;
        c.table = u"jldw"_s;
        c.select = u"select id,dwmc,pyjm from jldw"_s;
        c.keyColumn = u"dwmc"_s;
        c.entry = u"计量单位"_s;
        c.columns = {
            {.field = u"dwmc"_s,
             .title = u"计量单位名称"_s,
             .width = 200,
             .alignment = Qt::AlignCenter,
             .footer = GridFooter::label(u"合计："_s)},
            {.field = u"pyjm"_s,
             .title = u"拼音简码"_s,
             .width = 100,
             .alignment = Qt::AlignCenter,
             .footer = GridFooter::count()},
        };
        c.hint = u"双击修改，单击列表头进行排序！"_s;
        c.size = QSize(560, 420);
        // DictListWindow sets this flag through the pointer before it opens the editor: true for
        // add, false for modify.
        c.addMode = &JldwAddMode;
        c.tools = StandardTools(u"导出(&E)"_s);
        c.modifyEmpty = {u"表格内没有要修改的计量单位名称数据！"_s};
        c.deleteEmpty = {u"表格内没有要删除的计量单位数据！"_s};
        // No deleteGuard is set, so DictListWindow::remove goes straight to this question and
        // refuses nothing on account of use.
        c.deleteQuestion = {u"确实要删除计量单位〖%1〗吗？"_s};
        // No file name: the save dialog offers the first column's title.
        c.exporting = {.emptyMessage = u"表格内没有要导出的计量单位名称数据！"_s, .widthAddend = 30};
        // Called later, once the static is complete; the dialog's constructor calls
        // UnitDictionary() itself.
        c.makeEditor = [] { return new Tfrmjldw_add; };
        c.makeSearch = [](ListWindow&) { return new Tfrmjldw_search; };

        EditorConfig& e = c.editor;
        e.addCaption = u"新增计量单位"_s;
        e.editCaption = u"修改计量单位"_s;
        e.fields = {
            {.column = u"dwmc"_s, .name = u"Edtjldw"_s, .label = u"计量单位："_s},
            {.column = u"pyjm"_s, .name = u"Edtpyjm"_s, .label = u"拼音简码："_s},
        };
        // The add message has a %1 for the taken name, the edit message has none.
        e.keys = {
            {.column = u"dwmc"_s,
             .empty = {u"请填写计量单位信息！"_s},
             .quote = {u"计量单位名称中不能出现引号！"_s},
             .addTaken = {u"您添加的计量单位名称〖%1〗已经存在，请核对！"_s, u"提醒"_s, Msg::Icon::Error},
             .editTaken = {u"所修改的计量单位名称重复！"_s, u"提醒"_s, Msg::Icon::Error}}};
        e.pinyinSource = u"dwmc"_s;
        e.pinyinTarget = u"pyjm"_s;
        e.added = {u"保存成功！"_s, u"提醒"_s};
        e.edited = {u"该计量单位修改成功！"_s};

        c.search.fields = {
            {.column = u"dwmc"_s, .name = u"EdtSearchStr"_s, .label = u"计量单位："_s},
            {.column = u"pyjm"_s, .name = u"Edtpyjm"_s, .label = u"拼音简码："_s},
        };
        return c;
    }();
    return config;
}
